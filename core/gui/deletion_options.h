#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/actions/link.h"
#include "tscommon/gui/gui_object.h"

namespace core::gui {

// The deletion options dialog as the model sees it.
class DeletionOptionsView {
public:
  virtual ~DeletionOptionsView() = default;
  virtual void update_msg(const std::string& /*msg*/) {}
  // Modal; before returning, the view writes its controls into the model. True when accepted.
  virtual bool show() { return false; }
  virtual void set_hardlink_option_enabled(bool /*enabled*/) {}
  // The clone choice; `reason` says why it is off when the file system cannot share blocks.
  virtual void set_clone_option_enabled(bool /*enabled*/, const std::string& /*reason*/) {}
};

// How to delete the marked duplicates: to the trash or directly, and whether each one is
// replaced by a symbolic link, a hard link or a clone of its reference. Every show starts with
// everything off.
class DeletionOptions : public tscommon::gui::GUIObject<DeletionOptionsView> {
public:
  // `clone_unsupported`: absent when the duplicates' file system shares blocks, else the reason.
  bool show(std::size_t marked_count, std::optional<std::string> clone_unsupported = std::string());

  static bool supports_links();
  bool supports_clones() const { return !clone_unsupported_; }

  bool link_deleted() const { return link_deleted_; }
  // The view calls this as the user toggles the choice; the link-type choices follow it.
  void set_link_deleted(bool flag);
  LinkType link_type() const { return link_type_; }
  // A clone that the file system cannot make falls back to a symbolic link.
  void set_link_type(LinkType type);
  bool use_hardlinks() const { return link_type_ == LinkType::Hard; }
  void set_use_hardlinks(bool flag) { set_link_type(flag ? LinkType::Hard : LinkType::Symbolic); }
  bool direct() const { return direct_; }
  void set_direct(bool flag) { direct_ = flag; }

  // What the Delete job is to do with the choices made: the link type only when linking.
  std::optional<LinkType> chosen_link() const;

private:
  void update_link_choices();

  bool link_deleted_ = false;
  LinkType link_type_ = LinkType::Symbolic;
  bool direct_ = false;
  std::optional<std::string> clone_unsupported_;
};

} // namespace core::gui
