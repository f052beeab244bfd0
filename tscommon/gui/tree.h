#pragma once

#include <optional>
#include <vector>

#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/node.h"

namespace tscommon::gui {

// What a tree's view provides.
class TreeView {
public:
  virtual ~TreeView() = default;
  // Rebuild the display from the model.
  virtual void refresh() {}
};

// The root of a tree that a view shows (its name is empty), with a selection of nodes. The
// selection is held as nodes, so that nodes of several levels can be selected together; a node
// that leaves the tree leaves the selection with it.
class Tree : public Node, public GUIObject<TreeView> {
public:
  Tree() : Node(std::string()) {}

  // Empties the selection, then removes every child.
  void clear() override;

  const std::vector<Node*>& selected_nodes() const { return selected_nodes_; }
  void set_selected_nodes(std::vector<Node*> nodes) { _select_nodes(std::move(nodes)); }
  // The first selected node, or null.
  Node* selected_node() const;
  // Selects just that node; null selects nothing.
  void set_selected_node(Node* node);
  // The path of each selected node, in selection order.
  std::vector<IndexPath> selected_paths() const;
  // Selects the nodes at those paths from the root; a path that leads nowhere is skipped.
  void set_selected_paths(const std::vector<IndexPath>& paths);
  // The path of the first selected node, or absent.
  std::optional<IndexPath> selected_path() const;
  // Selects the node at that path; absent selects nothing.
  void set_selected_path(const std::optional<IndexPath>& path);

protected:
  // The one place where a selection is set; by default it keeps `nodes`.
  virtual void _select_nodes(std::vector<Node*> nodes) { selected_nodes_ = std::move(nodes); }
  void _view_updated() override { view().refresh(); }
  void _subtree_removed(const Node& subtree) override;

private:
  std::vector<Node*> selected_nodes_;
};

} // namespace tscommon::gui
