#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

// One line on a terminal with a bar, the percentage and the job's description, redrawn at most
// ten times a second. Draws nothing when disabled (not a terminal, or --quiet).
class ProgressLine {
public:
  ProgressLine(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
  ~ProgressLine() { clear(); }

  // An empty description keeps the previous one; -1 means no percentage yet.
  void update(int percentage, std::string_view desc);
  // Removes the line so that what follows starts on a clean line.
  void clear();

private:
  void draw();

  std::FILE* stream_;
  bool enabled_;
  bool drawn_ = false;
  int percentage_ = -1;
  std::string desc_;
  std::chrono::steady_clock::time_point last_draw_{};
};

} // namespace cli
