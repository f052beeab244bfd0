#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"

namespace core::detail {

// Each file of the result set to its group. Every row shown and every mark asks it, and a scan or
// a load fills it for every file at once, so it is an open-addressing table (linear probing,
// deletion by backward shift) whose slots hold the file and its group: a lookup reads one cache
// line, and filling it allocates once instead of once per file.
//
// Each entry also carries a pass number, which the results' filter sets on the files it lets
// through: the visibility test is then the lookup the file needs anyway, and a filter costs no
// set of its own.
class FileGroupIndex {
public:
  // The file's group, or null when the file is in no group.
  const GroupPtr* find(const File* file) const {
    const Slot* slot = find_slot(file);
    return slot ? &slot->group : nullptr;
  }

  // The pass number of the file's entry (0 until set); null when the file is in no group.
  std::uint32_t* pass_of(const File* file) {
    return const_cast<std::uint32_t*>(std::as_const(*this).pass_of(file));
  }
  const std::uint32_t* pass_of(const File* file) const {
    const Slot* slot = find_slot(file);
    return slot ? &passes_[static_cast<std::size_t>(slot - slots_.data())] : nullptr;
  }
  // Numbers the entries of pass `current` 1 and every other entry 0, so that pass numbers can
  // start again from 2.
  void renumber_passes(std::uint32_t current) {
    for (std::uint32_t& pass : passes_)
      pass = pass == current ? 1 : 0;
  }

  void insert_or_assign(const File* file, GroupPtr group) {
    if ((size_ + 1) * 4 > slots_.size() * 3)
      rehash(slots_.empty() ? 16 : slots_.size() * 2);
    std::size_t i = home(file);
    while (slots_[i].file && slots_[i].file != file)
      i = next(i);
    if (!slots_[i].file)
      ++size_;
    slots_[i] = {file, std::move(group)};
    passes_[i] = 0;
  }

  void erase(const File* file) {
    if (slots_.empty())
      return;
    std::size_t hole = home(file);
    while (slots_[hole].file != file) {
      if (!slots_[hole].file)
        return;
      hole = next(hole);
    }
    // Moves back each later entry of the run that may not stay behind the hole, so that every
    // entry stays reachable from its home slot without a gap.
    for (std::size_t i = next(hole); slots_[i].file; i = next(i)) {
      const std::size_t at = home(slots_[i].file);
      const bool stays = hole < i ? (hole < at && at <= i) : (hole < at || at <= i);
      if (stays)
        continue;
      slots_[hole] = std::move(slots_[i]);
      passes_[hole] = passes_[i];
      hole = i;
    }
    slots_[hole] = Slot{};
    passes_[hole] = 0;
    --size_;
  }

  // Empties the index and gives its memory back.
  void clear() {
    std::vector<Slot>().swap(slots_);
    std::vector<std::uint32_t>().swap(passes_);
    size_ = 0;
  }

  void reserve(std::size_t count) {
    if (count * 4 > slots_.size() * 3)
      rehash(std::bit_ceil(count * 4 / 3 + 1));
  }

  std::size_t size() const { return size_; }

private:
  struct Slot {
    const File* file = nullptr;
    GroupPtr group;
  };

  const Slot* find_slot(const File* file) const {
    if (slots_.empty())
      return nullptr;
    for (std::size_t i = home(file);; i = next(i)) {
      if (slots_[i].file == file)
        return &slots_[i];
      if (!slots_[i].file)
        return nullptr;
    }
  }

  std::size_t home(const File* file) const {
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(file));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x) & (slots_.size() - 1);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void rehash(std::size_t slot_count) {
    std::vector<Slot> old(slot_count);
    old.swap(slots_);
    std::vector<std::uint32_t> old_passes(slot_count);
    old_passes.swap(passes_);
    for (std::size_t k = 0; k < old.size(); ++k) {
      if (!old[k].file)
        continue;
      std::size_t i = home(old[k].file);
      while (slots_[i].file)
        i = next(i);
      slots_[i] = std::move(old[k]);
      passes_[i] = old_passes[k];
    }
  }

  std::vector<Slot> slots_;
  // Each slot's pass number, apart, so that a slot stays three words.
  std::vector<std::uint32_t> passes_;
  std::size_t size_ = 0;
};

} // namespace core::detail
