#include "qtlib/progress_window.h"

#include "qtlib/text_conversion.h"
#include "qtlib/trans.h"

namespace qtlib {

ProgressWindow::ProgressWindow(QWidget* parent, tscommon::gui::ProgressWindow& model)
    : parent_(parent), model_(&model) {
  model_->set_view(this);
  model_->jobdesc_textfield().set_view(this);
  model_->progressdesc_textfield().set_view(this);
}

ProgressWindow::~ProgressWindow() {
  model_->progressdesc_textfield().set_view(nullptr);
  model_->jobdesc_textfield().set_view(nullptr);
  model_->set_view(nullptr);
  delete dialog_;
}

void ProgressWindow::show() {
  close();
  // A title bar with a title and a system menu only: the dialog goes away with its job.
  dialog_ =
      new QProgressDialog(QString(), qtlib::tr("Cancel"), 0, 100, parent_,
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
  dialog_->setModal(true);
  dialog_->setAutoReset(false);
  dialog_->setAutoClose(false);
  timer_ = new QTimer(dialog_);
  connect(timer_, &QTimer::timeout, this, [this] { model_->pulse(); });
  // The model set its texts before asking for the dialog.
  refresh();
  dialog_->show();
  cancel_connection_ =
      connect(dialog_, &QProgressDialog::canceled, this, [this] { model_->cancel(); });
  timer_->start(PULSE_INTERVAL_MS);
}

void ProgressWindow::close() {
  if (!dialog_)
    return;
  timer_->stop();
  // The dialog reports its closing as a cancellation; the job has already ended.
  disconnect(cancel_connection_);
  dialog_->close();
  // Later, as this may run inside the timer's signal, and the timer is the dialog's child.
  dialog_->deleteLater();
  dialog_ = nullptr;
  timer_ = nullptr;
}

void ProgressWindow::set_progress(int progress) {
  if (dialog_)
    dialog_->setValue(progress);
}

void ProgressWindow::refresh() {
  if (!dialog_)
    return;
  dialog_->setWindowTitle(to_qstring(model_->jobdesc_textfield().text()));
  dialog_->setLabelText(to_qstring(model_->progressdesc_textfield().text()));
}

} // namespace qtlib
