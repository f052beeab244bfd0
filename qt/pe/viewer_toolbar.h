#pragma once

#include <QToolBar>

class QAction;
class QToolButton;

namespace fkqt::pe {

// The buttons between the two viewers, from top to bottom: swap (while held), zoom in, zoom out,
// normal size and best fit. They show icons only and start disabled; a shortcut acts only while
// its button is enabled.
class ViewerToolBar : public QToolBar {
  Q_OBJECT

public:
  // `theme_icons`: the desktop theme's icons where it has them, else our own.
  ViewerToolBar(bool theme_icons, QWidget* parent = nullptr);

  QAction* actionSwap() const { return swap_; }
  QAction* actionZoomIn() const { return zoom_in_; }
  QAction* actionZoomOut() const { return zoom_out_; }
  QAction* actionNormalSize() const { return normal_size_; }
  QAction* actionBestFit() const { return best_fit_; }
  // The swap button: pressed and released, it swaps and swaps back.
  QToolButton* swapButton() const;

private:
  QAction* swap_;
  QAction* zoom_in_;
  QAction* zoom_out_;
  QAction* normal_size_;
  QAction* best_fit_;
};

} // namespace fkqt::pe
