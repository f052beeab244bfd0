/*
 * Builds a fixed vertical toolbar of five icon actions, with icons from the desktop theme or from
 * the program's resources. It holds no zoom or swap logic: other code connects to the actions and
 * switches them on and off.
 */
#include "qt/pe/viewer_toolbar.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QStyle>
#include <QToolButton>

#include "qt/ui_text.h"

namespace fkqt::pe {

namespace {

// The theme is looked up by name, and `own` serves as the fallback when the theme lacks that icon.
QIcon icon(bool theme_icons, const char* theme_name, const QString& own) {
  if (!theme_icons)
    return QIcon(own);
  return QIcon::fromTheme(QString::fromLatin1(theme_name), QIcon(own));
}

} // namespace

ViewerToolBar::ViewerToolBar(bool theme_icons, QWidget* parent) : QToolBar(parent) {
  setOrientation(Qt::Vertical);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setMovable(false);
  setFloatable(false);

  // Unlike the other four, the swap action falls back to the style's reload icon, not to a
  // resource, when the theme has none.
  const QIcon reload = style()->standardIcon(QStyle::SP_BrowserReload);
  const QIcon swap_icon = theme_icons ? QIcon::fromTheme(QStringLiteral("view-refresh"), reload)
                                      : QIcon(QStringLiteral(":/exchange"));
  swap_ = addAction(swap_icon, QStringLiteral("Swap images"));
  swap_->setToolTip(QStringLiteral("Swap images"));

  zoom_in_ =
      addAction(icon(theme_icons, "zoom-in", QStringLiteral(":/zoom_in")), trui("Increase zoom"));
  zoom_in_->setShortcut(QKeySequence::ZoomIn);
  zoom_out_ =
      addAction(icon(theme_icons, "zoom-out", QStringLiteral(":/zoom_out")), trui("Decrease zoom"));
  zoom_out_->setShortcut(QKeySequence::ZoomOut);
  normal_size_ = addAction(icon(theme_icons, "zoom-original", QStringLiteral(":/zoom_original")),
                           trui("Normal size"));
  normal_size_->setShortcut(QKeySequence(trui("Ctrl+/")));
  best_fit_ = addAction(icon(theme_icons, "zoom-best-fit", QStringLiteral(":/zoom_best_fit")),
                        trui("Best fit"));
  best_fit_->setShortcut(QKeySequence(trui("Ctrl+*")));

  // Must follow the last addAction, as must the size hint below: later actions would start enabled
  // and not be counted.
  for (QAction* action : actions())
    action->setEnabled(false);
  // Every button shows: none goes into an overflow menu when the dialog is short.
  setMinimumSize(sizeHint());
}

// Null if the toolbar has no tool button for the action.
QToolButton* ViewerToolBar::swapButton() const {
  return qobject_cast<QToolButton*>(widgetForAction(swap_));
}

} // namespace fkqt::pe
