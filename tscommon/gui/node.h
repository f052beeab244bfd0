#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tscommon::gui {

// The child indexes that lead from a tree's root to one of its nodes; empty for the root.
using IndexPath = std::vector<std::size_t>;

// A named node of a tree, owning its children in order. A derived node may fill its children
// lazily, when its child count is first asked for (children_count); walking the children already
// there (operator[], children(), findall) loads nothing.
class Node {
public:
  using Predicate = std::function<bool(const Node&)>;

  explicit Node(std::string name) : name_(std::move(name)) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  // The node it was added under; null for a root.
  Node* parent() const { return parent_; }

  virtual std::size_t children_count() { return children_.size(); }
  // std::out_of_range past the end.
  Node& operator[](std::size_t index) const { return *children_.at(index); }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  // Adds a child, which takes this node as its parent; answers it.
  Node& append(std::unique_ptr<Node> node);
  // At `index`, or at the end when past it.
  Node& insert(std::size_t index, std::unique_ptr<Node> node);
  // Replaces the child at `index` (std::out_of_range past the end).
  void set_child(std::size_t index, std::unique_ptr<Node> node);
  // The children from `first` up to, not including, `last` (clamped to the count).
  void erase(std::size_t first, std::size_t last);
  void erase(std::size_t index) { erase(index, index + 1); }
  virtual void clear();

  // Follows the parents up to the node that has none.
  Node& root();
  // Recomputed at each call, so it never goes stale when siblings come and go.
  IndexPath path() const;
  // Follows the indexes down from this node (loading lazy children on the way); std::out_of_range
  // when an index is past the end.
  Node& get_node(const IndexPath& index_path);
  // The node's path, or absent for no node.
  static std::optional<IndexPath> get_path(const Node* node);

  // Calls `visit` with each node of this subtree for which `predicate` holds, in pre-order (a
  // node before its children), this node first when `include_self`; `visit` answers false to stop.
  void findall(const Predicate& predicate, const std::function<bool(Node&)>& visit,
               bool include_self = true);
  // The first node that findall would visit, or null.
  Node* find(const Predicate& predicate, bool include_self = true);

protected:
  // Called on the root, before a child subtree leaves the tree and is destroyed.
  virtual void _subtree_removed(const Node& /*subtree*/) {}

private:
  // Tells the root, then destroys the child.
  void drop(std::unique_ptr<Node>& child);

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
};

} // namespace tscommon::gui
