/*
 * Shows the folder selection as a tree and writes state edits back to it. An edit goes from a node
 * into the stored directories, then the tree has the nodes read their states again and the view
 * redraw them. Changes to the roots go to the coordinator instead, and directories_changed()
 * rebuilds the top level. That rebuild drops the old nodes along with their loaded branches.
 */
#include "core/gui/directory_tree.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "core/app/fennikin.h"

namespace core::gui {

using tscommon::Path;

namespace {

// Excluded gives 2; a state missing from STATE_ORDER gives 0, the position of Normal.
int position_of(DirectoryState state) {
  const auto* found = std::find(std::begin(STATE_ORDER), std::end(STATE_ORDER), state);
  return found == std::end(STATE_ORDER) ? 0 : static_cast<int>(found - std::begin(STATE_ORDER));
}

} // namespace

// read_state() uses tree_ and path_, so both must stay declared before state_.
DirectoryNode::DirectoryNode(DirectoryTree& tree, Path path, std::string name)
    : Node(std::move(name)), tree_(tree), path_(std::move(path)), state_(read_state()) {}

int DirectoryNode::read_state() const {
  return position_of(tree_.fennikin().directories().get_state(path_));
}

std::size_t DirectoryNode::children_count() {
  if (!loaded_) {
    clear();
    for (Path& sub : Directories::get_subfolders(path_)) {
      // Copied before the path is moved into the node, since sub is no longer usable for its name
      // after that.
      std::string name(sub.name());
      append(std::make_unique<DirectoryNode>(tree_, std::move(sub), std::move(name)));
    }
    loaded_ = true;
  }
  return Node::children_count();
}

void DirectoryNode::set_state(int position) {
  if (position == state_ || position < 0 || position >= static_cast<int>(std::size(STATE_ORDER)))
    return;
  state_ = position;
  tree_.fennikin().directories().set_state(path_, STATE_ORDER[position]);
  tree_.update_all_states();
}

// Walks the children already held and never asks for children_count(), which would list folders
// from disk just to refresh states.
void DirectoryNode::update_all_states() {
  state_ = read_state();
  for (const auto& child : children())
    static_cast<DirectoryNode&>(*child).update_all_states();
}

DirectoryTree::DirectoryTree(Fennikin& app) : FennikinListener(app), app_(app) {}

void DirectoryTree::refresh_top_level() {
  clear();
  for (const Path& root : app_.directories().roots())
    append(std::make_unique<DirectoryNode>(*this, root, root.str()));
  view().refresh();
}

void DirectoryTree::_view_updated() {
  refresh_top_level();
}

void DirectoryTree::directories_changed() {
  refresh_top_level();
}

void DirectoryTree::add_directory(const std::string& path) {
  app_.add_directory(path);
}

void DirectoryTree::remove_selected() {
  const std::vector<tscommon::gui::IndexPath> paths = selected_paths();
  if (paths.empty())
    return;
  std::vector<std::size_t> roots;
  // A path of length 1 is a root. With [0], [2] and [1, 3] selected, roots 0 and 2 are removed and
  // the sub-folder is ignored.
  for (const auto& path : paths)
    if (path.size() == 1)
      roots.push_back(path.front());
  if (!roots.empty()) {
    app_.remove_directories(std::move(roots));
    return;
  }
  // Copied: each state change reads every state again, but leaves the selection as it is.
  std::vector<DirectoryNode*> nodes;
  for (tscommon::gui::Node* node : selected_nodes())
    nodes.push_back(static_cast<DirectoryNode*>(node));
  // A mixed selection is first made uniform: Normal and Excluded together both end as Excluded,
  // and only a second call turns them to Normal. A node that already shows the target, perhaps
  // inherited from a folder set earlier in the loop, is skipped by set_state().
  const int excluded = position_of(DirectoryState::Excluded);
  const bool all_excluded = std::all_of(nodes.begin(), nodes.end(), [&](const DirectoryNode* node) {
    return node->state() == excluded;
  });
  const int target = all_excluded ? position_of(DirectoryState::Normal) : excluded;
  for (DirectoryNode* node : nodes)
    node->set_state(target);
}

void DirectoryTree::select_all() {
  std::vector<tscommon::gui::Node*> nodes;
  for (const auto& child : children())
    nodes.push_back(child.get());
  set_selected_nodes(std::move(nodes));
  view().refresh();
}

void DirectoryTree::update_all_states() {
  for (const auto& child : children())
    static_cast<DirectoryNode&>(*child).update_all_states();
  tree_view().refresh_states();
}

} // namespace core::gui
