#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "qtlib/column.h"
#include "qtlib/columns.h"
#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_table.h"

class QTableView;

namespace qtlib {

// A toolkit-neutral table in a Qt table view: at once the view's item model and the table's view.
// The selections of the two stay equal in both directions; each side compares before it passes a
// selection on, so that neither echoes the other.
//
// Derived adapters present the cells in their own way through _getData, _getFlags and _setData.
class Table : public QAbstractTableModel, public tscommon::gui::GUITableView {
  Q_OBJECT

public:
  // What an invalid index answers. Qt's contract allows nothing there but accepting drops, which a
  // table does not.
  static constexpr Qt::ItemFlags INVALID_INDEX_FLAGS = Qt::NoItemFlags;

  // Becomes the item model of `view` and the view of `model`, which refreshes it at once; then
  // the header of `view` becomes the view of `columns` (the model's column set, shown as
  // `column_specs` say, one per column), and the adapter follows the view's selection. The model,
  // its column set and the view must outlive the adapter.
  Table(tscommon::gui::GUITable& model, tscommon::gui::Columns& columns,
        const std::vector<Column>& column_specs, QTableView& view, QObject* parent = nullptr);
  ~Table() override;

  tscommon::gui::GUITable& model() const { return *model_; }
  QTableView& view() const { return *view_; }
  // The header adapter.
  Columns& columns() const { return *columns_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // Sorts the model by the column of that section.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // Hands pending edits to the model.
  bool submit() override;
  // Cancels the model's edits.
  void revert() override;

  // Resets the Qt model, then shows the model's selection.
  void refresh() override;
  // Shows the model's selection: its rows selected whole, the first of them current and in view.
  void update_selection();
  // Scrolls the first selected row into view.
  void show_selected_row() override;
  // Opens an editor on the first editable cell on screen of the selected row.
  void start_editing() override;
  // Hands what the open editor holds to the model and closes it; the view takes the focus.
  void stop_editing() override;

protected:
  // By default the row's text for the display and edit roles and the column's alignment.
  virtual QVariant _getData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                            int role) const;
  // By default enabled and selectable, and editable where the row allows it.
  virtual Qt::ItemFlags _getFlags(tscommon::gui::Row& row,
                                  const tscommon::gui::Column& column) const;
  // By default an edit sets the row's value for the column; answers whether the row took it.
  virtual bool _setData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                        const QVariant& value, int role);

private:
  void viewSelectionChanged();
  bool has_cell(const QModelIndex& index) const;
  Qt::Alignment alignment(int section) const;

  tscommon::gui::GUITable* model_;
  tscommon::gui::Columns* column_model_;
  QTableView* view_;
  std::unique_ptr<Columns> columns_;
};

} // namespace qtlib
