#pragma once

#include <QTableView>

namespace fkqt {

// The two columns of a details dialog, sharing the width, each row titled by its field.
class DetailsTable : public QTableView {
  Q_OBJECT

public:
  explicit DetailsTable(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
};

} // namespace fkqt
