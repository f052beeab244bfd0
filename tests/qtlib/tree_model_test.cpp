/*
 * Tests the base of a tree model with a small model of two columns on top of a tree. The model
 * asks _getChildren for the top-level nodes and _createNode for the adapter node of each, and the
 * indexes it hands out point to those adapter nodes. After changing the tree a test calls reset(),
 * which replaces the adapter nodes, or invalidate(), which keeps those whose tree node is still
 * there. refreshData() reports new data without touching the structure.
 */
#include "qtlib/tree_model.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTreeView>

#include "support/log_capture.h"
#include "support/model_check.h"
#include "tscommon/gui/tree.h"
#include "tscommon/log.h"

namespace {

using tscommon::gui::IndexPath;
using tscommon::gui::Node;

// A node that lists its two children only when its child count is first asked for, as folders do.
class LazyNode : public Node {
public:
  using Node::Node;
  std::size_t children_count() override {
    if (!filled_) {
      // Set before the children are appended, so that a request for the count in the meantime
      // cannot fill the node twice.
      filled_ = true;
      append(std::make_unique<Node>(name() + ".1"));
      append(std::make_unique<Node>(name() + ".2"));
    }
    return Node::children_count();
  }

private:
  bool filled_ = false;
};

// Two columns: the node's name, then its name again in capitals. Counts the adapter nodes it makes
// for the top level.
class NamesModel : public qtlib::TreeModel {
public:
  explicit NamesModel(tscommon::gui::Tree& tree) : tree_(&tree) {}

  int columnCount(const QModelIndex& /*parent*/ = QModelIndex()) const override { return 2; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
    // A DummyNode has no tree node behind it; the cast then gives null and the cell stays empty.
    const auto* node = dynamic_cast<const qtlib::RefNode*>(node_of(index));
    if (!node || role != Qt::DisplayRole)
      return {};
    const QString name = QString::fromStdString(node->ref().name());
    return index.column() == 0 ? name : name.toUpper();
  }

  int created = 0;

protected:
  // The pointers are borrowed and the tree keeps the ownership, so once nodes have been removed
  // the model must be reset before it is used again.
  std::vector<Node*> _getChildren() override {
    std::vector<Node*> refs;
    for (const auto& child : tree_->children())
      refs.push_back(child.get());
    return refs;
  }
  std::unique_ptr<qtlib::TreeNode> _createNode(Node* ref, int row) override {
    ++created;
    return std::make_unique<qtlib::RefNode>(*this, nullptr, *ref, row);
  }

private:
  tscommon::gui::Tree* tree_;
};

// a (a.1, a.2 (a.2.x)), b (lazy: b.1, b.2), c
class TreeAdapter : public testing::Test {
protected:
  TreeAdapter() {
    Node& a = tree.append(std::make_unique<Node>("a"));
    a.append(std::make_unique<Node>("a.1"));
    a.append(std::make_unique<Node>("a.2")).append(std::make_unique<Node>("a.2.x"));
    tree.append(std::make_unique<LazyNode>("b"));
    tree.append(std::make_unique<Node>("c"));
  }

  QString name_at(const IndexPath& path) const { return model.findIndex(path).data().toString(); }

  tscommon::gui::Tree tree;
  // Keeps a pointer to the tree, which is therefore declared first and destroyed last.
  NamesModel model{tree};
};

TEST_F(TreeAdapter, KeepsQtsModelContractThroughResetsAndRefreshes) {
  testing_support::ModelCheck check(&model);
  // Called before any index was asked for, so refreshing must also work when no rows have been
  // handed out.
  model.refreshData();
  tree.append(std::make_unique<Node>("d"));
  model.reset();
  model.refreshData();
  tree.clear();
  model.reset();
  model.refreshData();
  EXPECT_EQ(check.failures(), std::vector<std::string>{});
}

TEST_F(TreeAdapter, RowsFollowTheTreeAndFindTheirWayBack) {
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(name_at({0, 1, 0}), QStringLiteral("a.2.x"));
  EXPECT_EQ(model.findIndex({0, 1}).siblingAtColumn(1).data(), QStringLiteral("A.2"));
  // Children filled on first demand are there at the first ask.
  EXPECT_EQ(model.rowCount(model.findIndex({1})), 2);
  EXPECT_EQ(name_at({1, 1}), QStringLiteral("b.2"));
  // Only the first column has children.
  EXPECT_EQ(model.rowCount(model.findIndex({0}).siblingAtColumn(1)), 0);

  EXPECT_EQ(model.pathForIndex(model.findIndex({0, 1, 0})), (IndexPath{0, 1, 0}));
  // An index in the second column leads to the same path as its row's first column.
  EXPECT_EQ(model.pathForIndex(model.findIndex({0, 1, 0}).siblingAtColumn(1)),
            (IndexPath{0, 1, 0}));
  // An empty path and an invalid index correspond to each other in both directions.
  EXPECT_FALSE(model.findIndex({}).isValid());
  EXPECT_TRUE(model.pathForIndex(QModelIndex()).empty());
  EXPECT_FALSE(model.parent(model.findIndex({2})).isValid());
  EXPECT_EQ(model.parent(model.findIndex({0, 1, 0})), model.findIndex({0, 1}));
}

TEST_F(TreeAdapter, ARowPastTheEndIsADummyKeptUntilTheReset) {
  // The threshold is shared by the whole program. It is put back before the first ASSERT, which
  // could leave the test early and keep debug messages switched on for later tests.
  const tscommon::log::Level threshold = tscommon::log::threshold();
  tscommon::log::set_threshold(tscommon::log::Level::debug);
  testing_support::LogCapture log;
  const QModelIndex parent = model.findIndex({0});
  // The node "a" has only the rows 0 and 1, so row 5 lies past the end.
  const QModelIndex dummy = model.index(5, 0, parent);
  tscommon::log::set_threshold(threshold);

  ASSERT_TRUE(dummy.isValid());
  EXPECT_EQ(dynamic_cast<qtlib::DummyNode*>(qtlib::TreeModel::node_of(dummy)) != nullptr, true);
  EXPECT_FALSE(dummy.data().isValid());
  EXPECT_EQ(model.rowCount(dummy), 0);
  EXPECT_EQ(model.parent(dummy), parent);
  // Asking again gives the same dummy. An index holds a bare pointer to its node, so the node has
  // to live as long as indexes to it may be in use.
  EXPECT_EQ(model.index(5, 0, parent).internalPointer(), dummy.internalPointer());
  // The message names the row, the column and the path of the parent.
  EXPECT_TRUE(log.has("DEBUG Wrong tree index called (5, 0, [0]). Returning DummyNode"));

  // Outside the columns, or in a tree without rows, there is no index at all.
  EXPECT_FALSE(model.index(0, 2).isValid());
  tree.clear();
  model.reset();
  EXPECT_FALSE(model.index(0, 0).isValid());
}

TEST_F(TreeAdapter, AReferenceKeepsItsNodeUntilTheResetMakesNewOnes) {
  // The internal pointer identifies the adapter node, so equal pointers later mean that the node
  // was kept and not made anew.
  void* first = model.findIndex({0}).internalPointer();
  void* child = model.findIndex({0, 1}).internalPointer();
  // One for each of a, b and c; the node for "a.2" is not counted, as _createNode serves the top
  // level only.
  EXPECT_EQ(model.created, 3);

  // A new sibling in front: the old references keep their nodes, with their new rows.
  tree.insert(0, std::make_unique<Node>("new"));
  model.invalidate();
  EXPECT_EQ(model.findIndex({1}).internalPointer(), first);
  EXPECT_EQ(model.findIndex({1, 1}).internalPointer(), child);
  // The kept node for "a" has moved from row 0 to row 1, and its children must report the new row
  // for their parent.
  EXPECT_EQ(model.parent(model.findIndex({1, 1})).row(), 1);
  // Only "new" needed a node, which makes 3 + 1.
  EXPECT_EQ(model.created, 4);

  model.reset();
  EXPECT_EQ(name_at({1}), QStringLiteral("a"));
  // The reset drops all four nodes and makes four others, so the total is 4 + 4.
  EXPECT_EQ(model.created, 8);
}

TEST_F(TreeAdapter, RefreshingDataKeepsSelectionAndExpandedBranches) {
  QTreeView view;
  view.setModel(&model);
  view.expand(model.findIndex({0}));
  view.expand(model.findIndex({0, 1}));
  view.selectionModel()->select(model.findIndex({0, 1, 0}), QItemSelectionModel::Select);
  // The spies start after the expanding and selecting, so they see only what refreshData() emits.
  // A reset would make the view forget both its expanded branches and its selection.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  model.refreshData();
  EXPECT_EQ(resets.size(), 0);
  EXPECT_TRUE(view.isExpanded(model.findIndex({0, 1})));
  EXPECT_TRUE(view.selectionModel()->isSelected(model.findIndex({0, 1, 0})));
  // Every row the view has seen is covered, the deepest one included, every column of it.
  bool deepest_covered = false;
  for (const QList<QVariant>& change : changes) {
    const auto top_left = change[0].value<QModelIndex>();
    const auto bottom_right = change[1].value<QModelIndex>();
    // A dataChanged range has to stay below one parent, so each group of siblings needs a signal
    // of its own.
    EXPECT_EQ(top_left.parent(), bottom_right.parent());
    // Column 1 is the last of the two, so the range spans the whole row.
    EXPECT_EQ(bottom_right.column(), 1);
    // "a.2" has the single child "a.2.x", so its range has to run from row 0 to row 0.
    if (top_left.parent() == model.findIndex({0, 1}))
      deepest_covered = top_left.row() == 0 && bottom_right.row() == 0;
  }
  EXPECT_TRUE(deepest_covered);
}

} // namespace
