#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <QObject>

#include "qtlib/column.h"
#include "tscommon/gui/columns.h"

class QHeaderView;

namespace qtlib {

// The header of a table view as the view of the table's column set: it shows the model's order,
// widths and visibility, and hands the user's moves and resizes back to the model.
class Columns : public QObject, public tscommon::gui::ColumnsView {
  Q_OBJECT

public:
  // Gives each model column the default width of its specification in `specs` (found by
  // attrname); columns without one, or all of them when `specs` is empty, take a specification
  // of 100 pixels. Then binds itself as the model's view, which restores the columns, and only
  // then listens to the header. The model and the header must outlive the adapter.
  Columns(tscommon::gui::Columns& model, const std::vector<Column>& specs, QHeaderView& header_view,
          QObject* parent = nullptr);
  ~Columns() override;

  tscommon::gui::Columns& model() const { return *model_; }
  // The specification of the column at that logical index.
  const Column& spec(std::size_t logical_index) const { return specs_.at(logical_index); }

  // Widths in logical order; a missing or 0 width is the column's default width.
  void setColumnsWidth(const std::vector<int>& widths);
  // The logical index of each position on screen, from the left; an empty list changes nothing.
  void setColumnsOrder(const std::vector<std::size_t>& columnIndexes);

  void restore_columns() override;
  void set_column_visible(std::string_view colname, bool visible) override;

private:
  void headerSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
  void headerSectionResized(int logicalIndex, int oldSize, int newSize);
  int logical_index_of(std::string_view colname) const;

  tscommon::gui::Columns* model_;
  QHeaderView* header_;
  // One per model column, in logical order.
  std::vector<Column> specs_;
};

} // namespace qtlib
