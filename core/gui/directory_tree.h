#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/gui/fennikin_gui_object.h"
#include "core/selection/directory_states.h"
#include "tscommon/gui/node.h"
#include "tscommon/gui/tree.h"
#include "tscommon/path.h"

namespace core {
class Fennikin;
}

namespace core::gui {

// What the directory tree's view offers beyond a tree view's full refresh.
class DirectoryTreeView : public tscommon::gui::TreeView {
public:
  // Redraw the states of the nodes shown, keeping expanded branches and the selection.
  virtual void refresh_states() {}
};

// The states in the order a node shows and edits them: a node's state is its position here.
inline constexpr DirectoryState STATE_ORDER[] = {DirectoryState::Normal, DirectoryState::Reference,
                                                 DirectoryState::Excluded};

class DirectoryTree;

// A folder of the tree. Its sub-folders are listed only when its child count is first asked for.
class DirectoryNode : public tscommon::gui::Node {
public:
  DirectoryNode(DirectoryTree& tree, tscommon::Path path, std::string name);

  const tscommon::Path& path() const { return path_; }
  bool loaded() const { return loaded_; }
  // The position of the folder's state in STATE_ORDER. A stored state that is none of the three
  // (from a hand-edited file) counts as Normal, and shows as such.
  int state() const { return state_; }
  // Stores the state at `position` in the folder selection unless the node shows it already; then
  // every state of the tree is read again, since folders below inherit it. A position outside
  // STATE_ORDER changes nothing.
  void set_state(int position);
  // Reads its state again, then that of its loaded children, depth first.
  void update_all_states();

  std::size_t children_count() override;

private:
  int read_state() const;

  DirectoryTree& tree_;
  tscommon::Path path_;
  bool loaded_ = false;
  int state_ = 0;
};

// The folder selection as a tree: one node per root folder, in the selection's order, named with
// its full path; below them the sub-folders, named with their own names.
class DirectoryTree : public tscommon::gui::Tree, public FennikinListener {
public:
  explicit DirectoryTree(Fennikin& app);

  Fennikin& fennikin() const { return app_; }

  void add_directory(const std::string& path);
  // Selected roots leave the selection (their selected sub-folders are left alone); with only
  // sub-folders selected, they all become Excluded, or all Normal when all were Excluded.
  void remove_selected();
  // Selects every root.
  void select_all();
  void update_all_states();

protected:
  void _view_updated() override;
  void directories_changed() override;

private:
  DirectoryTreeView& tree_view() const { return view_as<DirectoryTreeView>(); }
  void refresh_top_level();

  Fennikin& app_;
};

} // namespace core::gui
