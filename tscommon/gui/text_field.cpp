/*
 * Turns text into a value and back: set_text parses and hands over to set_value, which stores
 * value and text before _update and the refresh, so both see the new state.
 */
#include "tscommon/gui/text_field.h"

namespace tscommon::gui {

void TextField::set_text(std::optional<std::string> text) {
  set_value(_parse(text ? *text : std::string()));
}

void TextField::set_value(Value value) {
  if (value == value_)
    return;
  value_ = std::move(value);
  text_ = _format(value_);
  _update(value_);
  refresh();
}

std::string TextField::_format(const Value& value) const {
  if (const std::string* text = value.text())
    return *text;
  if (auto converted = value.converted_to(Value::Kind::text))
    return *converted->text();
  return {};
}

} // namespace tscommon::gui
