#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

// The process-wide log. Messages below the threshold are dropped before formatting; every sink
// receives the others. With no sink installed, warnings and worse go to standard error.
namespace tscommon::log {

enum class Level { debug = 10, info = 20, warning = 30, error = 40, critical = 50 };

const char* level_name(Level level);

using Sink = std::function<void(Level, std::string_view message)>;

// Returns an id for remove_sink. Sinks are called one message at a time, whatever thread logs, and
// never after remove_sink has returned; a sink may log or remove itself.
int add_sink(Sink sink);
void remove_sink(int id);

void set_threshold(Level level);
Level threshold();
bool enabled(Level level);

void write(Level level, std::string_view message);
void vwritef(Level level, const char* format, va_list args);

[[gnu::format(printf, 1, 2)]] void debug(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void info(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void warning(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void error(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void critical(const char* format, ...);

// printf into a std::string; the logger and the progress descriptions both need it.
[[gnu::format(printf, 1, 2)]] std::string sprintf(const char* format, ...);
std::string vsprintf(const char* format, va_list args);

} // namespace tscommon::log
