#pragma once

namespace core {
class Fennikin;
}

namespace fkqt {

class Preferences;

// Puts the preferences that the next scan and the actions on results read into the coordinator's
// options: every entry in every mode, so that a mode switch needs no second push. The scan type
// is the one stored for the coordinator's current mode.
void push_preferences_to_options(const Preferences& prefs, core::Fennikin& app);

} // namespace fkqt
