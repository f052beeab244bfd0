#include "qt/stats_label.h"

#include <QLabel>

#include "qtlib/text_conversion.h"

namespace fkqt {

StatsLabel::StatsLabel(core::gui::StatsLabel& model, QLabel& label)
    : QObject(&label), model_(&model), label_(&label) {
  model_->set_view(this);
}

StatsLabel::~StatsLabel() {
  // A later page may have bound its own label since.
  if (&model_->view() == this)
    model_->set_view(nullptr);
}

void StatsLabel::refresh() {
  label_->setText(qtlib::to_qstring(model_->display()));
}

} // namespace fkqt
