#pragma once

#include <string_view>

#include "tscommon/value.h"

namespace tscommon::gui {

// Reading and writing the user's preferences, for models that keep settings there.
class PrefAccessInterface {
public:
  virtual ~PrefAccessInterface() = default;
  // The value stored under `key`, or `fallback_value` when there is none.
  virtual Value get_default(std::string_view key, const Value& fallback_value) = 0;
  virtual void set_default(std::string_view key, const Value& value) = 0;
};

} // namespace tscommon::gui
