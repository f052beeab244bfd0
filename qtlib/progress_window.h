#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include "tscommon/gui/progress_window.h"
#include "tscommon/gui/text_field.h"

class QWidget;

namespace qtlib {

// The modal progress dialog that follows a job of a toolkit-neutral progress window: the view of
// the window and of its two text fields (the job's title and its latest description). While the
// dialog is shown, a timer pulses the model every 500 ms; the dialog's cancel button cancels the
// job, and the pulse that sees the job ended closes the dialog.
class ProgressWindow : public QObject,
                       public tscommon::gui::ProgressWindowView,
                       public tscommon::gui::TextFieldView {
  Q_OBJECT

public:
  static constexpr int PULSE_INTERVAL_MS = 500;

  // Binds itself to the model and its text fields. The model must outlive the adapter; the
  // dialog is a child of `parent`.
  ProgressWindow(QWidget* parent, tscommon::gui::ProgressWindow& model);
  ~ProgressWindow() override;

  tscommon::gui::ProgressWindow& model() const { return *model_; }
  // The dialog being shown, or null.
  QProgressDialog* dialog() const { return dialog_; }

  // Shows a new dialog with the model's title and description, and starts pulsing the model.
  void show() override;
  // Stops pulsing and closes the dialog; closing it is no cancellation.
  void close() override;
  // -1, before the job's first percentage, leaves the bar empty.
  void set_progress(int progress) override;
  // Shows the job's title as the window title and its description as the label.
  void refresh() override;

private:
  QWidget* parent_;
  tscommon::gui::ProgressWindow* model_;
  // Both are gone with the dialog, whoever destroys it (the parent widget may).
  QPointer<QProgressDialog> dialog_;
  QPointer<QTimer> timer_;
  QMetaObject::Connection cancel_connection_;
};

} // namespace qtlib
