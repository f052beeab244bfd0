#pragma once

#include <cstdint>
#include <vector>

#include "core/files/file.h"
#include "core/matching/word_matching.h"
#include "core/scan/scanner.h"

namespace core {

// What the matching step of a name or tag scan hands to its grouping step.
struct Scanner::WordClasses {
  // The scanned files; positions below are indexes into it.
  std::vector<FilePtr> files;
  // Each class: the positions of its files, ascending. Its first file stands for it in
  // `representatives` and in the scored pairs.
  std::vector<std::vector<std::uint32_t>> classes;
  std::vector<FilePtr> representatives;
  ScoredPairs scored;
};

} // namespace core
