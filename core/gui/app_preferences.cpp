/*
 * Passes the column sets' preference reads and writes to the coordinator; a read that yields no
 * value gives back the caller's fallback.
 */
#include "core/gui/app_preferences.h"

#include "core/app/fennikin.h"

namespace core::gui {

tscommon::Value AppPreferences::get_default(std::string_view key,
                                            const tscommon::Value& fallback_value) {
  return app_->get_default(key, fallback_value).value_or(fallback_value);
}

void AppPreferences::set_default(std::string_view key, const tscommon::Value& value) {
  app_->set_default(key, value);
}

} // namespace core::gui
