#pragma once

#include <functional>
#include <string>

#include "tscommon/path.h"

namespace testing_support {

// Access rights do not stop root, and the suite runs as root in CI. A test about them hands its
// subject to this function: when the process is root, `tree` is given to the unprivileged user
// (uid and gid 65534, no supplementary groups) and `subject` runs in a child process under that
// identity; otherwise it runs here. What `subject` answers comes back as text for the test to
// check, since assertions in the child would not reach the test. A child that dies or throws
// answers "child failed: ..." so that the test fails with the reason.
std::string run_unprivileged(const tscommon::Path& tree,
                             const std::function<std::string()>& subject);

} // namespace testing_support
