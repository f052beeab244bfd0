#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tscommon/log.h"

namespace testing_support {

// Records what the log receives while it lives.
class LogCapture {
public:
  LogCapture()
      : id_(tscommon::log::add_sink([this](tscommon::log::Level level, std::string_view message) {
          lines.push_back(std::string(tscommon::log::level_name(level)) + " " +
                          std::string(message));
          if (level == tscommon::log::Level::warning)
            warnings.emplace_back(message);
        })) {}
  ~LogCapture() { tscommon::log::remove_sink(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Whether a line ("LEVEL message") holds `text`.
  bool has(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  }

  // Every line as "LEVEL message".
  std::vector<std::string> lines;
  // The messages of the warnings alone.
  std::vector<std::string> warnings;

private:
  int id_;
};

} // namespace testing_support
