#pragma once

#include "qtlib/text_conversion.h"

#include <QAbstractItemModelTester>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Runs Qt's model tester on a model while it lives, through every change the model announces,
// and keeps what the tester finds wrong instead of letting it abort the run. One at a time.
class ModelCheck {
public:
  explicit ModelCheck(QAbstractItemModel* model) {
    current() = this;
    previous_handler_ = qInstallMessageHandler(&ModelCheck::record);
    // The tester checks the model at once, so it comes after the handler.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  ~ModelCheck() {
    tester_.reset();
    qInstallMessageHandler(previous_handler_);
    current() = nullptr;
  }
  ModelCheck(const ModelCheck&) = delete;
  ModelCheck& operator=(const ModelCheck&) = delete;

  // Empty while the model keeps Qt's contract.
  const std::vector<std::string>& failures() const { return failures_; }

private:
  static ModelCheck*& current() {
    static ModelCheck* instance = nullptr;
    return instance;
  }

  static void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    ModelCheck* check = current();
    if (check && context.category && qstrcmp(context.category, "qt.modeltest") == 0) {
      if (type != QtDebugMsg)
        check->failures_.push_back(qtlib::from_qstring(message));
      return;
    }
    if (check && check->previous_handler_)
      check->previous_handler_(type, context, message);
  }

  QtMessageHandler previous_handler_ = nullptr;
  std::vector<std::string> failures_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

} // namespace testing_support
