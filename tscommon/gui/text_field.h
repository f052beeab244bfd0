#pragma once

#include <optional>
#include <string>

#include "tscommon/gui/gui_object.h"
#include "tscommon/value.h"

namespace tscommon::gui {

// What a text field's view provides. The view also sets the model's text whenever the user types.
class TextFieldView {
public:
  virtual ~TextFieldView() = default;
  // Show the model's current text.
  virtual void refresh() {}
};

// A text shown in a widget and its parsed value. The text is always the formatted form of the
// value. By default the value is the text itself; a derived field parses into another kind.
class TextField : public GUIObject<TextFieldView> {
public:
  TextField() = default;

  const std::string& text() const { return text_; }
  // Absent stands for the empty text; the text is parsed and the result set as the value.
  void set_text(std::optional<std::string> text);
  // Null until the first text or value is set.
  const Value& value() const { return value_; }
  // A value equal to the current one changes nothing (no refresh). Otherwise the text becomes its
  // formatted form, _update runs, then the view refreshes.
  void set_value(Value value);
  void refresh() { view().refresh(); }

protected:
  virtual Value _parse(const std::string& text) const { return Value(text); }
  // Texts as they are; another value in its plain text form, or "" when it has none.
  virtual std::string _format(const Value& value) const;
  // Called whenever the value changes to a different one.
  virtual void _update(const Value& /*newvalue*/) {}
  void _view_updated() override { view().refresh(); }

private:
  std::string text_;
  Value value_;
};

} // namespace tscommon::gui
