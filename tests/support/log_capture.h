#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tscommon/log.h"

namespace testing_support {

// Records what the log receives while it lives, from any thread.
class LogCapture {
public:
  LogCapture()
      : id_(tscommon::log::add_sink([this](tscommon::log::Level level, std::string_view message) {
          std::lock_guard lock(mutex_);
          lines_.push_back(std::string(tscommon::log::level_name(level)) + " " +
                           std::string(message));
          if (level == tscommon::log::Level::warning)
            warnings_.emplace_back(message);
        })) {}
  ~LogCapture() { tscommon::log::remove_sink(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Whether a line ("LEVEL message") holds `text`.
  bool has(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }

  // Every line as "LEVEL message".
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The messages of the warnings alone.
  std::vector<std::string> warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> warnings_;
  int id_;
};

} // namespace testing_support
