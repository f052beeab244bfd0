#pragma once

#include <QObject>

#include "core/gui/stats_label.h"

class QLabel;

namespace fkqt {

// The coordinator's statistics line in a status-bar label.
class StatsLabel : public QObject, public core::gui::StatsLabelView {
  Q_OBJECT

public:
  // Binds itself as the view of `model`, which fills the label at once.
  StatsLabel(core::gui::StatsLabel& model, QLabel& label);
  ~StatsLabel() override;

  void refresh() override;

private:
  core::gui::StatsLabel* model_;
  QLabel* label_;
};

} // namespace fkqt
