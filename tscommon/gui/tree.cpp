#include "tscommon/gui/tree.h"

#include <algorithm>
#include <stdexcept>

namespace tscommon::gui {

void Tree::clear() {
  selected_nodes_.clear();
  Node::clear();
}

Node* Tree::selected_node() const {
  return selected_nodes_.empty() ? nullptr : selected_nodes_.front();
}

void Tree::set_selected_node(Node* node) {
  _select_nodes(node ? std::vector<Node*>{node} : std::vector<Node*>{});
}

std::vector<IndexPath> Tree::selected_paths() const {
  std::vector<IndexPath> paths;
  paths.reserve(selected_nodes_.size());
  for (const Node* node : selected_nodes_)
    paths.push_back(node->path());
  return paths;
}

void Tree::set_selected_paths(const std::vector<IndexPath>& paths) {
  std::vector<Node*> nodes;
  for (const IndexPath& path : paths) {
    try {
      nodes.push_back(&get_node(path));
    } catch (const std::out_of_range&) {
      // A path that no longer leads anywhere selects nothing.
    }
  }
  _select_nodes(std::move(nodes));
}

std::optional<IndexPath> Tree::selected_path() const {
  return get_path(selected_node());
}

void Tree::set_selected_path(const std::optional<IndexPath>& path) {
  if (path)
    set_selected_paths({*path});
  else
    _select_nodes({});
}

void Tree::_subtree_removed(const Node& subtree) {
  // Kept as they are rather than through _select_nodes: this is no new selection, only nodes
  // about to be destroyed going away.
  std::erase_if(selected_nodes_, [&](const Node* node) {
    for (; node; node = node->parent())
      if (node == &subtree)
        return true;
    return false;
  });
}

} // namespace tscommon::gui
