/*
 * Filters messages by a process-wide level and hands those that pass to the installed callbacks,
 * or to standard error when there are none. The printf-style functions check the level, build a
 * string and pass it to write, which checks again because it can also be called directly. The
 * threshold is an atomic outside the registry's lock, so a dropped message never waits for a
 * running sink.
 */
#include "tscommon/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace tscommon::log {
namespace {

// Sinks run under the registry's lock, so that they never run on two threads at once and never
// after remove_sink has returned. The lock is recursive because a sink may log or remove itself;
// a write then walks a copy of the list, which a removal during the walk leaves intact.
struct Registry {
  std::recursive_mutex mutex;
  // Shared pointers make the copy in write cheap and keep a sink alive while it runs, even if it
  // removes itself.
  std::vector<std::pair<int, std::shared_ptr<const Sink>>> sinks;
  int next_id = 1;
};

// Built on first use, so logging works even from another file's static initialisation.
Registry& registry() {
  static Registry instance;
  return instance;
}

std::atomic<int> current_threshold{static_cast<int>(Level::warning)};

} // namespace

const char* level_name(Level level) {
  switch (level) {
  case Level::debug:
    return "DEBUG";
  case Level::info:
    return "INFO";
  case Level::warning:
    return "WARNING";
  case Level::error:
    return "ERROR";
  case Level::critical:
    return "CRITICAL";
  }
  // Reached only by a value outside the enumeration, such as a cast from 25.
  return "?";
}

int add_sink(Sink sink) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  int id = r.next_id++;
  r.sinks.emplace_back(id, std::make_shared<const Sink>(std::move(sink)));
  return id;
}

void remove_sink(int id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // An unknown id matches nothing and is no error.
  std::erase_if(r.sinks, [id](const auto& entry) { return entry.first == id; });
}

void set_threshold(Level level) {
  current_threshold.store(static_cast<int>(level));
}
Level threshold() {
  return static_cast<Level>(current_threshold.load());
}
bool enabled(Level level) {
  // A level equal to the threshold passes: at warning (30), 30 and 40 pass and 20 does not.
  return static_cast<int>(level) >= current_threshold.load();
}

void write(Level level, std::string_view message) {
  if (!enabled(level))
    return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.sinks.empty()) {
    // The precision bounds the read, since a string_view need not end in a NUL.
    std::fprintf(stderr, "%s %.*s\n", level_name(level), static_cast<int>(message.size()),
                 message.data());
    return;
  }
  // A sink added during the walk first sees the next message.
  const auto sinks = r.sinks;
  for (const auto& entry : sinks)
    (*entry.second)(level, message);
}

std::string vsprintf(const char* format, va_list args) {
  // Measuring consumes a va_list, so it works on a copy and leaves args for the real formatting.
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed <= 0)
    return {};
  std::string out(static_cast<size_t>(needed), '\0');
  // The extra byte is the terminator, which lands on the string's own: "%d" with 42 needs 2 and
  // passes 3.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

std::string sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vsprintf(format, args);
  va_end(args);
  return out;
}

void vwritef(Level level, const char* format, va_list args) {
  if (!enabled(level))
    return;
  write(level, vsprintf(format, args));
}

#define FENNIKIN_LOG_LEVEL_FUNCTION(name)                                                          \
  void name(const char* format, ...) {                                                             \
    va_list args;                                                                                  \
    va_start(args, format);                                                                        \
    vwritef(Level::name, format, args);                                                            \
    va_end(args);                                                                                  \
  }

FENNIKIN_LOG_LEVEL_FUNCTION(debug)
FENNIKIN_LOG_LEVEL_FUNCTION(info)
FENNIKIN_LOG_LEVEL_FUNCTION(warning)
FENNIKIN_LOG_LEVEL_FUNCTION(error)
FENNIKIN_LOG_LEVEL_FUNCTION(critical)

#undef FENNIKIN_LOG_LEVEL_FUNCTION

} // namespace tscommon::log
