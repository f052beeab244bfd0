#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <unordered_set>
#include <utility>
#include <vector>

namespace core {

// A mark set kept as the objects whose mark differs from the default plus an inversion flag, so
// that marking everything or inverting the marks costs nothing however many objects there are.
// With the flag off exactly the stored objects are marked; with it on every markable object
// except the stored ones. `T` identifies an object: a pointer for files, a text for expressions.
//
// The hooks follow the stored set, not the visible marks: with the flag on, storing an object
// unmarks it and `_did_mark` is still the hook called.
template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>> class Markable {
public:
  virtual ~Markable() = default;

  bool is_marked(const T& o) const {
    if (!_is_markable(o))
      return false;
    return marked_.contains(o) != inverted_;
  }

  // False (and nothing done) when `o` is already marked or cannot be marked.
  bool mark(const T& o) {
    if (is_marked(o))
      return false;
    return mark_toggle(o);
  }

  // False (and nothing done) when `o` is not marked.
  bool unmark(const T& o) {
    if (!is_marked(o))
      return false;
    return mark_toggle(o);
  }

  // A stored object leaves the stored set even when it is no longer markable, so that owners can
  // always take back what they stored.
  bool mark_toggle(const T& o) {
    if (marked_.erase(o) > 0) {
      _did_unmark(o);
      return true;
    }
    if (!_is_markable(o))
      return false;
    marked_.insert(o);
    _did_mark(o);
    return true;
  }

  template <class Range> void mark_multiple(const Range& objects) {
    for (const auto& o : objects)
      mark(o);
  }
  template <class Range> void unmark_multiple(const Range& objects) {
    for (const auto& o : objects)
      unmark(o);
  }
  template <class Range> void mark_toggle_multiple(const Range& objects) {
    for (const auto& o : objects)
      mark_toggle(o);
  }

  void mark_all() {
    mark_none();
    inverted_ = true;
  }

  void mark_invert() { inverted_ = !inverted_; }

  void mark_none() {
    // Emptied before the hooks run, so that a hook sees the final state.
    auto stored = std::exchange(marked_, {});
    inverted_ = false;
    for (const auto& o : stored)
      _did_unmark(o);
  }

  std::size_t mark_count() const {
    if (!inverted_)
      return marked_.size();
    const std::size_t markable = _get_markable_count();
    return markable > marked_.size() ? markable - marked_.size() : 0;
  }

  bool mark_inverted() const { return inverted_; }

protected:
  virtual bool _is_markable(const T&) const { return true; }
  virtual std::size_t _get_markable_count() const { return 0; }
  // Called after `o` entered the stored set.
  virtual void _did_mark(const T&) {}
  // Called after `o` left the stored set.
  virtual void _did_unmark(const T&) {}

  // For owners whose object leaves the collection or stops being markable: keeps the count with
  // the flag on right.
  void _remove_mark_flag(const T& o) {
    if (marked_.erase(o) > 0)
      _did_unmark(o);
  }

  // The objects whose mark differs from the default.
  const std::unordered_set<T, Hash, Equal>& stored_marks() const { return marked_; }

private:
  std::unordered_set<T, Hash, Equal> marked_;
  bool inverted_ = false;
};

// A sequence that is also a mark set: its elements are the markable objects.
template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
class MarkableList : public Markable<T, Hash, Equal> {
public:
  MarkableList() = default;
  MarkableList(std::initializer_list<T> items) : items_(items) {}

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](std::size_t i) const { return items_[i]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void push_back(T item) { items_.push_back(std::move(item)); }
  // Removes the first element equal to `o`; its mark goes with the last such element.
  void remove(const T& o) {
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const T& item) { return Equal{}(item, o); });
    if (it == items_.end())
      return;
    items_.erase(it);
    if (!_is_markable(o))
      this->_remove_mark_flag(o);
  }
  void clear() {
    this->mark_none();
    items_.clear();
  }

protected:
  bool _is_markable(const T& o) const override {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const T& item) { return Equal{}(item, o); });
  }
  std::size_t _get_markable_count() const override { return items_.size(); }

private:
  std::vector<T> items_;
};

} // namespace core
