#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;
class QWidget;

namespace qtlib {

// Where restoreGeometry found a dock widget: docked in its main window, and in which area.
struct DockPlacement {
  bool docked = false;
  Qt::DockWidgetArea area = Qt::NoDockWidgetArea;
};

// The generic layer of the per-user preferences: the settings store ("settings.ini" in the
// application data folder on Windows, Qt's native store elsewhere), the conversions that undo the
// store's text encoding, rectangles and window geometry. Derived classes add typed fields through
// the hooks; every typed read falls back to the caller's default, one key at a time, when the
// stored value has the wrong type or lies out of range, so a damaged store never stops start-up.
class Preferences {
public:
  Preferences();
  virtual ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // reset(), then the fields from the store.
  void load();
  // The fields into the store, then the store onto disk; a store that cannot be written is logged
  // as a warning.
  void save();
  // Every field to its default.
  virtual void reset() {}

  // The stored value with "true"/"false" texts as Booleans and whole-number texts as numbers, lists
  // converted item by item; `default_value` when the key is absent or holds nothing.
  QVariant get_value(const QString& name, const QVariant& default_value = {}) const;
  // Written to the store at once.
  void set_value(const QString& name, const QVariant& value);

  // Stored as the list x, y, width, height. A value that is not four whole numbers, or one with a
  // negative size, gives the default.
  std::optional<QRect> get_rect(const QString& name,
                                const std::optional<QRect>& default_value = std::nullopt) const;
  // An absent rectangle writes nothing: the stored one stays.
  void set_rect(const QString& name, const std::optional<QRect>& rect);

  // Seven numbers: maximized, docked, dock area, x, y, width, height.
  void saveGeometry(const QString& name, QWidget& widget);
  // Applies a stored geometry of exactly seven valid numbers: maximizes the widget when the first
  // is set, otherwise gives it the stored rectangle and answers where a dock widget was docked. Any
  // other stored value leaves the widget untouched and answers not docked.
  DockPlacement restoreGeometry(const QString& name, QWidget& widget) const;

  // Typed reads for the fields of derived classes; each gives `default_value` for a value of
  // another type or out of range.
  bool get_bool(const QString& name, bool default_value) const;
  int get_int(const QString& name, int default_value, int min, int max) const;
  // The text exactly as stored: a text that looks like a number or a Boolean stays a text.
  QString get_text(const QString& name, const QString& default_value) const;
  // A list of texts exactly as stored. The INI store writes a one-item list as a plain text, which
  // therefore reads as that one item; any other value gives an empty list.
  QStringList get_text_list(const QString& name) const;
  QColor get_color(const QString& name, const QColor& default_value) const;

protected:
  virtual void _load_values() {}
  virtual void _save_values() {}

private:
  std::unique_ptr<QSettings> store_;
};

// Language codes with their names, translated, in the order the preferences dialog lists them.
std::vector<std::pair<QString, QString>> get_langnames();

} // namespace qtlib
