/*
 * Binds a Qt header view to a toolkit-independent column model and checks that the two stay in
 * step. Stored preferences pass through the model into the order, width and visibility of the
 * header's sections, and moves and resizes made on the header travel back into the model. The
 * preferences are an in-memory map that a test fills before it binds the adapter and reads again
 * after the model has saved. Sections are addressed by logical index, which stays with a column
 * however it is moved.
 */
#include "qtlib/columns.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>

#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_table.h"

namespace {

using tscommon::Value;
using Names = std::vector<std::string>;

// Keeps preferences in a map that tests may fill and inspect directly. The keys have the form
// "T.Columns.size": the table's name, the word Columns and the column's attribute name.
class FakePrefs : public tscommon::gui::PrefAccessInterface {
public:
  Value get_default(std::string_view key, const Value& fallback_value) override {
    const auto it = store.find(std::string(key));
    return it == store.end() ? fallback_value : it->second;
  }
  void set_default(std::string_view key, const Value& value) override {
    store[std::string(key)] = value;
  }

  std::map<std::string, Value> store;
};

qtlib::Column spec(std::string attrname, int width, bool resize_to_fit = false) {
  qtlib::Column column;
  column.attrname = std::move(attrname);
  column.defaultWidth = width;
  column.resizeToFit = resize_to_fit;
  return column;
}

// A header over three columns: "name" and "size" mandatory, "note" optional.
class HeaderAdapter : public testing::Test {
protected:
  // The header takes its three sections from the item model's three columns; no rows are needed.
  HeaderAdapter() : items(0, 3), header(Qt::Horizontal) { header.setModel(&items); }

  // Separate from the constructor so that a test can put stored values into prefs before the
  // adapter exists.
  void bind(const std::vector<qtlib::Column>& specs) {
    adapter = std::make_unique<qtlib::Columns>(model, specs, header);
  }
  std::vector<int> widths() const {
    // QHeaderView reports 0 as the size of a hidden section.
    return {header.sectionSize(0), header.sectionSize(1), header.sectionSize(2)};
  }
  // The logical indexes from left to right.
  std::vector<int> on_screen() const {
    return {header.logicalIndex(0), header.logicalIndex(1), header.logicalIndex(2)};
  }

  // The declaration order matters. The model is built with the table and the address of prefs, so
  // both come first. The adapter is declared last and therefore destroyed first, while the model
  // and the header it was given still exist.
  tscommon::gui::GUITable table;
  FakePrefs prefs;
  tscommon::gui::Columns model{table,
                               {tscommon::gui::Column("name", "Name"),
                                tscommon::gui::Column("size", "Size"),
                                tscommon::gui::Column("note", "Note", true, true)},
                               &prefs,
                               "T"};
  QStandardItemModel items;
  QHeaderView header;
  std::unique_ptr<qtlib::Columns> adapter;
};

TEST(HeaderAdapterWidths, ColumnsWithoutStoredWidthsTakeTheirSpecificationsDefaults) {
  struct Case {
    const char* what;
    std::vector<qtlib::Column> specs;
    std::map<std::string, Value> stored;
    std::vector<int> expected;
  };
  // The second case lists "size" before "name" and leaves out "note", yet expects 150, 60, 100:
  // specifications are matched by attribute name, not by position. In the third case the stored 80
  // replaces the default 60 of "size" alone.
  const Case cases[] = {
      {"no specifications: 100 each", {}, {}, {100, 100, 100}},
      {"a column without specification gets 100",
       {spec("size", 60), spec("name", 150)},
       {},
       {150, 60, 100}},
      {"one stored width, the others their defaults",
       {spec("name", 150), spec("size", 60), spec("note", 70)},
       {{"T.Columns.size", Value::Map{{"width", 80}}}},
       {150, 80, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tscommon::gui::GUITable table;
    FakePrefs prefs;
    prefs.store = c.stored;
    tscommon::gui::Columns fresh(table,
                                 {tscommon::gui::Column("name"), tscommon::gui::Column("size"),
                                  tscommon::gui::Column("note", "", true, true)},
                                 &prefs, "T");
    QStandardItemModel fresh_items(0, 3);
    QHeaderView fresh_header(Qt::Horizontal);
    fresh_header.setModel(&fresh_items);
    qtlib::Columns bound(fresh, c.specs, fresh_header);
    EXPECT_EQ((std::vector<int>{fresh_header.sectionSize(0), fresh_header.sectionSize(1),
                                fresh_header.sectionSize(2)}),
              c.expected);
  }
}

TEST_F(HeaderAdapter, ShowsTheStoredOrderAndHidesHiddenOptionalColumns) {
  // The indexes name places on screen: "size" (logical 1) comes first, "note" (logical 2) second
  // and "name" (logical 0) last, which gives 1, 2, 0. The hidden "note" still holds its place in
  // that order.
  prefs.store["T.Columns.name"] = Value::Map{{"index", 2}};
  prefs.store["T.Columns.size"] = Value::Map{{"index", 0}};
  prefs.store["T.Columns.note"] = Value::Map{{"index", 1}, {"visible", false}};
  bind({spec("name", 150), spec("size", 60), spec("note", 70)});
  EXPECT_EQ(on_screen(), (std::vector<int>{1, 2, 0}));
  EXPECT_TRUE(header.isSectionHidden(2));
  EXPECT_FALSE(header.isSectionHidden(0));
  EXPECT_EQ(header.defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST_F(HeaderAdapter, UsersMovesAndResizesReachTheModel) {
  bind({spec("name", 150), spec("size", 60), spec("note", 70)});
  // moveSection takes visual positions, so this brings the last section, "note", to the front.
  // resizeSection below takes a logical index, so 1 still means "size" although it now stands
  // last.
  header.moveSection(2, 0);
  EXPECT_EQ(model.colnames(), (Names{"note", "name", "size"}));
  header.resizeSection(1, 222);
  EXPECT_EQ(model.column_width("size"), 222);

  // Going back to the defaults moves and resizes sections again; those signals must leave the
  // model as reset_to_defaults made it.
  model.reset_to_defaults();
  EXPECT_EQ(on_screen(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(model.colnames(), (Names{"name", "size", "note"}));
  // Only the order goes back here: "size" keeps the user's 222, while the other two still have the
  // widths from their specifications.
  EXPECT_EQ(widths(), (std::vector<int>{150, 222, 70}));
}

TEST_F(HeaderAdapter, HidingAColumnKeepsItsWidthForTheNextStart) {
  bind({spec("name", 150), spec("size", 60), spec("note", 70)});
  // The width is changed first because hiding makes the header report 0 for the section. The model
  // has to save the 90 from before, not that 0, and give it back when the column is shown again.
  header.resizeSection(2, 90);
  model.set_column_visible("note", false);
  EXPECT_TRUE(header.isSectionHidden(2));
  model.save_columns();
  const Value* stored = prefs.store["T.Columns.note"].find("width");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, Value(90));

  model.set_column_visible("note", true);
  EXPECT_FALSE(header.isSectionHidden(2));
  EXPECT_EQ(header.sectionSize(2), 90);
}

TEST_F(HeaderAdapter, ColumnsThatFitTheirContentsSizeThemselves) {
  bind({spec("name", 150), spec("size", 60, /*resize_to_fit=*/true)});
  EXPECT_EQ(header.sectionResizeMode(1), QHeaderView::ResizeToContents);
  // A specification that doesn't ask for fitting leaves its section adjustable by the user.
  EXPECT_EQ(header.sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_TRUE(adapter->spec(1).resizeToFit);
}

} // namespace
