#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Open-addressing tables for the grouping hot path: keys are file pointers or pairs of them, so a
// slot is two or three words and a lookup touches one cache line where the node-based standard
// containers chase a pointer per entry and allocate per insertion.
namespace core::detail {

inline std::uint64_t mix_pointer(const void* p) {
  auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

template <class T> struct FlatHash;

template <class T> struct FlatHash<T*> {
  std::uint64_t operator()(T* p) const { return mix_pointer(p); }
};

template <class A, class B> struct FlatHash<std::pair<A*, B*>> {
  std::uint64_t operator()(const std::pair<A*, B*>& p) const {
    return mix_pointer(p.first) ^ std::rotl(mix_pointer(p.second), 29);
  }
};

struct NoValue {};

// Linear probing over a power-of-two table. The value-initialised key marks a free slot and must
// never be inserted. There is no erase: the tables live for one grouping pass and go all at once.
template <class Key, class Value> class FlatMap {
public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  Value* find(const Key& key) {
    if (slots_.empty())
      return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == key)
        return &slot.value;
      if (slot.key == Key{})
        return nullptr;
    }
  }
  bool contains(const Key& key) const { return const_cast<FlatMap*>(this)->find(key) != nullptr; }

  // The value of `key`, inserted as `value` when absent; the flag tells whether it was inserted.
  // The pointer is valid until the next insertion.
  std::pair<Value*, bool> try_emplace(const Key& key, Value value = {}) {
    assert(!(key == Key{}) && "the empty key marks free slots");
    if ((size_ + 1) * 4 > slots_.size() * 3)
      grow();
    for (size_t i = home(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.key == key)
        return {&slot.value, false};
      if (slot.key == Key{}) {
        slot.key = key;
        slot.value = std::move(value);
        ++size_;
        return {&slot.value, true};
      }
    }
  }

  void reserve(size_t count) {
    if (count * 4 > slots_.size() * 3)
      rehash(std::bit_ceil(count * 4 / 3 + 1));
  }

  // Empties the table and gives its memory back.
  void release() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
    mask_ = 0;
  }

private:
  struct Slot {
    Key key{};
    [[no_unique_address]] Value value{};
  };

  size_t home(const Key& key) const { return static_cast<size_t>(FlatHash<Key>{}(key)) & mask_; }

  void grow() { rehash(slots_.empty() ? 8 : slots_.size() * 2); }

  void rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    for (Slot& slot : old) {
      if (slot.key == Key{})
        continue;
      size_t i = home(slot.key);
      while (!(slots_[i].key == Key{}))
        i = (i + 1) & mask_;
      slots_[i] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
  size_t mask_ = 0;
};

template <class Key> class FlatSet {
public:
  size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  bool contains(const Key& key) const { return map_.contains(key); }
  // Whether the key was new.
  bool insert(const Key& key) { return map_.try_emplace(key).second; }
  void reserve(size_t count) { map_.reserve(count); }
  void release() { map_.release(); }

private:
  FlatMap<Key, NoValue> map_;
};

} // namespace core::detail
