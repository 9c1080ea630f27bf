// The command line: the options every desktop program takes, and what is
// refused, before the program starts (no start-up beep in the tone log).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/gawi_run.h"

namespace {

TEST(CommandLine, OptionsAndRefusals) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // what the standard output starts with
    std::string err;  // what the standard error starts with
  };
  const std::string usage = "Usage: gawi ";
  const std::string version = "gawi " GAWI_VERSION "\n";
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"-V"}, 0, version, ""},
      {{"--version", "--help"}, 0, version, ""},
      {{"--frobnicate"}, 2, "", "gawi: unrecognized option '--frobnicate'\n" + usage},
      {{"-x"}, 2, "", "gawi: invalid option -- 'x'\n" + usage},
      {{"--help=yes"}, 2, "", "gawi: option '--help' doesn't allow an argument\n" + usage},
      {{"A.PCX", "B.PCX"}, 2, "", "gawi: extra operand 'B.PCX'\n" + usage},
      {{"KITE.PCX"}, 1, "", "gawi: KITE.PCX: No such file or directory\n"},
      {{"--", "-KITE.PCX"}, 1, "", "gawi: -KITE.PCX: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    e2e::Sandbox box;
    const e2e::Run run = box.Gawi("wait 1500\ntap ESC\n", "", c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(run.tones.empty()) << "the program started";
  }
}

// The usage names every option it takes.
TEST(CommandLine, UsageListsTheOptions) {
  e2e::Sandbox box;
  const e2e::Run run = box.Gawi("", "", {"--help"});
  for (const char* option : {"-h, --help", "-V, --version"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

// The options end the program before it needs a window: asked for one
// where none can open, it still prints its version.
TEST(CommandLine, OptionsNeedNoWindow) {
  e2e::Sandbox box;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY GAWI_BACKEND=sdl '" GAWI_EXE
                              "' --version > '" + (box / "out").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::uint8_t> out = e2e::ReadFile(box / "out");
  EXPECT_EQ(std::string(out.begin(), out.end()), "gawi " GAWI_VERSION "\n");
}

}  // namespace
