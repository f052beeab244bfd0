#pragma once

// core/gui: the application's GUI models, toolkit-neutral, listening to the coordinator.

#include "core/app/messages.h"
#include "tscommon/gui/gui_object.h"
#include "tscommon/notify.h"

namespace core::gui {

// A listener of the coordinator with a handler per message that does nothing, so that a model
// overrides only the messages it presents. Starts disconnected, like every listener.
class FennikinListener : public tscommon::Listener<AppMessage> {
public:
  explicit FennikinListener(AppBroadcaster& app) : Listener(app) {}

  // The coordinator.
  AppBroadcaster& app() const { return broadcaster(); }

  void dispatch(AppMessage message) final;

protected:
  virtual void results_changed() {}
  virtual void results_changed_but_keep_selection() {}
  virtual void dupes_selected() {}
  virtual void directories_changed() {}
  virtual void marking_changed() {}
  virtual void save_session() {}
};

// The base of the application's GUI models that have a view and listen to the coordinator.
template <class View>
class FennikinGUIObject : public tscommon::gui::GUIObject<View>, public FennikinListener {
public:
  explicit FennikinGUIObject(AppBroadcaster& app, bool multibind = false)
      : tscommon::gui::GUIObject<View>(multibind), FennikinListener(app) {}
};

} // namespace core::gui
