#pragma once

#include <QAbstractTableModel>
#include <QFont>

namespace core::gui {
class DetailsPanel;
}

namespace fkqt {

class Preferences;

// The details panel as two columns, "Selected" and "Reference", one row per field titled with the
// field's label. A field whose two values differ is drawn in the delta colour and in bold, except
// the duplicate count and fields without a value.
class DetailsModel : public QAbstractTableModel {
  Q_OBJECT

public:
  // `font` is the dialog's; the colour is read from `prefs` at each paint.
  DetailsModel(core::gui::DetailsPanel& panel, const Preferences& prefs, const QFont& font,
               QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // A full reset: the panel's rows were made again.
  void refresh();

private:
  core::gui::DetailsPanel* panel_;
  const Preferences* prefs_;
  QFont font_;
};

} // namespace fkqt
