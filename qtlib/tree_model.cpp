#include "qtlib/tree_model.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "tscommon/log.h"

namespace qtlib {

NodeContainer::~NodeContainer() = default;

const std::vector<TreeNode*>& NodeContainer::subnodes() {
  if (subnodes_)
    return *subnodes_;
  const std::vector<tscommon::gui::Node*> refs = _getChildren();
  std::vector<TreeNode*> nodes;
  nodes.reserve(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const int row = static_cast<int>(i);
    std::unique_ptr<TreeNode>& node = nodes_[refs[i]];
    if (node)
      node->row_ = row;
    else
      node = _createNode(refs[i], row);
    nodes.push_back(node.get());
  }
  subnodes_ = std::move(nodes);
  return *subnodes_;
}

void NodeContainer::clear_nodes() {
  subnodes_.reset();
  nodes_.clear();
}

std::vector<tscommon::gui::Node*> RefNode::_getChildren() {
  // Asking the count first lets a node that lists its children lazily fill them.
  const std::size_t count = ref_->children_count();
  std::vector<tscommon::gui::Node*> children;
  children.reserve(count);
  for (const auto& child : ref_->children())
    children.push_back(child.get());
  return children;
}

std::unique_ptr<TreeNode> RefNode::_createNode(tscommon::gui::Node* ref, int row) {
  return std::make_unique<RefNode>(model(), this, *ref, row);
}

TreeNode* TreeModel::node_of(const QModelIndex& index) {
  return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

NodeContainer& TreeModel::container_of(const QModelIndex& parent) const {
  if (TreeNode* node = node_of(parent))
    return *node;
  // The lists of children are filled on first use, which Qt's const interface cannot show.
  return const_cast<TreeModel&>(*this);
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Only the first column has children, as in every Qt tree view.
  if (row < 0 || column < 0 || column >= columnCount(parent) || parent.column() > 0)
    return {};
  if (container_of(QModelIndex()).subnodes().empty())
    return {};
  NodeContainer& container = container_of(parent);
  const std::vector<TreeNode*>& children = container.subnodes();
  if (static_cast<std::size_t>(row) < children.size())
    return createIndex(row, column, children[static_cast<std::size_t>(row)]);
  // A view may ask for a row that has just gone; it gets a row that shows nothing rather than a
  // crash.
  std::string where;
  for (const std::size_t part : pathForIndex(parent))
    where += (where.empty() ? "" : ", ") + std::to_string(part);
  tscommon::log::debug("Wrong tree index called (%d, %d, [%s]). Returning DummyNode", row, column,
                       where.c_str());
  TreeNode* parent_node = node_of(parent);
  std::unique_ptr<DummyNode>& dummy = dummies_[{parent_node, row}];
  if (!dummy)
    dummy = std::make_unique<DummyNode>(const_cast<TreeModel&>(*this), parent_node, row);
  return createIndex(row, column, dummy.get());
}

QModelIndex TreeModel::parent(const QModelIndex& index) const {
  const TreeNode* node = node_of(index);
  if (!node || !node->parent())
    return {};
  TreeNode* parent_node = node->parent();
  return createIndex(parent_node->row(), 0, parent_node);
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0)
    return 0;
  return static_cast<int>(container_of(parent).subnodes().size());
}

void TreeModel::reset() {
  beginResetModel();
  clear_nodes();
  dummies_.clear();
  endResetModel();
}

QModelIndex TreeModel::findIndex(const tscommon::gui::IndexPath& rowPath) const {
  QModelIndex current;
  for (const std::size_t row : rowPath)
    current = index(static_cast<int>(row), 0, current);
  return current;
}

tscommon::gui::IndexPath TreeModel::pathForIndex(const QModelIndex& index) const {
  tscommon::gui::IndexPath path;
  for (QModelIndex current = index; current.isValid(); current = parent(current))
    path.push_back(static_cast<std::size_t>(current.row()));
  std::reverse(path.begin(), path.end());
  return path;
}

void TreeModel::refreshData() {
  // One notification per parent, as Qt wants the corners of a change under one parent. Parents
  // whose rows were never fetched have shown nothing that could be out of date.
  std::vector<std::pair<NodeContainer*, QModelIndex>> pending{{this, QModelIndex()}};
  while (!pending.empty()) {
    const auto [container, parent_index] = pending.back();
    pending.pop_back();
    if (!container->has_subnodes())
      continue;
    const std::vector<TreeNode*>& children = container->subnodes();
    const int last_column = columnCount(parent_index) - 1;
    if (children.empty() || last_column < 0)
      continue;
    emit dataChanged(
        createIndex(0, 0, children.front()),
        createIndex(static_cast<int>(children.size()) - 1, last_column, children.back()));
    for (TreeNode* child : children)
      pending.emplace_back(child, createIndex(child->row(), 0, child));
  }
}

} // namespace qtlib
