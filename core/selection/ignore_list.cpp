/*
 * Keeps symmetric pairs of texts in a two-level ordered map, where a key text leads to the set of
 * texts ignored with it. A pair sits in one orientation only, so lookups and removals try both,
 * and count_ is kept in step by hand. Filtering and loading go through Ignore, which alone picks
 * the orientation and drops repeats.
 */
#include "core/selection/ignore_list.h"

#include "core/selection/xml_file.h"

#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

#include "tscommon/atomic_file.h"
#include "tscommon/xml_writer.h"

namespace core {

IgnoreList::const_iterator::const_iterator(Outer outer, Outer outer_end)
    : outer_(outer), outer_end_(outer_end) {
  if (outer_ != outer_end_)
    inner_ = (*outer_)->second.value.order().begin();
}

IgnoreList::const_iterator& IgnoreList::const_iterator::operator++() {
  // No key has an empty set, so the next key always starts on a pair.
  if (++inner_ == (*outer_)->second.value.order().end()) {
    // Past the last key inner_ is left stale; equality allows for that by not comparing it once
    // outer_ is at its end.
    if (++outer_ != outer_end_)
      inner_ = (*outer_)->second.value.order().begin();
  }
  return *this;
}

IgnoreList::const_iterator IgnoreList::begin() const {
  return const_iterator(ignored_.order().begin(), ignored_.order().end());
}

IgnoreList::const_iterator IgnoreList::end() const {
  return const_iterator(ignored_.order().end(), ignored_.order().end());
}

bool IgnoreList::AreIgnored(std::string_view first, std::string_view second) const {
  if (const SecondSet* seconds = ignored_.find(first); seconds && seconds->contains(second))
    return true;
  // With only a:{b} stored, asking for (b, a) finds no key b above, then finds b under a here.
  const SecondSet* firsts = ignored_.find(second);
  return firsts && firsts->contains(first);
}

void IgnoreList::Ignore(std::string_view first, std::string_view second) {
  if (AreIgnored(first, second))
    return;
  // After (a, b), adding (c, a) meets no key c but finds key a, giving a:{b, c}. A new key is made
  // only when neither text is one.
  if (SecondSet* seconds = ignored_.find(first))
    seconds->emplace(second);
  else if (SecondSet* firsts = ignored_.find(second))
    firsts->emplace(first);
  else
    ignored_.emplace(first).emplace(second);
  ++count_;
}

void IgnoreList::remove(std::string_view first, std::string_view second) {
  auto remove_stored = [this](std::string_view key, std::string_view value) {
    SecondSet* values = ignored_.find(key);
    if (!values || !values->erase(value))
      return false;
    // An emptied key must go, since begin() and operator++ dereference the first text of a key
    // unchecked.
    if (values->empty())
      ignored_.erase(key);
    return true;
  };
  if (!remove_stored(first, second) && !remove_stored(second, first))
    throw std::invalid_argument("");
  --count_;
}

void IgnoreList::Clear() {
  ignored_.clear();
  count_ = 0;
}

void IgnoreList::Filter(const std::function<bool(std::string_view, std::string_view)>& keep) {
  IgnoreList kept;
  // The views point into this list; Ignore copies the texts into kept, so they survive the final
  // move.
  for (auto [first, second] : *this) {
    if (keep(first, second))
      kept.Ignore(first, second);
  }
  *this = std::move(kept);
}

void IgnoreList::load_from_xml(const tscommon::Path& infile) {
  pugi::xml_document doc;
  if (!load_xml_file(infile, doc))
    return;
  // pugixml gives an empty value for a missing path attribute, so such elements are skipped.
  for (pugi::xml_node outer : doc.document_element().children("file")) {
    std::string_view first = outer.attribute("path").value();
    if (first.empty())
      continue;
    for (pugi::xml_node inner : outer.children("file")) {
      std::string_view second = inner.attribute("path").value();
      if (!second.empty())
        Ignore(first, second);
    }
  }
}

void IgnoreList::save_to_xml(const tscommon::Path& outfile) const {
  tscommon::XmlWriter writer;
  writer.open("ignore_list");
  for (const FirstMap::Node* key : ignored_.order()) {
    writer.open("file", {{"path", key->first}});
    for (const SecondSet::Node* value : key->second.value.order()) {
      writer.open("file", {{"path", value->first}});
      writer.close();
    }
    writer.close();
  }
  tscommon::write_file_atomically(outfile, writer.finish());
}

} // namespace core
