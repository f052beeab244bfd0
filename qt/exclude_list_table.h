#pragma once

#include "qtlib/table.h"

namespace core::gui {
class ExcludeListTable;
}

namespace fkqt {

// The exclusion table in its view: a check box enables each expression that compiles, one that
// does not shows an error icon with the compiler's message; the expression is edited in place and
// shown green while the test highlights it.
class ExcludeListTable : public qtlib::Table {
  Q_OBJECT

public:
  // The model and the view must outlive the adapter.
  ExcludeListTable(core::gui::ExcludeListTable& model, QTableView& view, QObject* parent = nullptr);

protected:
  QVariant _getData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                    int role) const override;
  Qt::ItemFlags _getFlags(tscommon::gui::Row& row,
                          const tscommon::gui::Column& column) const override;
  bool _setData(tscommon::gui::Row& row, const tscommon::gui::Column& column, const QVariant& value,
                int role) override;

private:
  core::gui::ExcludeListTable* model_;
};

} // namespace fkqt
