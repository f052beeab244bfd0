/*
 * Keeps preferences in a QSettings store and rebuilds typed values from what it hands back. load()
 * resets the fields before _load_values() reads them, and save() runs _save_values() before
 * syncing to disk. Numbers, Booleans, rectangles and geometry pass through get_value(), which
 * undoes the text encoding, and are then checked for type and range. Texts, text lists and colors
 * are read from the store directly, so that this conversion cannot alter them.
 */
#include "qtlib/preferences.h"

#include <limits>

#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include "qtlib/text_conversion.h"
#include "qtlib/trans.h"
#include "tscommon/log.h"

namespace qtlib {
namespace {

// Both locations depend on the application's organization and name, so these must be set before a
// Preferences object is created. On Windows, an empty folder list falls through to Qt's default
// store, so the result is not null.
std::unique_ptr<QSettings> open_store() {
#ifdef Q_OS_WIN
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
  if (!folders.isEmpty())
    return std::make_unique<QSettings>(
        QDir(folders.first()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
#endif
  return std::make_unique<QSettings>();
}

// The text "42" becomes the number 42 and "true" a Boolean, while "1.5", "True" and digits too
// large for 64 bits stay texts. A text such as "007" becomes 7, which is why readers of real texts
// must not come through here.
QVariant convert_read(const QVariant& value) {
  switch (value.typeId()) {
  case QMetaType::QString: {
    const QString text = value.toString();
    if (text == QLatin1String("true"))
      return true;
    if (text == QLatin1String("false"))
      return false;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (ok)
      return number;
    return text;
  }
  // Both list types come out as a QVariantList, the one type int_list() accepts.
  case QMetaType::QStringList:
  case QMetaType::QVariantList: {
    QVariantList out;
    for (const QVariant& item : value.toList())
      out.push_back(convert_read(item));
    return out;
  }
  default:
    return value;
  }
}

// Checked in addition to toLongLong(), which also succeeds for a Boolean or for a fraction such as
// 2.5.
bool is_whole_number(const QVariant& value) {
  switch (value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return true;
  default:
    return false;
  }
}

// The whole numbers of a stored list of exactly `count` of them, each fitting an int.
std::optional<std::vector<int>> int_list(const QVariant& value, qsizetype count) {
  if (value.typeId() != QMetaType::QVariantList)
    return std::nullopt;
  const QVariantList items = value.toList();
  if (items.size() != count)
    return std::nullopt;
  std::vector<int> out;
  for (const QVariant& item : items) {
    bool ok = false;
    const qlonglong number = item.toLongLong(&ok);
    // The bounds are compared in 64 bits before the cast, so 3000000000 is refused instead of
    // being wrapped into another int.
    if (!ok || !is_whole_number(item) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
      return std::nullopt;
    out.push_back(static_cast<int>(number));
  }
  return out;
}

// Accepts a single area or none. A combination such as left with right (1 | 2 = 3) is refused,
// since a dock widget sits in one area.
bool is_dock_area(int area) {
  switch (area) {
  case Qt::NoDockWidgetArea:
  case Qt::LeftDockWidgetArea:
  case Qt::RightDockWidgetArea:
  case Qt::TopDockWidgetArea:
  case Qt::BottomDockWidgetArea:
    return true;
  default:
    return false;
  }
}

} // namespace

Preferences::Preferences() : store_(open_store()) {}

Preferences::~Preferences() = default;

// The reset comes first so that a field which _load_values() does not set holds its default
// instead of an earlier value.
void Preferences::load() {
  reset();
  _load_values();
}

void Preferences::save() {
  _save_values();
  // setValue() may leave changes in memory; sync() writes them out and updates the status tested
  // next.
  store_->sync();
  if (store_->status() == QSettings::AccessError)
    tscommon::log::warning("Could not write the preferences to \"%s\"",
                           from_qstring(store_->fileName()).c_str());
}

QVariant Preferences::get_value(const QString& name, const QVariant& default_value) const {
  const QVariant value = store_->value(name);
  if (!value.isValid())
    return default_value;
  return convert_read(value);
}

void Preferences::set_value(const QString& name, const QVariant& value) {
  store_->setValue(name, value);
}

std::optional<QRect> Preferences::get_rect(const QString& name,
                                           const std::optional<QRect>& default_value) const {
  const auto numbers = int_list(get_value(name), 4);
  if (!numbers || (*numbers)[2] < 0 || (*numbers)[3] < 0)
    return default_value;
  return QRect((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

void Preferences::set_rect(const QString& name, const std::optional<QRect>& rect) {
  if (!rect)
    return;
  set_value(name, QVariantList{rect->x(), rect->y(), rect->width(), rect->height()});
}

// A floating dock widget at 10, 20 sized 300 by 200 is stored as {0, 0, 0, 10, 20, 300, 200}. The
// area stays at none unless the widget is docked and its parent is a QMainWindow.
void Preferences::saveGeometry(const QString& name, QWidget& widget) {
  int docked = 0;
  int area = Qt::NoDockWidgetArea;
  if (auto* dock = qobject_cast<QDockWidget*>(&widget); dock && !dock->isFloating()) {
    docked = 1;
    if (const auto* window = qobject_cast<const QMainWindow*>(dock->parentWidget()))
      area = window->dockWidgetArea(dock);
  }
  const QRect rect = widget.geometry();
  set_value(name, QVariantList{widget.isMaximized() ? 1 : 0, docked, area, rect.x(), rect.y(),
                               rect.width(), rect.height()});
}

DockPlacement Preferences::restoreGeometry(const QString& name, QWidget& widget) const {
  const auto numbers = int_list(get_value(name), 7);
  if (!numbers)
    return {};
  const auto& n = *numbers;
  // All the numbers are checked before the widget is touched, so a bad list cannot be applied in
  // part.
  const bool flags_valid = (n[0] == 0 || n[0] == 1) && (n[1] == 0 || n[1] == 1);
  if (!flags_valid || !is_dock_area(n[2]) || n[5] < 0 || n[6] < 0)
    return {};
  // saveGeometry() took the rectangle from the widget while it was maximized, so it is not applied
  // as the normal size. The OR keeps the other window state flags.
  if (n[0] != 0) {
    widget.setWindowState(widget.windowState() | Qt::WindowMaximized);
    return {};
  }
  widget.setGeometry(n[3], n[4], n[5], n[6]);
  if (!qobject_cast<QDockWidget*>(&widget))
    return {};
  // The docking itself is left to the caller: this only reports the stored state, after the
  // rectangle has been applied.
  return {n[1] != 0, static_cast<Qt::DockWidgetArea>(n[2])};
}

// A stored text "true" arrives here as a Boolean, but the number 1 does not count as one and gives
// the default.
bool Preferences::get_bool(const QString& name, bool default_value) const {
  const QVariant value = get_value(name);
  return value.typeId() == QMetaType::Bool ? value.toBool() : default_value;
}

// Both bounds are inclusive, and a value outside them is replaced by the default, not clamped:
// with 1 to 10 and default 5, a stored 50 gives 5.
int Preferences::get_int(const QString& name, int default_value, int min, int max) const {
  const QVariant value = get_value(name);
  bool ok = false;
  const qlonglong number = value.toLongLong(&ok);
  if (!ok || !is_whole_number(value) || number < min || number > max)
    return default_value;
  return static_cast<int>(number);
}

QString Preferences::get_text(const QString& name, const QString& default_value) const {
  // Bypasses get_value(), which would turn a text such as "123" or "false" into another type and
  // so lose it to the default.
  const QVariant value = store_->value(name);
  return value.typeId() == QMetaType::QString ? value.toString() : default_value;
}

QStringList Preferences::get_text_list(const QString& name) const {
  const QVariant value = store_->value(name);
  switch (value.typeId()) {
  case QMetaType::QStringList:
    return value.toStringList();
  case QMetaType::QString:
    return QStringList{value.toString()};
  case QMetaType::QVariantList: {
    QStringList out;
    for (const QVariant& item : value.toList()) {
      // One item that is not a text discards the whole list, so callers do not get a partial one.
      if (item.typeId() != QMetaType::QString)
        return {};
      out.push_back(item.toString());
    }
    return out;
  }
  default:
    return {};
  }
}

QColor Preferences::get_color(const QString& name, const QColor& default_value) const {
  const QVariant value = store_->value(name);
  // No conversion from color names is tried: a stored text such as "red" gives the default, as
  // does a QColor that is invalid.
  if (value.typeId() != QMetaType::QColor)
    return default_value;
  const auto color = value.value<QColor>();
  return color.isValid() ? color : default_value;
}

// Built anew on each call, so the names pass through tr() every time; the codes are not
// translated.
std::vector<std::pair<QString, QString>> get_langnames() {
  return {
      {QStringLiteral("en"), qtlib::tr("English")},
      {QStringLiteral("fr"), qtlib::tr("French")},
      {QStringLiteral("de"), qtlib::tr("German")},
      {QStringLiteral("el"), qtlib::tr("Greek")},
      {QStringLiteral("zh_CN"), qtlib::tr("Chinese (Simplified)")},
      {QStringLiteral("cs"), qtlib::tr("Czech")},
      {QStringLiteral("it"), qtlib::tr("Italian")},
      {QStringLiteral("hy"), qtlib::tr("Armenian")},
      {QStringLiteral("ko"), qtlib::tr("Korean")},
      {QStringLiteral("ru"), qtlib::tr("Russian")},
      {QStringLiteral("uk"), qtlib::tr("Ukrainian")},
      {QStringLiteral("nl"), qtlib::tr("Dutch")},
      {QStringLiteral("pl_PL"), qtlib::tr("Polish")},
      {QStringLiteral("pt_BR"), qtlib::tr("Brazilian")},
      {QStringLiteral("es"), qtlib::tr("Spanish")},
      {QStringLiteral("vi"), qtlib::tr("Vietnamese")},
  };
}

} // namespace qtlib
