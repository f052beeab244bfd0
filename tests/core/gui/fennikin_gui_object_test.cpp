/*
 * Checks how a broadcaster's messages reach the handlers of a listening model. Connecting starts
 * delivery and disconnecting ends it; in between, each message calls one handler. Both models here
 * note the calls in `handled`, and StatsModel also refreshes its view, so the view has to be set
 * before the first message arrives.
 */
#include "core/gui/fennikin_gui_object.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using core::AppMessage;

// The broadcaster alone is enough to send messages, so these tests need no coordinator, folders or
// results.
class FakeApp : public core::AppBroadcaster {};

struct View {
  virtual ~View() = default;
  virtual void refresh() {}
};

struct CountingView : View {
  int refreshes = 0;
  void refresh() override { ++refreshes; }
};

// Handles two messages, as the statistics line does, and refreshes its view for each.
class StatsModel : public core::gui::FennikinGUIObject<View> {
public:
  using FennikinGUIObject::FennikinGUIObject;
  std::vector<std::string> handled;

protected:
  void results_changed() override { handle("results_changed"); }
  void marking_changed() override { handle("marking_changed"); }

private:
  void handle(const char* what) {
    handled.emplace_back(what);
    view().refresh();
  }
};

// Records every handler, to see that each message reaches its own.
class Recorder : public core::gui::FennikinListener {
public:
  using FennikinListener::FennikinListener;
  std::vector<std::string> handled;

protected:
  void results_changed() override { handled.emplace_back("results_changed"); }
  void results_changed_but_keep_selection() override {
    handled.emplace_back("results_changed_but_keep_selection");
  }
  void dupes_selected() override { handled.emplace_back("dupes_selected"); }
  void directories_changed() override { handled.emplace_back("directories_changed"); }
  void marking_changed() override { handled.emplace_back("marking_changed"); }
  void save_session() override { handled.emplace_back("save_session"); }
};

// Has to list each message once. The order is free, because the expected names are collected in
// the same loop that sends them.
const AppMessage ALL[] = {
    AppMessage::results_changed, AppMessage::results_changed_but_keep_selection,
    AppMessage::dupes_selected,  AppMessage::directories_changed,
    AppMessage::marking_changed, AppMessage::save_session,
};

TEST(FennikinGUIObject, EachMessageReachesTheHandlerOfItsName) {
  FakeApp app;
  Recorder recorder(app);
  recorder.connect();
  std::vector<std::string> names;
  for (AppMessage message : ALL) {
    app.notify(message);
    names.emplace_back(core::message_name(message));
  }
  // Each handler records its own name as a literal, so a message sent to the wrong handler shows
  // up as a mismatch at its position.
  EXPECT_EQ(recorder.handled, names);
  // Guards the comparison above: the set drops duplicates, so equal sizes mean that no two
  // messages share a name.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(&recorder.app(), &app);
}

TEST(FennikinGUIObject, AModelHandlesOnlyWhatItOverridesAndTalksToItsView) {
  FakeApp app;
  StatsModel model(app);
  CountingView view;
  model.set_view(&view);
  // Disconnected models hear nothing.
  app.notify(AppMessage::results_changed);
  EXPECT_TRUE(model.handled.empty());
  model.connect();
  for (AppMessage message : ALL)
    app.notify(message);
  // Six messages are sent and two are handled: the handlers that StatsModel leaves alone do
  // nothing, and they do not refresh the view either.
  EXPECT_EQ(model.handled, (std::vector<std::string>{"results_changed", "marking_changed"}));
  EXPECT_EQ(view.refreshes, 2);
  model.disconnect();
  app.notify(AppMessage::marking_changed);
  // The count stays at 2 although marking_changed is a message the model handles, so disconnect()
  // is what stopped it.
  EXPECT_EQ(view.refreshes, 2);
}

} // namespace
