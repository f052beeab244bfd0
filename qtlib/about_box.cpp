/*
 * Lays out a dialog of fixed size with the logo on the left and the name, version and OK button on
 * the right. Name and version are read from QCoreApplication during construction, so the program
 * must have set them by then.
 */
#include "qtlib/about_box.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "qtlib/layout.h"
#include "qtlib/trans.h"

namespace qtlib {
namespace {

constexpr int LOGO_SIZE = 150;

} // namespace

// CustomizeWindowHint turns off the default title bar controls, so the title and system menu have
// to be asked for by name.
AboutBox::AboutBox(QWidget* parent, const QString& logo_name)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
#ifdef Q_OS_WIN
                          | Qt::MSWindowsFixedSizeDialogHint
#endif
      ) {
  const QString name = QCoreApplication::applicationName();
  setWindowTitle(fill(qtlib::tr("About {}"), {name}));
  setFixedSize(400, 290);

  auto* logo = new QLabel(this);
  // Drawn from the vector image at the screen's pixel density, so it stays sharp.
  const QIcon icon(QStringLiteral(":/") + logo_name + QStringLiteral("_big"));
  // The size is in device-independent pixels: at a ratio of 2 the pixmap may hold 300 by 300
  // pixels and still takes up 150 by 150.
  logo->setPixmap(icon.pixmap(QSize(LOGO_SIZE, LOGO_SIZE), devicePixelRatioF()));
  logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  auto* name_label = new QLabel(name, this);
  QFont bold = name_label->font();
  bold.setBold(true);
  name_label->setFont(bold);
  auto* version_label =
      new QLabel(fill(qtlib::tr("Version {}"), {QCoreApplication::applicationVersion()}), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* right = new QVBoxLayout;
  right->addWidget(name_label);
  right->addWidget(version_label);
  right->addItem(verticalSpacer());
  right->addWidget(buttons);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(logo);
  // The stretch of 1 gives spare width to the text column, not to the logo.
  layout->addLayout(right, 1);
}

} // namespace qtlib
