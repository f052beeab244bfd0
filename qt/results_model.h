#pragma once

#include <string>
#include <vector>

#include <QFont>

#include "core/gui/result_table.h"
#include "qtlib/column.h"
#include "qtlib/table.h"

namespace fkqt {

class Preferences;
class ResultsView;

// A column of the results table with its default width in pixels.
qtlib::Column resultsColumn(std::string name, int width);

// The coordinator's result table in the results view: reference rows in the reference colours
// (bold when the preference says so), a check box on every markable row, delta cells in the delta
// colour, and the file name edited in place. The mode's subclass lists its columns.
class ResultsModel : public qtlib::Table, public core::gui::ResultTableView {
  Q_OBJECT

public:
  ResultsModel(core::gui::ResultTable& table, const Preferences& prefs,
               const std::vector<qtlib::Column>& columns, ResultsView& view,
               QObject* parent = nullptr);

  core::gui::ResultTable& resultTable() const { return *table_; }

  bool power_marker() const { return table_->power_marker(); }
  void set_power_marker(bool value) { table_->set_power_marker(value); }
  bool delta_values() const { return table_->delta_values(); }
  void set_delta_values(bool value) { table_->set_delta_values(value); }

  // Through the result table's own sort, which sorts the results themselves.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  void invalidate_markings() override;
  // Stores the column layout.
  void appWillSavePrefs();

protected:
  QVariant _getData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                    int role) const override;
  Qt::ItemFlags _getFlags(tscommon::gui::Row& row,
                          const tscommon::gui::Column& column) const override;
  bool _setData(tscommon::gui::Row& row, const tscommon::gui::Column& column, const QVariant& value,
                int role) override;

private:
  QVariant markedData(const core::gui::DupeRow& row, int role) const;
  // Tells the user why the rename of the selected file to `newname` was refused.
  void reportRefusedRename(const core::gui::DupeRow& row, const QString& newname) const;

  core::gui::ResultTable* table_;
  const Preferences* prefs_;
  QFont font_;
};

} // namespace fkqt
