/*
 * Keeps the latest percentage and description and redraws them over the same terminal line with
 * carriage returns, limiting how often it draws.
 */
#include "cli/progress_line.h"

#include <algorithm>

namespace cli {
namespace {

constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);
constexpr int BAR_WIDTH = 30;
constexpr std::size_t DESC_WIDTH = 45;

} // namespace

void ProgressLine::update(int percentage, std::string_view desc) {
  if (!enabled_)
    return;
  percentage_ = percentage;
  if (!desc.empty())
    desc_ = desc;
  auto now = std::chrono::steady_clock::now();
  // Values are stored before this check, so a skipped update is not lost to the next draw. The
  // first draw is never delayed.
  if (drawn_ && now - last_draw_ < REDRAW_INTERVAL)
    return;
  last_draw_ = now;
  draw();
}

void ProgressLine::draw() {
  int shown = std::clamp(percentage_, 0, 100);
  // Rounds down: 99% fills 29 of 30 cells, so only 100% looks full.
  int filled = shown * BAR_WIDTH / 100;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(BAR_WIDTH - filled), '.');
  std::string desc = desc_.substr(0, DESC_WIDTH);
  std::fprintf(stream_, "\r[%s] %3d%% %-*s", bar.c_str(), shown, static_cast<int>(DESC_WIDTH),
               desc.c_str());
  std::fflush(stream_);
  drawn_ = true;
}

void ProgressLine::clear() {
  if (!drawn_)
    return;
  // The 8 covers two brackets, two spaces and the four-character percentage.
  std::fprintf(stream_, "\r%*s\r", BAR_WIDTH + 8 + static_cast<int>(DESC_WIDTH), "");
  std::fflush(stream_);
  drawn_ = false;
}

} // namespace cli
