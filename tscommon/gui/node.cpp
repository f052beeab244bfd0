/*
 * Keeps a tree in which parents own their children and children point back at their parent.
 * Replacing and erasing both go through drop, which tells the root while the subtree is still
 * intact and only then destroys it. Positions are not stored: path works them out from the parent
 * links, and get_node follows such a path back down.
 */
#include "tscommon/gui/node.h"

#include <algorithm>
#include <stdexcept>

namespace tscommon::gui {

Node& Node::append(std::unique_ptr<Node> node) {
  return insert(children_.size(), std::move(node));
}

Node& Node::insert(std::size_t index, std::unique_ptr<Node> node) {
  node->parent_ = this;
  index = std::min(index, children_.size());
  return **children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index),
                            std::move(node));
}

void Node::set_child(std::size_t index, std::unique_ptr<Node> node) {
  std::unique_ptr<Node>& slot = children_.at(index);
  drop(slot);
  node->parent_ = this;
  slot = std::move(node);
}

void Node::erase(std::size_t first, std::size_t last) {
  // With three children, erase(1, 9) is cut to 1 up to 3 and removes two; erase(5, 6) becomes 5 up
  // to 3 and removes nothing.
  last = std::min(last, children_.size());
  if (first >= last)
    return;
  const auto begin = children_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = children_.begin() + static_cast<std::ptrdiff_t>(last);
  // While a later child is reported, earlier slots of the range are already null, so a
  // _subtree_removed override must not walk these siblings, nor add or remove any.
  std::for_each(begin, end, [this](std::unique_ptr<Node>& child) { drop(child); });
  children_.erase(begin, end);
}

void Node::clear() {
  erase(0, children_.size());
}

void Node::drop(std::unique_ptr<Node>& child) {
  root()._subtree_removed(*child);
  child.reset();
}

Node& Node::root() {
  Node* node = this;
  while (node->parent_)
    node = node->parent_;
  return *node;
}

IndexPath Node::path() const {
  IndexPath path;
  // Indexes are gathered from the node upwards: the third child of the root's second child gives
  // 2, 1, reversed below to 1, 2.
  for (const Node* node = this; node->parent_; node = node->parent_) {
    const auto& siblings = node->parent_->children_;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const std::unique_ptr<Node>& n) { return n.get() == node; });
    path.push_back(static_cast<std::size_t>(it - siblings.begin()));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

Node& Node::get_node(const IndexPath& index_path) {
  Node* node = this;
  for (std::size_t index : index_path) {
    // The virtual children_count() has to run before children_ is read, as it may be what fills
    // it.
    if (index >= node->children_count())
      throw std::out_of_range("no node at that index path");
    node = node->children_[index].get();
  }
  return *node;
}

std::optional<IndexPath> Node::get_path(const Node* node) {
  if (!node)
    return std::nullopt;
  return node->path();
}

void Node::findall(const Predicate& predicate, const std::function<bool(Node&)>& visit,
                   bool include_self) {
  // A stack rather than recursion keeps a deep tree off the call stack; children are pushed in
  // reverse so that they come out in order.
  std::vector<Node*> pending;
  const auto push_children = [&](Node& node) {
    for (auto it = node.children_.rbegin(); it != node.children_.rend(); ++it)
      pending.push_back(it->get());
  };
  if (include_self)
    pending.push_back(this);
  else
    push_children(*this);
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    // Children are pushed after the visit, so those that visit adds to this node are walked too;
    // visit must not destroy nodes still pending, which are held as plain pointers.
    if (predicate(*node) && !visit(*node))
      return;
    push_children(*node);
  }
}

Node* Node::find(const Predicate& predicate, bool include_self) {
  Node* found = nullptr;
  findall(
      predicate,
      [&](Node& node) {
        found = &node;
        return false;
      },
      include_self);
  return found;
}

} // namespace tscommon::gui
