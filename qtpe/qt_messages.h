#pragma once

namespace qtpe {

// Sends Qt's own messages (its image readers' complaints about damaged files, for instance) to
// the process log at debug level, for programs without a front-end of their own: a picture that
// cannot be read then gives the one warning of the scan, not Qt's lines besides.
void route_qt_messages_to_log();

} // namespace qtpe
