/*
 * Keeps a row of radio buttons in step with a list of labels and one selected index. New labels
 * and new indexes both end in checkSelected; the toggle it causes, like a user's click, runs
 * buttonToggled, which reads the index back and emits itemSelected. Setting an index in code thus
 * notifies too, unless that button is already checked.
 */
#include "qtlib/radio_box.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpacerItem>

#include "qtlib/layout.h"

namespace qtlib {

RadioBox::RadioBox(QWidget* parent, const QStringList& items, bool spread)
    : QWidget(parent), items_(items), spread_(spread), layout_(new QHBoxLayout(this)) {
  if (!spread_)
    trailing_space_ = horizontalSpacer();
  rebuild();
}

void RadioBox::setItems(const QStringList& items) {
  items_ = items;
  rebuild();
}

void RadioBox::set_selected_index(int index) {
  selected_index_ = index;
  checkSelected();
}

void RadioBox::rebuild() {
  // Taken out so that new buttons land before it; removeItem does not delete it, so it can go
  // back.
  if (trailing_space_)
    layout_->removeItem(trailing_space_);
  while (buttons_.size() > items_.size())
    delete buttons_.takeLast();
  while (buttons_.size() < items_.size()) {
    auto* button = new QRadioButton(this);
    connect(button, &QRadioButton::toggled, this, &RadioBox::buttonToggled);
    layout_->addWidget(button);
    buttons_.push_back(button);
  }
  if (trailing_space_)
    layout_->addItem(trailing_space_);
  if (buttons_.isEmpty())
    return;
  for (qsizetype i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setText(items_[i]);
  checkSelected();
}

void RadioBox::checkSelected() {
  if (buttons_.isEmpty())
    return;
  // With three buttons, 5 becomes 2 and -1 becomes 0.
  selected_index_ = std::clamp(selected_index_, 0, static_cast<int>(buttons_.size()) - 1);
  buttons_[selected_index_]->setChecked(true);
}

void RadioBox::buttonToggled() {
  const auto checked =
      std::find_if(buttons_.begin(), buttons_.end(), [](auto* b) { return b->isChecked(); });
  if (checked == buttons_.end())
    return;
  selected_index_ = static_cast<int>(checked - buttons_.begin());
  emit itemSelected(selected_index_);
}

} // namespace qtlib
