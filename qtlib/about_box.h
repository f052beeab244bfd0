#pragma once

#include <QDialog>

namespace qtlib {

// The application's logo, name and version, with an OK button that closes the box.
class AboutBox : public QDialog {
  Q_OBJECT

public:
  // `logo_name` names the logo in the resource bundle; the box shows its large form
  // (":/" + logo_name + "_big").
  AboutBox(QWidget* parent, const QString& logo_name);
};

} // namespace qtlib
