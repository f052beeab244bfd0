#pragma once

#include <memory>
#include <vector>

#include <QStringList>
#include <QStyledItemDelegate>

#include "core/gui/directory_tree.h"
#include "qtlib/tree_model.h"

class QItemSelection;
class QTreeView;

namespace fkqt {

// The folder tree of the directories page: the Qt model over the directory tree, and its view.
// Folders dropped from a file manager join the top level.
class DirectoriesModel : public qtlib::TreeModel, public core::gui::DirectoryTreeView {
  Q_OBJECT

public:
  // Binds itself to the tree and becomes the view's model; both must outlive it.
  DirectoriesModel(core::gui::DirectoryTree& tree, QTreeView& view);
  ~DirectoriesModel() override;

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  void refresh() override { reset(); }
  void refresh_states() override { refreshData(); }

  // The names of the states, in the order of their indexes.
  static QStringList stateNames();

signals:
  // Folders added by a drop, in the order dropped.
  void foldersAdded(const QStringList& paths);

protected:
  std::vector<tscommon::gui::Node*> _getChildren() override;
  std::unique_ptr<qtlib::TreeNode> _createNode(tscommon::gui::Node* ref, int row) override;

private:
  void selectionChanged();
  core::gui::DirectoryNode* directory_node(const QModelIndex& index) const;

  core::gui::DirectoryTree& tree_;
  QTreeView& view_;
};

// Edits a folder's state with a combo box, and draws the state of selected rows as one, so that
// the user sees where to click.
class DirectoriesDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

} // namespace fkqt
