#pragma once

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QAbstractItemModel>

#include "tscommon/gui/node.h"

namespace qtlib {

class TreeModel;
class TreeNode;

// What the tree adapter and each of its nodes hold: the adapter nodes of the children, made from
// the references that _getChildren gives (nodes of a toolkit-neutral tree).
//
// Qt's model indexes point at adapter nodes without owning them, so a node stays at its address
// until the next reset of the model: a reference keeps its adapter node across rebuilds of the
// list of children, and a node is only destroyed with its container's nodes.
class NodeContainer {
public:
  NodeContainer() = default;
  virtual ~NodeContainer();
  NodeContainer(const NodeContainer&) = delete;
  NodeContainer& operator=(const NodeContainer&) = delete;

  // The child nodes, in order. When first asked for after an invalidation, the references are
  // fetched again; a reference seen before gets its adapter node back, with its new row.
  const std::vector<TreeNode*>& subnodes();
  // Whether the children have been fetched since the last invalidation.
  bool has_subnodes() const { return subnodes_.has_value(); }
  // Drops the list of children; the adapter nodes stay for their references.
  void invalidate() { subnodes_.reset(); }

protected:
  // The references of the children, in order.
  virtual std::vector<tscommon::gui::Node*> _getChildren() = 0;
  // The adapter node for a reference, at that row.
  virtual std::unique_ptr<TreeNode> _createNode(tscommon::gui::Node* ref, int row) = 0;
  // Drops the list and destroys every adapter node made here, and all below them.
  void clear_nodes();

private:
  std::optional<std::vector<TreeNode*>> subnodes_;
  std::unordered_map<const tscommon::gui::Node*, std::unique_ptr<TreeNode>> nodes_;
};

// A row of the tree adapter: its model, its parent node (null at the top level) and its row.
class TreeNode : public NodeContainer {
public:
  TreeNode(TreeModel& model, TreeNode* parent, int row)
      : model_(&model), parent_(parent), row_(row) {}

  TreeModel& model() const { return *model_; }
  TreeNode* parent() const { return parent_; }
  int row() const { return row_; }

private:
  friend class NodeContainer;

  TreeModel* model_;
  TreeNode* parent_;
  int row_;
};

// A row that stands for a node of the toolkit-neutral tree; its children stand for that node's.
class RefNode : public TreeNode {
public:
  RefNode(TreeModel& model, TreeNode* parent, tscommon::gui::Node& ref, int row)
      : TreeNode(model, parent, row), ref_(&ref) {}

  tscommon::gui::Node& ref() const { return *ref_; }

protected:
  std::vector<tscommon::gui::Node*> _getChildren() override;
  std::unique_ptr<TreeNode> _createNode(tscommon::gui::Node* ref, int row) override;

private:
  tscommon::gui::Node* ref_;
};

// A row that does not exist, answered to a view that asks past the end of a parent.
class DummyNode : public TreeNode {
public:
  using TreeNode::TreeNode;

protected:
  std::vector<tscommon::gui::Node*> _getChildren() override { return {}; }
  // Never asked: a dummy has no children.
  std::unique_ptr<TreeNode> _createNode(tscommon::gui::Node*, int) override { return nullptr; }
};

// The base of Qt tree models over a toolkit-neutral tree: the structure of rows, built lazily from
// the references. A derived model gives the top level (_getChildren, _createNode) and the column
// count, cell data, header data and item flags.
class TreeModel : public QAbstractItemModel, public NodeContainer {
  Q_OBJECT

public:
  explicit TreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

  // A row past the end of its parent gets an index on a dummy node, kept until the next reset;
  // the mistake is logged at debug level.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;

  // Forgets every adapter node; the tree is built again as the views ask for it.
  void reset();
  // The index at the end of that path of rows from the top level; invalid for an empty path.
  QModelIndex findIndex(const tscommon::gui::IndexPath& rowPath) const;
  // The rows from the top level down to the index; empty for the invalid index.
  tscommon::gui::IndexPath pathForIndex(const QModelIndex& index) const;
  // Tells the views that every value has changed, without a reset, so that the selection and the
  // expanded branches stay.
  void refreshData();

  // The adapter node of an index; null for the invalid index.
  static TreeNode* node_of(const QModelIndex& index);

private:
  // The node of `parent`, or the model itself for the invalid index.
  NodeContainer& container_of(const QModelIndex& parent) const;

  // Dummy nodes made since the last reset, by parent node (null at the top level) and row.
  mutable std::map<std::pair<TreeNode*, int>, std::unique_ptr<DummyNode>> dummies_;
};

} // namespace qtlib
