/*
 * Checks how a broadcaster delivers messages to listeners that connect and disconnect themselves.
 * Recorders write what they hear into a shared journal and may then run an action, which lets a
 * test change the set of listeners, send another message or destroy a listener in the middle of a
 * delivery. The journal's entries then show who was reached and in which order.
 */
#include "tscommon/notify.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Msg { changed, selected, saved };

const char* name(Msg message) {
  switch (message) {
  case Msg::changed:
    return "changed";
  case Msg::selected:
    return "selected";
  case Msg::saved:
    return "saved";
  }
  // Reached only by a value outside the enumerators; without a default case the compiler can warn
  // when a new one is left out.
  return "?";
}

class Source : public tscommon::Broadcaster<Msg> {};

// Writes "<who>:<message>" into a shared journal and runs an optional action after recording.
class Recorder : public tscommon::Listener<Msg> {
public:
  Recorder(Source& source, std::string who, std::vector<std::string>& journal)
      : Listener(source), who_(std::move(who)), journal_(journal) {}

  void dispatch(Msg message) override {
    journal_.push_back(who_ + ":" + name(message));
    // Runs after the entry is written, so messages sent by the action appear later in the journal.
    // Calling an empty std::function would throw, hence the test.
    if (on_message)
      on_message(message);
  }

  std::function<void(Msg)> on_message;

private:
  std::string who_;
  // Belongs to the test, which declares it before the recorders so that it outlives them.
  std::vector<std::string>& journal_;
};

// Overrides only what it cares about, as the details panel ignores marking changes.
class SelectionOnly : public tscommon::Listener<Msg> {
public:
  using Listener::Listener;
  void dispatch(Msg message) override {
    if (message == Msg::selected)
      ++selections;
  }
  int selections = 0;
};

TEST(NotifyTest, DeliversToConnectedListenersOnly) {
  Source source;
  std::vector<std::string> journal;
  Recorder a(source, "a", journal);
  Recorder b(source, "b", journal);
  SelectionOnly c(source);
  EXPECT_FALSE(a.is_connected());
  a.connect();
  c.connect();
  source.notify(Msg::changed);
  source.notify(Msg::selected);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:changed", "a:selected"}));
  EXPECT_EQ(c.selections, 1);
  EXPECT_FALSE(b.is_connected());
}

TEST(NotifyTest, ConnectingTwiceThenDisconnectingOnceLeavesItDisconnected) {
  Source source;
  std::vector<std::string> journal;
  Recorder a(source, "a", journal);
  a.connect();
  // The second connect adds no second entry: one notify gives one "a:saved", and a single
  // disconnect is enough.
  a.connect();
  source.notify(Msg::saved);
  a.disconnect();
  EXPECT_FALSE(a.is_connected());
  source.notify(Msg::saved);
  // Disconnecting a listener that is not connected is no error.
  a.disconnect();
  // Removing through the source is equally harmless for a listener that is no longer connected.
  source.remove_listener(a);
  EXPECT_EQ(journal, std::vector<std::string>{"a:saved"});
}

TEST(NotifyTest, ListenerDisconnectedByAnEarlierHandlerMissesTheMessage) {
  Source source;
  std::vector<std::string> journal;
  Recorder a(source, "a", journal);
  Recorder b(source, "b", journal);
  // Each disconnects the other, so whichever runs first, the other must not hear the message.
  a.on_message = [&](Msg) { b.disconnect(); };
  b.on_message = [&](Msg) { a.disconnect(); };
  a.connect();
  b.connect();
  source.notify(Msg::changed);
  // The one entry is "a:changed" or "b:changed"; the test leaves open which listener runs first.
  EXPECT_EQ(journal.size(), 1u);
}

TEST(NotifyTest, ListenerConnectedDuringDeliveryHearsOnlyLaterMessages) {
  Source source;
  std::vector<std::string> journal;
  Recorder a(source, "a", journal);
  Recorder late(source, "late", journal);
  // Runs for both messages; on the second, late is already connected and the repeated call changes
  // nothing.
  a.on_message = [&](Msg) { late.connect(); };
  a.connect();
  source.notify(Msg::changed);
  EXPECT_EQ(journal, std::vector<std::string>{"a:changed"});
  source.notify(Msg::selected);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:changed", "a:selected", "late:selected"}));
}

TEST(NotifyTest, NestedDeliveryCompletesBeforeTheOuterOneGoesOn) {
  Source source;
  std::vector<std::string> journal;
  Recorder a(source, "a", journal);
  Recorder b(source, "b", journal);
  // Only "changed" triggers the nested message. Without this condition "selected" would send
  // itself again without end.
  a.on_message = [&](Msg message) {
    if (message == Msg::changed)
      source.notify(Msg::selected);
  };
  a.connect();
  b.connect();
  source.notify(Msg::changed);
  ASSERT_EQ(journal.size(), 4u);
  // Gives the index of an entry in the journal, or the journal's size if it is absent.
  auto position = [&](const std::string& entry) {
    return std::find(journal.begin(), journal.end(), entry) - journal.begin();
  };
  // Both hear the nested message before the outer delivery reaches anyone after a.
  EXPECT_LT(position("a:selected"), position("b:changed"));
  // The journal starts with "a:changed", then holds the two "selected" entries, and ends with
  // "b:changed".
  EXPECT_LT(position("b:selected"), position("b:changed"));
}

TEST(NotifyTest, ListenerDestroyedDuringDeliveryIsNeitherCalledNorTouched) {
  Source source;
  std::vector<std::string> journal;
  auto a = std::make_unique<Recorder>(source, "a", journal);
  auto b = std::make_unique<Recorder>(source, "b", journal);
  // Whichever handler runs first destroys the other listener while that one is still due to hear
  // the same message. On the later message the survivor's reset finds an empty pointer and does
  // nothing.
  a->on_message = [&](Msg) { b.reset(); };
  b->on_message = [&](Msg) { a.reset(); };
  a->connect();
  b->connect();
  source.notify(Msg::changed);
  EXPECT_EQ(journal.size(), 1u);
  // The survivor still hears later messages.
  source.notify(Msg::saved);
  EXPECT_EQ(journal.size(), 2u);
}

} // namespace
