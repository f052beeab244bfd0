#pragma once

#include <functional>
#include <memory>

#include "core/file.h"

namespace core {

// Two files and how alike they are (0 to 100). (A, B) and (B, A) are different matches.
struct Match {
  std::shared_ptr<File> first;
  std::shared_ptr<File> second;
  int percentage = 0;

  bool involves(const File* file) const { return first.get() == file || second.get() == file; }
  friend bool operator==(const Match& a, const Match& b) {
    return a.first == b.first && a.second == b.second && a.percentage == b.percentage;
  }
};

struct MatchHash {
  size_t operator()(const Match& m) const noexcept {
    size_t h = std::hash<const File*>{}(m.first.get());
    h ^= std::hash<const File*>{}(m.second.get()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(m.percentage);
  }
};

} // namespace core
