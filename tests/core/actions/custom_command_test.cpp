/*
 * Checks how a command template is split into words and filled with the two paths, and which
 * folder the command is to start in.
 */
#include "core/actions/custom_command.h"

#include <gtest/gtest.h>

namespace {

using core::prepare_custom_command;

TEST(CustomCommand, SplitsQuotedWordsAndSubstitutesInsideWords) {
  struct Case {
    const char* command_template;
    std::vector<std::string> expected;
  };
  // The first path holds a space and the second a "%d". Both must come through whole, so splitting
  // comes before substitution and inserted text is not searched again: "%r" gives "/r/%d x".
  const Case cases[] = {
      {"diff %d %r", {"diff", "/s/a b", "/r/%d x"}},
      {"tool --left=%d --right=\"%r\"", {"tool", "--left=/s/a b", "--right=/r/%d x"}},
      {"cmp %d%d", {"cmp", "/s/a b/s/a b"}},
      {"  spaced   words  ", {"spaced", "words"}},
      {"\"/opt/my tool/bin\" \"\" %r", {"/opt/my tool/bin", "", "/r/%d x"}},
      {"100%% %x", {"100%%", "%x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_template);
    EXPECT_EQ(prepare_custom_command(c.command_template, "/s/a b", "/r/%d x").arguments,
              c.expected);
  }
}

TEST(CustomCommand, AQuotedProgramStartsInItsFolder) {
  EXPECT_EQ(prepare_custom_command("\"/opt/my tool/run\" %d", "/a", "/b").working_folder,
            tscommon::Path("/opt/my tool"));
  // Without quotes no folder is set.
  EXPECT_EQ(prepare_custom_command("/opt/tool/run %d", "/a", "/b").working_folder, std::nullopt);
}

} // namespace
