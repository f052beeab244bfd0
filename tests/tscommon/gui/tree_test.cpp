/*
 * Checks a tree of named nodes whose root is the tree itself. Nodes are addressed by index paths,
 * walked in pre-order, and selected by pointer or by path; nodes that leave the tree must also
 * leave the selection. The fixture builds a small fixed tree, while derived classes count
 * refreshes, load children late, or count how often the selection is stored.
 */
#include "tscommon/gui/tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tscommon::gui::IndexPath;
using tscommon::gui::Node;
using tscommon::gui::Tree;
using tscommon::gui::TreeView;
using Names = std::vector<std::string>;

class CountingView : public TreeView {
public:
  void refresh() override { ++refreshes; }
  int refreshes = 0;
};

// Lists its children the first time its count is asked for.
class LazyNode : public Node {
public:
  explicit LazyNode(std::string name) : Node(std::move(name)) {}
  std::size_t children_count() override {
    if (!loaded) {
      // Set before appending, so a count asked for while the child is being added would not list
      // the children again.
      loaded = true;
      append(std::make_unique<Node>(name() + "/sub"));
    }
    // The qualified call is needed: a plain children_count() would call this override again
    // without end.
    return Node::children_count();
  }
  bool loaded = false;
};

// The parent owns the new node; the reference returned is good only while the node stays in the
// tree.
Node& add(Node& parent, std::string name) {
  return parent.append(std::make_unique<Node>(name));
}

Names names_of(const std::vector<Node*>& nodes) {
  Names out;
  for (const Node* node : nodes)
    out.push_back(node->name());
  return out;
}

// root: a (a0, a1), b (b0)
struct TreeTest : ::testing::Test {
  // Members are initialised in the order declared, so each parent must stand before its children.
  Tree tree;
  Node& a = add(tree, "a");
  Node& a0 = add(a, "a0");
  Node& a1 = add(a, "a1");
  Node& b = add(tree, "b");
  Node& b0 = add(b, "b0");
};

TEST_F(TreeTest, PathsLeadFromTheRootAndFollowInsertions) {
  EXPECT_EQ(a1.path(), (IndexPath{0, 1}));
  EXPECT_EQ(tree.path(), IndexPath{});
  EXPECT_EQ(&tree.get_node({1, 0}), &b0);
  EXPECT_EQ(&tree.get_node({}), &tree);
  EXPECT_EQ(&b0.root(), &tree);
  EXPECT_EQ(b0.parent(), &b);
  EXPECT_THROW(tree.get_node({0, 5}), std::out_of_range);
  // A null node has no path at all, unlike the root, whose path is present but empty.
  EXPECT_EQ(Node::get_path(nullptr), std::nullopt);

  tree.insert(0, std::make_unique<Node>("first"));
  EXPECT_EQ(a1.path(), (IndexPath{1, 1})) << "recomputed after a sibling came before";
  EXPECT_EQ(tree.children_count(), 3u);
}

TEST_F(TreeTest, FindallWalksInPreOrderAndFindStopsAtTheFirst) {
  const auto all = [](const Node&) { return true; };
  Names visited;
  tree.findall(all, [&](Node& node) {
    visited.push_back(node.name());
    return true;
  });
  EXPECT_EQ(visited, (Names{"", "a", "a0", "a1", "b", "b0"}));

  visited.clear();
  a.findall(
      all,
      [&](Node& node) {
        visited.push_back(node.name());
        return true;
      },
      /*include_self=*/false);
  EXPECT_EQ(visited, (Names{"a0", "a1"}));

  EXPECT_EQ(tree.find(all), &tree);
  EXPECT_EQ(tree.find(all, /*include_self=*/false), &a);
  EXPECT_EQ(tree.find([](const Node& n) { return n.name().starts_with("b"); }), &b);
  EXPECT_EQ(tree.find([](const Node& n) { return n.name() == "zz"; }), nullptr);
}

TEST_F(TreeTest, SelectionByNodesAndPaths) {
  EXPECT_EQ(tree.selected_path(), std::nullopt);
  // Only {0, 1} resolves: a has two children, so index 5 misses, and the root has two, so 7
  // misses.
  tree.set_selected_paths({{0, 1}, {0, 5}, {7}});
  EXPECT_EQ(names_of(tree.selected_nodes()), Names{"a1"}) << "paths leading nowhere are skipped";
  tree.set_selected_node(&b);
  EXPECT_EQ(tree.selected_path(), IndexPath{1});
  tree.set_selected_nodes({&b0, &a});
  // The selection keeps the order given, not tree order, and selected_node() is its first entry:
  // b0 at {1, 0} stands before a at {0}.
  EXPECT_EQ(tree.selected_paths(), (std::vector<IndexPath>{{1, 0}, {0}}));
  EXPECT_EQ(tree.selected_node(), &b0);
  tree.set_selected_path(IndexPath{0, 0});
  EXPECT_EQ(tree.selected_node(), &a0);
  tree.set_selected_path(std::nullopt);
  EXPECT_TRUE(tree.selected_nodes().empty());
  tree.set_selected_node(&a);
  tree.set_selected_node(nullptr);
  EXPECT_TRUE(tree.selected_nodes().empty());
}

TEST_F(TreeTest, NodesLeavingTheTreeLeaveTheSelection) {
  tree.set_selected_nodes({&a0, &b, &a1});
  // Removing a takes a0 and a1 out of the selection with it, and b moves from index 1 to 0. The
  // fixture's references a, a0 and a1 must not be used from here on.
  tree.erase(0); // a with a0 and a1
  EXPECT_EQ(names_of(tree.selected_nodes()), Names{"b"});
  // Replaces b, the last selected node.
  tree.set_child(0, std::make_unique<Node>("c"));
  EXPECT_TRUE(tree.selected_nodes().empty());
  EXPECT_EQ(tree[0].parent(), &tree);
  EXPECT_EQ(tree[0].path(), IndexPath{0});

  Node& c1 = add(tree[0], "c1");
  tree.set_selected_node(&c1);
  tree.clear();
  EXPECT_EQ(tree.children_count(), 0u);
  EXPECT_TRUE(tree.selected_nodes().empty());
}

TEST(Tree, BindingRefreshesTheView) {
  Tree tree;
  CountingView view;
  tree.set_view(&view);
  EXPECT_EQ(view.refreshes, 1);
  // The view is declared after the tree and so is destroyed first; it is unbound before that.
  tree.set_view(nullptr);
}

TEST(Tree, LazyChildrenAreListedWhenTheirCountIsFirstAskedFor) {
  Tree tree;
  // append returns the node it was given, so the cast back to the derived type holds.
  auto& lazy = static_cast<LazyNode&>(tree.append(std::make_unique<LazyNode>("docs")));
  // children() gives the list as it stands, without asking for the count, so nothing is loaded
  // yet.
  EXPECT_TRUE(lazy.children().empty());
  EXPECT_EQ(tree.find([](const Node& n) { return n.name() == "docs/sub"; }), nullptr)
      << "walking loads nothing";
  EXPECT_FALSE(lazy.loaded);

  // The first 0 leads to "docs"; checking the second 0 asks "docs" for its count, which appends
  // "docs/sub" just in time to be found.
  tree.set_selected_paths({{0, 0}});
  EXPECT_TRUE(lazy.loaded) << "resolving a path asks for the count";
  ASSERT_EQ(tree.selected_node(), &lazy[0]);
  EXPECT_EQ(lazy[0].name(), "docs/sub");
}

// Counts the selections set through its one storing place.
class CountingTree : public Tree {
public:
  int selections = 0;

protected:
  void _select_nodes(std::vector<Node*> nodes) override {
    ++selections;
    // The base still has to store the nodes, or the selection would stay empty.
    Tree::_select_nodes(std::move(nodes));
  }
};

TEST(Tree, EverySelectionSetterGoesThroughOnePlace) {
  CountingTree tree;
  Node& a = add(tree, "a");
  tree.set_selected_nodes({&a});
  tree.set_selected_node(&a);
  tree.set_selected_paths({{0}});
  tree.set_selected_path(IndexPath{0});
  tree.set_selected_path(std::nullopt);
  // Five setter calls, one store each; clearing with nullopt counts too.
  EXPECT_EQ(tree.selections, 5);
}

} // namespace
