#pragma once

#include <memory>

#include "qt/details_dialog.h"

class QFrame;
class QSplitter;

namespace fkqt::pe {

class ScrollAreaController;
class ScrollAreaImageViewer;
class ViewerToolBar;

// The details dialog of the Picture mode: above the table, the selected picture and the
// reference of its group side by side, with the toolbar between them.
class DetailsDialog : public fkqt::DetailsDialog {
  Q_OBJECT

public:
  DetailsDialog(QMainWindow& parent, ResultsHost& app);
  ~DetailsDialog() override;

  ScrollAreaImageViewer* selectedImage() const { return selected_image_; }
  ScrollAreaImageViewer* referenceImage() const { return reference_image_; }
  ViewerToolBar* toolBar() const { return toolbar_; }
  ScrollAreaController* controller() const { return controller_.get(); }

  // The table read again and, while the dialog is visible, the viewers updated.
  void refresh() override;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void setupUi();
  // The first selected file beside its group's reference, or nothing.
  void updateViewers();
  void resized();
  // The selected viewer is never wider than the reference viewer.
  void evenOutViewers();
  // "Reference" first while the pictures are swapped.
  void orderColumns();

  ResultsHost* app_;
  QSplitter* splitter_ = nullptr;
  QFrame* top_panel_ = nullptr;
  ScrollAreaImageViewer* selected_image_ = nullptr;
  ScrollAreaImageViewer* reference_image_ = nullptr;
  ViewerToolBar* toolbar_ = nullptr;
  std::unique_ptr<ScrollAreaController> controller_;
  bool sized_ = false;
};

} // namespace fkqt::pe
