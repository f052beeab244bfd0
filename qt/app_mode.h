#pragma once

namespace fkqt {

// The application mode the user picks on the directories page. The numbers are the radio box's
// indexes there and must keep their values.
enum class AppMode { Standard = 0, Music = 1, Picture = 2 };

} // namespace fkqt
