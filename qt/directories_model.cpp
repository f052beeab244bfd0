/*
 * Shows the core's directory tree in a Qt tree view and carries the user's edits back. Selection
 * changes and drops go from the view through the model into the tree, and the tree calls refresh
 * or refresh_states on the model as its view. A folder's state travels as an index: the model
 * hands it out for editing, the delegate's combo box shows it, and the chosen index returns
 * through setData to the node.
 */
#include "qt/directories_model.h"

#include "qtlib/text_conversion.h"
#include "tscommon/translation.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace fkqt {

namespace {

const QString URI_LIST = QStringLiteral("text/uri-list");

QString ui(const char* text) {
  return qtlib::to_qstring(tscommon::tr(text, "ui"));
}

} // namespace

DirectoriesModel::DirectoriesModel(core::gui::DirectoryTree& tree, QTreeView& view)
    : qtlib::TreeModel(&view), tree_(tree), view_(view) {
  tree_.set_view(this);
  view_.setModel(this);
  // setModel gives the view a new selection model, so this connection has to follow it.
  connect(view_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DirectoriesModel::selectionChanged);
}

// The tree lives on after the model and must not keep a pointer to it.
DirectoriesModel::~DirectoriesModel() {
  tree_.set_view(nullptr);
}

// The position in this list is also a node's state number, the index into STATE_ORDER and the
// index in the combo box, so the order must match STATE_ORDER.
QStringList DirectoriesModel::stateNames() {
  return {ui("Normal"), ui("Reference"), ui("Excluded")};
}

std::vector<tscommon::gui::Node*> DirectoriesModel::_getChildren() {
  std::vector<tscommon::gui::Node*> nodes;
  for (const auto& child : tree_.children())
    nodes.push_back(child.get());
  return nodes;
}

std::unique_ptr<qtlib::TreeNode> DirectoriesModel::_createNode(tscommon::gui::Node* ref, int row) {
  return std::make_unique<qtlib::RefNode>(*this, nullptr, *ref, row);
}

// Null when the index does not lead to a directory node, which callers have to test for.
core::gui::DirectoryNode* DirectoriesModel::directory_node(const QModelIndex& index) const {
  auto* node = dynamic_cast<qtlib::RefNode*>(node_of(index));
  return node ? dynamic_cast<core::gui::DirectoryNode*>(&node->ref()) : nullptr;
}

int DirectoriesModel::columnCount(const QModelIndex&) const {
  return 2;
}

QVariant DirectoriesModel::data(const QModelIndex& index, int role) const {
  const core::gui::DirectoryNode* node = directory_node(index);
  if (!node)
    return {};
  if (role == Qt::DisplayRole) {
    if (index.column() == 0)
      return qtlib::to_qstring(node->name());
    return stateNames().value(node->state());
  }
  if (role == Qt::EditRole && index.column() == 1)
    return node->state();
  // The column is not tested, so the name is coloured along with the state.
  if (role == Qt::ForegroundRole) {
    switch (core::gui::STATE_ORDER[node->state()]) {
    case core::DirectoryState::Reference:
      return QBrush(Qt::blue);
    case core::DirectoryState::Excluded:
      return QBrush(Qt::red);
    case core::DirectoryState::Normal:
      return {};
    }
  }
  return {};
}

QVariant DirectoriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  if (section == 0)
    return ui("Name");
  if (section == 1)
    return ui("State");
  return {};
}

Qt::ItemFlags DirectoriesModel::flags(const QModelIndex& index) const {
  // The empty area below the rows takes drops; Qt's model contract allows it no other flag.
  if (!index.isValid())
    return Qt::ItemIsDropEnabled;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (index.column() == 1)
    result |= Qt::ItemIsEditable;
  return result;
}

bool DirectoriesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  core::gui::DirectoryNode* node = directory_node(index);
  if (!node || role != Qt::EditRole || index.column() != 1)
    return false;
  bool ok = false;
  const int state = value.toInt(&ok);
  if (!ok)
    return false;
  node->set_state(state);
  return true;
}

QStringList DirectoriesModel::mimeTypes() const {
  return {URI_LIST};
}

Qt::DropActions DirectoriesModel::supportedDropActions() const {
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Splits the text at CRLF, turns each entry into a local path and adds it to the tree. Two
// folders, each ended by CRLF, give three pieces, of which the last is empty and skipped. The drop
// position is ignored. The tree has received the folders before foldersAdded is emitted and the
// view is reset.
bool DirectoriesModel::dropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) {
  if (!data || !data->hasFormat(URI_LIST))
    return false;
  const QString text = QString::fromLatin1(data->data(URI_LIST));
  QStringList paths;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    if (line.trimmed().isEmpty())
      continue;
    // Anything but a local file gives the empty path, which the coordinator reports.
    paths << QUrl::fromEncoded(line.trimmed().toLatin1()).toLocalFile();
  }
  for (const QString& path : paths)
    tree_.add_directory(qtlib::from_qstring(path));
  emit foldersAdded(paths);
  reset();
  return true;
}

void DirectoriesModel::selectionChanged() {
  std::vector<tscommon::gui::Node*> nodes;
  // selectedRows gives one index per row, so a folder is passed once although it has two cells.
  for (const QModelIndex& index : view_.selectionModel()->selectedRows()) {
    if (auto* node = directory_node(index))
      nodes.push_back(node);
  }
  tree_.set_selected_nodes(std::move(nodes));
}

QWidget* DirectoriesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
  auto* editor = new QComboBox(parent);
  editor->addItems(DirectoriesModel::stateNames());
  // Opened once it is placed and shown, so that one click both starts editing and offers the list.
  QTimer::singleShot(0, editor, &QComboBox::showPopup);
  // activated fires on the user's choice, also when the same state is picked again. The commit
  // must come first, as it makes the view call setModelData while the editor still exists. The
  // const_cast is needed because this method is const and the signals are not.
  connect(editor, &QComboBox::activated, this, [this, editor] {
    emit const_cast<DirectoriesDelegate*>(this)->commitData(editor);
    emit const_cast<DirectoriesDelegate*>(this)->closeEditor(editor);
  });
  return editor;
}

void DirectoriesDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
}

void DirectoriesDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
  model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
}

void DirectoriesDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

// Only the look of a combo box is drawn here; a real one exists just while a state is edited. The
// name column and unselected rows keep the default painting.
void DirectoriesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  if (index.column() != 1 || !(option.state & QStyle::State_Selected)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  QStyleOptionComboBox box;
  box.rect = option.rect;
  box.state = option.state | QStyle::State_Enabled;
  box.palette = option.palette;
  style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
  // The painter is shared with the cells drawn next, so the pen change is undone by restore.
  painter->save();
  painter->setPen(option.palette.color(QPalette::Text));
  painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}

} // namespace fkqt
