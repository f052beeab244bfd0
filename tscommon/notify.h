#pragma once

#include <vector>

namespace tscommon {

namespace detail {

class ListenerBase;

// The untyped half of Broadcaster: the listener set and the snapshot delivery, written once for
// every message type. Messages travel as their enumeration's underlying number.
class BroadcasterBase {
public:
  BroadcasterBase() = default;
  BroadcasterBase(const BroadcasterBase&) = delete;
  BroadcasterBase& operator=(const BroadcasterBase&) = delete;

  bool has_listener(const ListenerBase& listener) const;

protected:
  ~BroadcasterBase() = default;

  void add(ListenerBase& listener);
  void remove(const ListenerBase& listener);
  void deliver(int message);

private:
  bool contains(const ListenerBase* listener) const;

  // Connection order; delivery follows it so that runs are repeatable, though no listener may
  // rely on it.
  std::vector<ListenerBase*> listeners_;
};

class ListenerBase {
public:
  ListenerBase(const ListenerBase&) = delete;
  ListenerBase& operator=(const ListenerBase&) = delete;

protected:
  ListenerBase() = default;
  virtual ~ListenerBase() = default;

private:
  friend class BroadcasterBase;
  virtual void dispatch_number(int message) = 0;
};

} // namespace detail

template <class Message> class Listener;

// Tells its connected listeners that something changed, without knowing them. `Message` is an
// enumeration of bare message names; a message carries no payload.
template <class Message> class Broadcaster : public detail::BroadcasterBase {
public:
  // Adding a listener that is connected already changes nothing.
  void add_listener(Listener<Message>& listener) { add(listener); }
  // Removing one that is not connected is no error.
  void remove_listener(const Listener<Message>& listener) { remove(listener); }
  // Delivers `message` synchronously to every listener connected at the moment of the call. A
  // listener disconnected by an earlier handler of the same delivery is skipped; one connected
  // during the delivery does not receive it. A handler may notify again: that nested delivery
  // completes before this one goes on.
  void notify(Message message) { deliver(static_cast<int>(message)); }

protected:
  ~Broadcaster() = default;
};

// Listens to one broadcaster, fixed at construction; starts disconnected. The broadcaster must
// outlive its listeners, which disconnect themselves when they go.
template <class Message> class Listener : public detail::ListenerBase {
public:
  explicit Listener(Broadcaster<Message>& broadcaster) : broadcaster_(broadcaster) {}
  ~Listener() override { disconnect(); }

  Broadcaster<Message>& broadcaster() const { return broadcaster_; }
  bool is_connected() const { return broadcaster_.has_listener(*this); }
  void connect() { broadcaster_.add_listener(*this); }
  void disconnect() { broadcaster_.remove_listener(*this); }

  // Called for each message delivered while connected. Listeners override it to call the handler
  // the message names; a message without a handler is ignored.
  virtual void dispatch(Message) {}

private:
  void dispatch_number(int message) final { dispatch(static_cast<Message>(message)); }

  Broadcaster<Message>& broadcaster_;
};

} // namespace tscommon
