#include "core/gui/deletion_options.h"

#include <string>

#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core::gui {

bool DeletionOptions::show(std::size_t marked_count, std::optional<std::string> clone_unsupported) {
  clone_unsupported_ = std::move(clone_unsupported);
  link_deleted_ = false;
  link_type_ = LinkType::Symbolic;
  direct_ = false;
  update_link_choices();
  view().update_msg(tscommon::fill_format(tscommon::tr("You are sending {} file(s) to the Trash."),
                                          {std::to_string(marked_count)}));
  return view().show();
}

bool DeletionOptions::supports_links() {
  // Every POSIX file system API offers symbolic links; whether a given one takes them is known
  // only when the link is made, and a failure is reported per file.
  return true;
}

void DeletionOptions::set_link_deleted(bool flag) {
  link_deleted_ = flag;
  update_link_choices();
}

void DeletionOptions::set_link_type(LinkType type) {
  link_type_ = type == LinkType::Clone && !supports_clones() ? LinkType::Symbolic : type;
}

std::optional<LinkType> DeletionOptions::chosen_link() const {
  if (!link_deleted_)
    return std::nullopt;
  return link_type_;
}

void DeletionOptions::update_link_choices() {
  const bool enabled = link_deleted_ && supports_links();
  view().set_hardlink_option_enabled(enabled);
  view().set_clone_option_enabled(enabled && supports_clones(), clone_unsupported_.value_or(""));
}

} // namespace core::gui
