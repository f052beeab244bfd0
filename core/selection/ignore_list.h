#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "tscommon/path.h"

namespace core {

// Pairs of path texts that later scans must not report as duplicates. The pairs are symmetric:
// ignoring (A, B) also ignores (B, A). Each pair is stored once, under the first of its texts that
// was already a key, in the order the keys were created; the texts of one key keep the order in
// which they were added, so that the saved file does not depend on hashing.
class IgnoreList {
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };

  // Strings in insertion order with a hash index. Lookups take a string_view and never allocate.
  template <class Value> class OrderedMap {
  public:
    struct Entry;
    using Node = std::pair<const std::string, Entry>;
    struct Entry {
      Value value;
      typename std::list<Node*>::iterator position;
    };

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) {
      for (const Node* node : other.order_)
        emplace(node->first) = node->second.value;
    }
    OrderedMap& operator=(const OrderedMap& other) {
      if (this != &other)
        *this = OrderedMap(other);
      return *this;
    }
    // Moving keeps the nodes, so the order's pointers stay valid.
    OrderedMap(OrderedMap&&) = default;
    OrderedMap& operator=(OrderedMap&&) = default;

    const Value* find(std::string_view key) const {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &it->second.value;
    }
    Value* find(std::string_view key) {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &it->second.value;
    }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }
    // The value of `key`, created at the end of the order when it is new.
    Value& emplace(std::string_view key) {
      if (auto it = index_.find(key); it != index_.end())
        return it->second.value;
      auto it = index_.emplace(std::string(key), Entry{}).first;
      it->second.position = order_.insert(order_.end(), &*it);
      return it->second.value;
    }
    bool erase(std::string_view key) {
      auto it = index_.find(key);
      if (it == index_.end())
        return false;
      order_.erase(it->second.position);
      index_.erase(it);
      return true;
    }
    void clear() {
      order_.clear();
      index_.clear();
    }
    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    const std::list<Node*>& order() const { return order_; }

  private:
    std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> index_;
    std::list<Node*> order_;
  };

  struct Unit {};
  using SecondSet = OrderedMap<Unit>;
  using FirstMap = OrderedMap<SecondSet>;

public:
  using Pair = std::pair<std::string_view, std::string_view>;

  // Walks the pairs: keys in creation order, and for each key its texts in the order they came.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Pair;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Pair;

    const_iterator() = default;
    Pair operator*() const { return {(*outer_)->first, (*inner_)->first}; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      auto old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.outer_ == b.outer_ && (a.outer_ == a.outer_end_ || a.inner_ == b.inner_);
    }

  private:
    friend class IgnoreList;
    using Outer = std::list<FirstMap::Node*>::const_iterator;
    using Inner = std::list<SecondSet::Node*>::const_iterator;
    const_iterator(Outer outer, Outer outer_end);

    Outer outer_;
    Outer outer_end_;
    Inner inner_;
  };

  // The number of ignored pairs.
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const_iterator begin() const;
  const_iterator end() const;

  // Whether the pair is ignored in either orientation. Allocates nothing: a scan asks this once
  // per match.
  bool AreIgnored(std::string_view first, std::string_view second) const;
  // Adds the pair unless it is already ignored in either orientation.
  void Ignore(std::string_view first, std::string_view second);
  // Removes the pair in whichever orientation it is stored; std::invalid_argument (no message)
  // when it is stored in neither.
  void remove(std::string_view first, std::string_view second);
  void Clear();
  // Keeps only the pairs for which `keep(first, second)` is true, in their iteration order.
  void Filter(const std::function<bool(std::string_view, std::string_view)>& keep);

  // Adds the pairs of an ignore list file to the list. A missing or unparsable file changes
  // nothing and reports nothing.
  void load_from_xml(const tscommon::Path& infile);
  // Replaces the file with the whole list; a write error (std::system_error) leaves the old file.
  void save_to_xml(const tscommon::Path& outfile) const;

private:
  FirstMap ignored_;
  size_t count_ = 0;
};

} // namespace core
