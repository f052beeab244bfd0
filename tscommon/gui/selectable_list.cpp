/*
 * Edits a list of texts and finds items by prefix. Each edit alters the items and then ends in
 * changed(), which brings the selection back in range before the derived class hears of it. The
 * search only reads, comparing case-folded copies.
 */
#include "tscommon/gui/selectable_list.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace tscommon::gui {
namespace {

// Unicode case folding, so that "É" and "é" compare equal; a text that is not UTF-8 is folded as
// ASCII.
std::string casefold(std::string_view text) {
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &folded, UTF8PROC_CASEFOLD);
  // utf8proc allocates the result with malloc, so it must go back through free, even if building
  // the string throws.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(folded, &std::free);
  // A negative length is an error code, in which case there is no folded text to read.
  if (length >= 0)
    return std::string(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
  std::string ascii(text);
  for (char& c : ascii)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ascii;
}

} // namespace

void SelectableList::set_item(std::size_t index, std::string item) {
  // at() throws for an index past the end, before anything has changed or been reported.
  items_.at(index) = std::move(item);
  changed();
}

void SelectableList::set_items(std::vector<std::string> items) {
  items_ = std::move(items);
  changed();
}

void SelectableList::replace(std::size_t first, std::size_t last, std::vector<std::string> items) {
  last = std::min(last, items_.size());
  // Clamping against the already clamped last turns a reversed or far range into an empty one:
  // with 3 items, 5 to 9 becomes 3 to 3, and the new items go at the end.
  first = std::min(first, last);
  const auto begin = items_.begin() + static_cast<std::ptrdiff_t>(first);
  items_.erase(begin, items_.begin() + static_cast<std::ptrdiff_t>(last));
  // The position is computed afresh because erase invalidated begin.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(first),
                std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  changed();
}

void SelectableList::append(std::string item) {
  items_.push_back(std::move(item));
  changed();
}

void SelectableList::insert(std::size_t index, std::string item) {
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  changed();
}

void SelectableList::erase(std::size_t first, std::size_t last) {
  last = std::min(last, items_.size());
  first = std::min(first, last);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(first),
               items_.begin() + static_cast<std::ptrdiff_t>(last));
  changed();
}

bool SelectableList::remove(std::string_view item) {
  const auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end())
    return false;
  items_.erase(it);
  changed();
  return true;
}

std::optional<std::size_t> SelectableList::search_by_prefix(std::string_view prefix) const {
  const std::string folded_prefix = casefold(prefix);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Folding can change the length, as "ß" becomes "ss", so both sides are folded before
    // comparing. An empty prefix matches the first item.
    if (casefold(items_[i]).starts_with(folded_prefix))
      return i;
  }
  return std::nullopt;
}

void SelectableList::changed() {
  // Fitted first, so that an _on_change override reading the selection finds no index past the
  // end.
  _fit_selection();
  _on_change();
}

} // namespace tscommon::gui
