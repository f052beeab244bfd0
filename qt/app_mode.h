#pragma once

#include "core/app/app_mode.h"

namespace fkqt {

// The application mode the user picks on the directories page. The numbers are the radio box's
// indexes there and must keep their values.
enum class AppMode { Standard = 0, Music = 1, Picture = 2 };

// The page's mode of the engine's.
constexpr AppMode front_end_mode(core::AppMode mode) {
  switch (mode) {
  case core::AppMode::Standard:
    return AppMode::Standard;
  case core::AppMode::Music:
    return AppMode::Music;
  case core::AppMode::Picture:
    return AppMode::Picture;
  }
  return AppMode::Standard;
}

} // namespace fkqt
