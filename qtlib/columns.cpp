/*
 * Keeps a table header and the model's column set in step, in both directions. The constructor
 * pairs each model column with a specification, binds itself as the model's view and then connects
 * to the header. From the model's side, restore_columns applies order, widths and visibility, and
 * set_column_visible changes a single column. From the header's side, moves and resizes go back to
 * the model under the column's name. The two sides meet in the logical index, which is the
 * column's place in column_list().
 */
#include "qtlib/columns.h"

#include <algorithm>

#include <QHeaderView>

namespace qtlib {

Columns::Columns(tscommon::gui::Columns& model, const std::vector<Column>& specs,
                 QHeaderView& header_view, QObject* parent)
    : QObject(parent), model_(&model), header_(&header_view) {
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Column fallback;
  fallback.defaultWidth = 100;
  for (const tscommon::gui::Column& column : model_->column_list()) {
    const auto spec = std::find_if(specs.begin(), specs.end(),
                                   [&](const Column& s) { return s.attrname == column.name; });
    specs_.push_back(spec == specs.end() ? fallback : *spec);
    // Default widths must be in the model before set_view, because the restore falls back on them
    // for columns with no width of their own.
    model_->set_default_width(column.name, specs_.back().defaultWidth);
  }
  // Bound before listening: restoring the columns moves and resizes sections, which must not be
  // taken for the user's doing.
  model_->set_view(this);
  connect(header_, &QHeaderView::sectionMoved, this, &Columns::headerSectionMoved);
  connect(header_, &QHeaderView::sectionResized, this, &Columns::headerSectionResized);
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    if (specs_[i].resizeToFit)
      header_->setSectionResizeMode(static_cast<int>(i), QHeaderView::ResizeToContents);
  }
}

Columns::~Columns() {
  model_->set_view(nullptr);
}

void Columns::setColumnsWidth(const std::vector<int>& widths) {
  const std::vector<tscommon::gui::Column>& columns = model_->column_list();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // With three columns and widths {120, 0}, the first gets 120 and the other two their defaults.
    const int width = i < widths.size() && widths[i] > 0 ? widths[i] : columns[i].default_width;
    header_->resizeSection(static_cast<int>(i), width);
  }
}

// Fills positions from the left, so a section is taken from further right and the positions
// already filled stay put. For {2, 0, 1} on a header in order 0, 1, 2, section 2 moves to the
// front, and the later passes find their sections in place. An index unknown to the header has
// visual index -1 and is skipped.
void Columns::setColumnsOrder(const std::vector<std::size_t>& columnIndexes) {
  for (std::size_t position = 0; position < columnIndexes.size(); ++position) {
    const int logical = static_cast<int>(columnIndexes[position]);
    const int visual = header_->visualIndex(logical);
    if (visual >= 0 && visual != static_cast<int>(position))
      header_->moveSection(visual, static_cast<int>(position));
  }
}

void Columns::restore_columns() {
  // Order and widths are copied out before the header changes: once its signals are connected,
  // each move or resize is reported back to the model and could alter what is being read.
  std::vector<std::size_t> order;
  for (const tscommon::gui::Column* column : model_->ordered_columns())
    order.push_back(column->logical_index);
  setColumnsOrder(order);
  // 0 stands for "not set", and setColumnsWidth gives such a column its default width.
  std::vector<int> widths;
  for (const tscommon::gui::Column& column : model_->column_list())
    widths.push_back(column.width);
  setColumnsWidth(widths);
  // Sets every section explicitly, so one hidden by an earlier layout shows again when the model
  // says it is visible.
  for (const tscommon::gui::Column& column : model_->column_list())
    header_->setSectionHidden(static_cast<int>(column.logical_index),
                              !model_->column_is_visible(column.name));
}

void Columns::set_column_visible(std::string_view colname, bool visible) {
  const int logical = logical_index_of(colname);
  if (logical >= 0)
    header_->setSectionHidden(logical, !visible);
}

void Columns::headerSectionMoved(int logicalIndex, int /*oldVisualIndex*/, int newVisualIndex) {
  const auto& columns = model_->column_list();
  // A header section without a matching model column has no name to report, so its move is
  // ignored.
  if (logicalIndex < 0 || static_cast<std::size_t>(logicalIndex) >= columns.size())
    return;
  model_->move_column(columns[static_cast<std::size_t>(logicalIndex)].name,
                      static_cast<std::size_t>(newVisualIndex));
}

void Columns::headerSectionResized(int logicalIndex, int /*oldSize*/, int newSize) {
  const auto& columns = model_->column_list();
  if (logicalIndex < 0 || static_cast<std::size_t>(logicalIndex) >= columns.size())
    return;
  // Hiding a section shrinks it to 0 on the way; the column keeps the width it is shown with,
  // which the header gives back when the section shows again.
  if (newSize == 0)
    return;
  model_->resize_column(columns[static_cast<std::size_t>(logicalIndex)].name, newSize);
}

// Returns -1 for an unknown name, which set_column_visible takes as nothing to do.
int Columns::logical_index_of(std::string_view colname) const {
  const auto& columns = model_->column_list();
  const auto it = std::find_if(columns.begin(), columns.end(),
                               [&](const auto& column) { return column.name == colname; });
  return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

} // namespace qtlib
