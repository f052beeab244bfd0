/*
 * Checks the tree of folders to scan against real folders on disk and a real coordinator. Roots
 * come from the coordinator's directory list, while sub-folders are read when a node's children
 * are first counted. State changes and removals go through the nodes or the tree and are then
 * looked up in app.directories(), to show that both agree. The view counts full refreshes apart
 * from state refreshes, which tells a rebuild from a mere redraw.
 */
#include "core/gui/directory_tree.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/app/fennikin.h"
#include "support/temp_dir.h"

namespace {

using core::DirectoryState;
using core::gui::DirectoryNode;
using core::gui::DirectoryTree;
using testing_support::TempDir;
using tscommon::Path;

class MessageView : public core::FennikinView {
public:
  void show_message(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

class FakeTreeView : public core::gui::DirectoryTreeView {
public:
  void refresh() override { ++refreshes; }
  void refresh_states() override { ++state_refreshes; }
  int refreshes = 0;
  int state_refreshes = 0;
};

// Two roots: "music" with the sub-folders "a" (holding "deep") and "b"; "photos" without any.
class DirectoryTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    folders.create_folder("music/a/deep");
    folders.create_folder("music/b");
    folders.create_folder("photos");
    app.add_directory((folders / "music").str());
    app.add_directory((folders / "photos").str());
    // Attached after both roots were added, so each test starts with exactly one refresh on the
    // count.
    tree().set_view(&view);
  }

  DirectoryTree& tree() { return app.directory_tree(); }
  // Takes an index path from the top: {0, 1} is the second sub-folder of the first root.
  // Sub-folders have no nodes until children_count() has listed them, so tests call that before
  // using a path of two steps.
  DirectoryNode& node(std::vector<std::size_t> path) {
    return static_cast<DirectoryNode&>(tree().get_node(path));
  }

  TempDir folders;
  TempDir appdata;
  // Must stay ahead of app, which is given this view and the appdata path while it is being
  // constructed.
  MessageView app_view;
  core::Fennikin app{app_view, appdata.path()};
  FakeTreeView view;
};

TEST_F(DirectoryTreeTest, ShowsRootsByFullPathAndListsSubFoldersOnlyWhenCounted) {
  ASSERT_EQ(tree().children().size(), 2u);
  DirectoryNode& music = node({0});
  EXPECT_EQ(music.name(), (folders / "music").str());
  EXPECT_EQ(node({1}).name(), (folders / "photos").str());
  EXPECT_FALSE(music.loaded());
  EXPECT_TRUE(music.children().empty());

  ASSERT_EQ(music.children_count(), 2u);
  EXPECT_EQ(music[0].name(), "a");
  EXPECT_EQ(music[1].name(), "b");
  EXPECT_EQ(static_cast<DirectoryNode&>(music[0]).path(), folders / "music/a");
  // Listing goes one level at a time: "a" holds "deep" on disk, but it stays without children
  // until it is counted itself.
  EXPECT_TRUE(static_cast<DirectoryNode&>(music[0]).children().empty());
  EXPECT_EQ(view.refreshes, 1);
}

TEST_F(DirectoryTreeTest, RebuildsTheTopLevelWhenTheSelectionChanges) {
  tree().set_selected_node(&node({0}));
  app.remove_directories({0});
  ASSERT_EQ(tree().children().size(), 1u);
  EXPECT_EQ(node({0}).name(), (folders / "photos").str());
  EXPECT_TRUE(tree().selected_nodes().empty());
  EXPECT_EQ(view.refreshes, 2);
}

TEST_F(DirectoryTreeTest, ARootStateReachesItsLoadedSubFoldersWithoutReloading) {
  DirectoryNode& music = node({0});
  music.children_count();
  // The address is kept to show later that the state change left the node in place and did not
  // build a new one.
  tscommon::gui::Node* first_child = &music[0];

  music.set_state(1);

  EXPECT_EQ(app.directories().get_state(folders / "music"), DirectoryState::Reference);
  EXPECT_EQ(&music[0], first_child);
  EXPECT_EQ(static_cast<DirectoryNode&>(music[0]).state(), 1);
  EXPECT_EQ(static_cast<DirectoryNode&>(music[1]).state(), 1);
  EXPECT_EQ(view.state_refreshes, 1);

  // Setting the state the node already has changes nothing, so the view is not asked to redraw
  // again.
  music.set_state(1);
  EXPECT_EQ(view.state_refreshes, 1);
}

TEST_F(DirectoryTreeTest, RemovingARootWithOneOfItsSubFoldersSelectedRemovesTheRootOnly) {
  node({0}).children_count();
  // The sub-folder is put first on purpose: the root must win whatever the order. If "b" were
  // handled as well, music/b would be left with a state of its own instead of Normal.
  tree().set_selected_nodes({&node({0, 1}), &node({0})});
  tree().remove_selected();
  EXPECT_EQ(app.directories().roots(), std::vector<Path>{folders / "photos"});
  EXPECT_EQ(app.directories().get_state(folders / "music/b"), DirectoryState::Normal);
}

TEST_F(DirectoryTreeTest, RemovingSubFoldersExcludesThemAllThenRestoresThemAll) {
  node({0}).children_count();
  // Starts from a mixed selection, "a" at 0 and "b" at 2. The first removal gives 2 and 2, not a
  // swap of each, and only when both are excluded does the next one give 0 and 0.
  node({0, 1}).set_state(2);
  tree().set_selected_nodes({&node({0, 0}), &node({0, 1})});

  tree().remove_selected();
  EXPECT_EQ(node({0, 0}).state(), 2);
  EXPECT_EQ(node({0, 1}).state(), 2);
  tree().remove_selected();
  EXPECT_EQ(node({0, 0}).state(), 0);
  EXPECT_EQ(node({0, 1}).state(), 0);
  EXPECT_EQ(app.directories().get_state(folders / "music/a"), DirectoryState::Normal);
  EXPECT_EQ(app.directories().roots().size(), 2u);
}

TEST_F(DirectoryTreeTest, RemovingWithoutSelectionAndSelectingAll) {
  tree().remove_selected();
  EXPECT_EQ(app.directories().roots().size(), 2u);

  tree().select_all();
  EXPECT_EQ(tree().selected_paths(), (std::vector<tscommon::gui::IndexPath>{{0}, {1}}));
  // The first refresh came from set_view, so the two calls in this test add just one between them.
  EXPECT_EQ(view.refreshes, 2);
}

TEST_F(DirectoryTreeTest, AStoredStateOutsideTheThreeShowsAsNormalAndIsNotWrittenBack) {
  std::istringstream file("<directories><root_directory path=\"" + (folders / "music").str() +
                          "\"/><state path=\"" + (folders / "music").str() +
                          "\" value=\"7\"/></directories>");
  app.directories().clear();
  app.directories().load_from_file(file);
  // The list was cleared and loaded directly, without the coordinator sending anything, so the
  // message is sent by hand to make the tree rebuild its roots.
  app.notify(core::AppMessage::directories_changed);

  DirectoryNode& music = node({0});
  EXPECT_EQ(music.state(), 0);
  // Neither call may write: 0 equals the state already shown and 5 is out of range. A write by
  // either would replace the stored 7 checked below.
  music.set_state(0);
  music.set_state(5);
  EXPECT_EQ(app.directories().stored_states().stored(folders / "music"),
            static_cast<DirectoryState>(7));
}

TEST_F(DirectoryTreeTest, AddingGoesThroughTheCoordinatorWhichReportsProblems) {
  tree().add_directory((folders / "gone").str());
  tree().add_directory((folders / "music/a").str());
  // One message for the folder that does not exist and one for the folder already covered by the
  // root "music"; neither becomes a root.
  EXPECT_EQ(app_view.messages.size(), 2u);
  EXPECT_EQ(tree().children().size(), 2u);
}

} // namespace
