// The headless machine end to end: the demo program run by key scripts.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DemoRun {
  int status = -1;
  std::string err;
  std::string tones;
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("gawi-headless-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the demo in `work` (below the scratch directory) with `script`.
  DemoRun Demo(const std::string& script, const std::string& work) {
    const fs::path cwd = dir_ / work;
    fs::create_directories(cwd);
    std::ofstream(cwd / "keys.txt") << script;
    const std::string command = "cd '" + cwd.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY GAWI_BACKEND=headless"
                                " GAWI_SCRIPT=keys.txt GAWI_TONE_LOG=tones.txt '" GAWI_DEMO_EXE
                                "' 2> err.txt";
    DemoRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = Slurp(cwd / "err.txt");
    run.tones = Slurp(cwd / "tones.txt");
    return run;
  }

  fs::path dir_;
};

constexpr const char* kTour = R"(# steer the box, beep, cycle the colours, leave
wait 400
tap RIGHT 500
down LSHIFT
tap DOWN 300   # faster with Shift
up LSHIFT
snapshot moved.png
tap SPACE
type c
snapshot cycled.png
tap ESC
)";

TEST_F(HeadlessTest, SameScriptGivesTheSameSnapshotsAndTones) {
  const DemoRun first = Demo(kTour, "one");
  const DemoRun second = Demo(kTour, "two");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(first.tones, "250 50 1000\n1270 10 2000\n1560 30 500\n");
  EXPECT_EQ(second.tones, first.tones);
  for (const char* name : {"moved.png", "cycled.png"}) {
    const std::string a = Slurp(dir_ / "one" / name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, Slurp(dir_ / "two" / name)) << name;
  }
  EXPECT_NE(Slurp(dir_ / "one" / "moved.png"), Slurp(dir_ / "one" / "cycled.png"));
}

TEST_F(HeadlessTest, BadScriptStopsBeforeTheProgramRuns) {
  const DemoRun run = Demo("wait 10\ntap ESCAPE\n", "bad");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("keys.txt:2: unknown key \"ESCAPE\""), std::string::npos) << run.err;
  EXPECT_TRUE(run.tones.empty());
}

// Every mistake in a script stops the run with status 2 and names its line,
// before the program starts (no tone).
TEST_F(HeadlessTest, EveryScriptErrorExitsWithStatus2AndItsLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const std::string twentyWaits = [] {
    std::string script;
    for (int i = 0; i < 20; ++i) script += "wait 999999999999\n";
    return script + "tap ESC\n";
  }();
  const Case cases[] = {
      {"wait\n", "keys.txt:1: wrong number of arguments to \"wait\""},
      {"wait 1 2\n", "keys.txt:1: wrong number of arguments to \"wait\""},
      {"# note\n\ndown\n", "keys.txt:3: wrong number of arguments to \"down\""},
      {"up a b\n", "keys.txt:1: wrong number of arguments to \"up\""},
      {"tap\n", "keys.txt:1: wrong number of arguments to \"tap\""},
      {"tap a 10 20\n", "keys.txt:1: wrong number of arguments to \"tap\""},
      {"snapshot\n", "keys.txt:1: wrong number of arguments to \"snapshot\""},
      {"snapshot a.png b.png\n", "keys.txt:1: wrong number of arguments to \"snapshot\""},
      {"locks caps\n", "keys.txt:1: wrong number of arguments to \"locks\""},
      {"locks caps on off\n", "keys.txt:1: wrong number of arguments to \"locks\""},
      {"locks shift on\n", "keys.txt:1: unknown lock \"shift\""},
      {"locks caps yes\n", "keys.txt:1: a lock is \"on\" or \"off\""},
      {"wait -1\n", "keys.txt:1: not a time in ms: \"-1\""},
      {"wait 1.5\n", "keys.txt:1: not a time in ms: \"1.5\""},
      {"tap a x\n", "keys.txt:1: not a time in ms: \"x\""},
      {"wait 18446744073709551616\n", "keys.txt:1: not a time in ms: \"18446744073709551616\""},
      {"tap a 99999999999999999999999\n", "keys.txt:1: not a time in ms"},
      {twentyWaits.c_str(), "keys.txt:19: "},
      {"type caf\xc3\xa9\n", "keys.txt:1: cannot type"},
      {"push a\n", "keys.txt:1: unknown command \"push\""},
      {"wait 10\ndown ESCAPE\n", "keys.txt:2: unknown key \"ESCAPE\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const DemoRun run = Demo(c.script, "bad" + std::to_string(n++));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.tones.empty());
  }
}

TEST_F(HeadlessTest, BadMouseCommandsStopBeforeTheProgramRuns) {
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"move 10", "wrong number of arguments to \"move\""},
      {"move 10 y", "not a whole number: \"y\""},
      {"move 1.5 2", "not a whole number: \"1.5\""},
      {"press", "wrong number of arguments to \"press\""},
      {"press UP", "unknown mouse button \"UP\" (LEFT, RIGHT or MIDDLE)"},
      {"release left", "unknown mouse button \"left\""},
      {"wheel", "wrong number of arguments to \"wheel\""},
  };
  for (const auto& b : bad) {
    const DemoRun run = Demo(std::string("move -3 400\npress LEFT\nwheel -2\n") + b.line + "\n", "bad");
    EXPECT_EQ(run.status, 2) << b.line;
    EXPECT_NE(run.err.find(std::string("keys.txt:4: ") + b.message), std::string::npos) << run.err;
  }
}

TEST_F(HeadlessTest, RunEndsTenSecondsAfterTheScriptThroughTheExitSequence) {
  const DemoRun run = Demo("wait 500\ntap SPACE\n", "stuck");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("the key script ended"), std::string::npos) << run.err;
  // The tone log is written at shutdown, after the program's destructors.
  EXPECT_EQ(run.tones, "250 50 1000\n500 10 2000\n");
}

}  // namespace
