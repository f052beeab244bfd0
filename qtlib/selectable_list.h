#pragma once

#include <QAbstractListModel>

#include "tscommon/gui/gui_selectable_list.h"

class QComboBox;
class QListView;

namespace qtlib {

// A toolkit-neutral selectable list in a Qt widget: at once the widget's item model and the
// list's view. The selections of the two stay equal in both directions without echo: a change
// that the widget reports while the adapter itself resets it is ignored, and each side compares
// before it passes a selection on. ComboboxModel and ListviewModel bind it to their widget.
class SelectableList : public QAbstractListModel, public tscommon::gui::GUISelectableListView {
  Q_OBJECT

public:
  ~SelectableList() override;

  tscommon::gui::GUISelectableList& model() const { return *model_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The item, for the display and edit roles.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Resets the Qt model, then shows the model's selection.
  void refresh() override;
  void update_selection() override { _updateWidgetSelection(); }

protected:
  // Binding is left to the derived adapter, once its widget is set up: the model refreshes its
  // view at once. The model must outlive the adapter.
  explicit SelectableList(tscommon::gui::GUISelectableList& model, QObject* parent);

  // While the adapter resets the Qt model, the widget's reports are its own doing.
  bool updating() const { return updating_; }
  // Makes the widget's selection the model's.
  virtual void _updateWidgetSelection() = 0;

private:
  tscommon::gui::GUISelectableList* model_;
  bool updating_ = false;
};

// The list of a combo box; the combo box's current item is the model's selected index.
class ComboboxModel : public SelectableList {
  Q_OBJECT

public:
  // Becomes the combo box's model and the list's view. The combo box must outlive the adapter.
  ComboboxModel(tscommon::gui::GUISelectableList& model, QComboBox& view,
                QObject* parent = nullptr);

protected:
  void _updateWidgetSelection() override;

private:
  void currentIndexChanged(int index);

  QComboBox* view_;
};

// The list of a list view; several rows may be selected.
class ListviewModel : public SelectableList {
  Q_OBJECT

public:
  // Becomes the list view's model and the list's view. The list view must outlive the adapter.
  ListviewModel(tscommon::gui::GUISelectableList& model, QListView& view,
                QObject* parent = nullptr);

protected:
  void _updateWidgetSelection() override;

private:
  void selectionChanged();

  QListView* view_;
};

} // namespace qtlib
