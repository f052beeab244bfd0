/*
 * Checks how a field turns a set text into a value and when that reaches its view. A text is
 * parsed, and only a changed value brings an update and a refresh. One derived field counts
 * updates, another parses and formats whole numbers, and a fake view logs the text it finds at
 * each refresh, so the log shows both the number of refreshes and what was visible.
 */
#include "tscommon/gui/text_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tscommon::Value;
using tscommon::gui::TextField;
using tscommon::gui::TextFieldView;

class FakeView : public TextFieldView {
public:
  explicit FakeView(const TextField& field) : field_(field) {}
  // Reads the text back from the field, so the field must hold its new text before it refreshes
  // the view.
  void refresh() override { shown.push_back(field_.text()); }
  std::vector<std::string> shown;

private:
  // Not owned; the tests declare the field first, so it outlives the view.
  const TextField& field_;
};

// Counts the changes of its value.
class CountingField : public TextField {
public:
  int updates = 0;

protected:
  void _update(const Value&) override { ++updates; }
};

// Holds a whole number; a text that is none gives no value.
class NumberField : public TextField {
protected:
  Value _parse(const std::string& text) const override {
    if (auto number = Value(text).converted_to(Value::Kind::integer))
      return *number;
    return Value();
  }
  std::string _format(const Value& value) const override {
    return value.integer() ? std::to_string(*value.integer()) : std::string();
  }
};

TEST(TextField, ChangesOfTextReachTheViewOnlyWhenTheValueChanges) {
  CountingField field;
  EXPECT_EQ(field.text(), "");
  EXPECT_TRUE(field.value().is_null());
  FakeView view(field);
  field.set_view(&view);
  EXPECT_EQ(view.shown, std::vector<std::string>{""}) << "refreshed when bound";

  field.set_text("abc");
  EXPECT_EQ(field.value(), Value("abc"));
  EXPECT_EQ(field.updates, 1);
  field.set_text("abc");
  EXPECT_EQ(field.updates, 1) << "the same text updates nothing";
  EXPECT_EQ(view.shown, (std::vector<std::string>{"", "abc"}));

  // No text counts as the empty text: the value becomes "" and not null, which makes this the
  // second update.
  field.set_text(std::nullopt);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(field.value(), Value(""));
  EXPECT_EQ(field.updates, 2);
  EXPECT_EQ(view.shown, (std::vector<std::string>{"", "abc", ""}));
}

TEST(TextField, DerivedFieldShowsTheFormOfItsParsedValue) {
  NumberField field;
  FakeView view(field);
  field.set_view(&view);
  field.set_text(" 042");
  EXPECT_EQ(field.value(), Value(42));
  EXPECT_EQ(field.text(), "42");
  // "+42" parses to 42 again, so the log stays at two entries.
  field.set_text("+42");
  EXPECT_EQ(view.shown, (std::vector<std::string>{"", "42"})) << "same value: no refresh";
  field.set_value(Value(7));
  EXPECT_EQ(field.text(), "7");
  // _parse gives a null value for "seven", and _format turns null into an empty text.
  field.set_text("seven");
  EXPECT_TRUE(field.value().is_null());
  EXPECT_EQ(field.text(), "");
}

} // namespace
