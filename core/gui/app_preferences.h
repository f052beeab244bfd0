#pragma once

#include <string_view>

#include "tscommon/gui/pref_access.h"
#include "tscommon/value.h"

namespace core {
class Fennikin;
}

namespace core::gui {

// The coordinator's preference access as the column sets of the GUI framework ask for it: a value
// of another kind than the fallback is converted to it, or replaced by it.
class AppPreferences : public tscommon::gui::PrefAccessInterface {
public:
  explicit AppPreferences(Fennikin& app) : app_(&app) {}
  tscommon::Value get_default(std::string_view key, const tscommon::Value& fallback_value) override;
  void set_default(std::string_view key, const tscommon::Value& value) override;

private:
  Fennikin* app_;
};

} // namespace core::gui
