// The command line: the options every desktop program takes, and what is
// refused, before the program starts (no start-up beep in the tone log).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gawi_run.h"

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
      {{"KITE.PCX", "--"}, 1, "", "gawi: KITE.PCX: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    test_support::Sandbox box;
    const test_support::Run run = box.Gawi("wait 1500\ntap ESC\n", "", c.args);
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
  test_support::Sandbox box;
  const test_support::Run run = box.Gawi("", "", {"--help"});
  for (const char* option : {"-h, --help", "-V, --version"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(run.out.find("gawi " GAWI_VERSION "\n"), std::string::npos) << "the version came after the usage";
}

// The options end the program before it needs a window: asked for one
// where none can open, it still prints its version; nor does it read keys
// or write tones for a headless run.
TEST(CommandLine, OptionsNeedNoWindow) {
  const test_support::ScratchDir dir;
  const test_support::Outcome run =
      test_support::Spawn({GAWI_EXE, "--version"}, dir.path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "GAWI_BACKEND=sdl"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "gawi " GAWI_VERSION "\n");
  const test_support::Outcome headless = test_support::Spawn(
      {GAWI_EXE, "--help"}, dir.path(),
      {"GAWI_BACKEND=headless", "GAWI_SCRIPT=no-such-keys.txt", "GAWI_TONE_LOG=tones.txt"});
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_EQ(headless.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "tones.txt"));
}

// Where gawi runs is the environment's choice: GAWI_BACKEND names it, a
// window that cannot open is refused when asked for and else replaced by the
// headless machine, which says why.
TEST(CommandLine, TheEnvironmentChoosesTheWindowOrSaysWhyNot) {
  const std::string hint = " (GAWI_BACKEND=headless runs without a display)\n";
  const struct {
    std::vector<std::string> env;
    int status;
    std::string err_start;
    std::string err_end;
  } cases[] = {
      {{"GAWI_BACKEND=window"}, 2, "gawi: unknown GAWI_BACKEND \"window\" (use headless or sdl)\n", ""},
      {{"GAWI_BACKEND=SDL"}, 2, "gawi: unknown GAWI_BACKEND \"SDL\" (use headless or sdl)\n", ""},
      {{"GAWI_BACKEND=sdl", "DISPLAY=", "WAYLAND_DISPLAY="}, 1,
       "gawi: no window: DISPLAY and WAYLAND_DISPLAY are not set" + hint, ""},
      {{"GAWI_BACKEND=sdl", "DISPLAY=:9731", "WAYLAND_DISPLAY="}, 1,
       "gawi: cannot open a window on DISPLAY=:9731: ", hint},
      {{"GAWI_BACKEND=sdl", "DISPLAY=", "WAYLAND_DISPLAY=gawi-nowhere"}, 1,
       "gawi: cannot open a window on WAYLAND_DISPLAY=gawi-nowhere: ", hint},
      {{"GAWI_BACKEND=sdl", "DISPLAY=:9731", "WAYLAND_DISPLAY=gawi-nowhere"}, 1,
       "gawi: cannot open a window on DISPLAY=:9731: ", hint},
      {{"DISPLAY=:9731", "WAYLAND_DISPLAY="}, 1,
       "gawi: no display could be opened (DISPLAY=:9731, WAYLAND_DISPLAY=), so gawi ran headless",
       ""},
      {{"DISPLAY=", "WAYLAND_DISPLAY=gawi-nowhere"}, 1,
       "gawi: no display could be opened (DISPLAY=, WAYLAND_DISPLAY=gawi-nowhere), so gawi ran "
       "headless",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    const test_support::ScratchDir dir;
    std::vector<std::string> env = c.env;
    env.push_back("GAWI_AUDIO=off");
    env.push_back("XDG_RUNTIME_DIR=" + dir.path().string());  // where a Wayland display would be
    const test_support::Outcome run = test_support::Spawn({GAWI_EXE}, dir.path(), env);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err_start.size()), c.err_start) << run.err;
    if (c.status == 2) {
      EXPECT_EQ(run.err, c.err_start);
    } else if (!c.err_end.empty()) {
      ASSERT_GE(run.err.size(), c.err_start.size() + c.err_end.size()) << run.err;
      EXPECT_EQ(run.err.substr(run.err.size() - c.err_end.size()), c.err_end) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
    }
  }
}

}  // namespace
