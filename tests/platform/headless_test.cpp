// The headless machine end to end: the demo program run by key scripts.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/support/host_files.h"
#include "tests/support/machine.h"
#include "tests/support/png.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;

struct DemoRun {
  int status = -1;
  std::string err;
  std::string tones;
};

class HeadlessTest : public ::testing::Test {
 protected:
  // Runs the demo in `work` (below the scratch directory) with `script`.
  DemoRun Demo(const std::string& script, const std::string& work) {
    fs::create_directories(dir_ / work);
    test_support::WriteHostText(dir_ / work / "keys.txt", script);
    return Run({"GAWI_BACKEND=headless", "GAWI_SCRIPT=keys.txt", "GAWI_TONE_LOG=tones.txt"}, work);
  }

  // Runs the demo in `work`, without a display, with the settings `env`
  // (NAME=value) and no other GAWI_ ones.
  DemoRun Run(std::vector<std::string> env, const std::string& work) {
    const fs::path cwd = dir_ / work;
    fs::create_directories(cwd);
    env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY="});
    const test_support::Outcome outcome = test_support::Spawn({GAWI_DEMO_EXE}, cwd, env);
    DemoRun run;
    run.status = outcome.status;
    run.err = outcome.err;
    run.tones = test_support::ReadHostText(cwd / "tones.txt");
    return run;
  }

  test_support::ScratchDir dir_;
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
    const std::string a = test_support::ReadHostText(dir_ / "one" / name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, test_support::ReadHostText(dir_ / "two" / name)) << name;
  }
  EXPECT_NE(test_support::ReadHostText(dir_ / "one" / "moved.png"), test_support::ReadHostText(dir_ / "one" / "cycled.png"));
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

// A snapshot or tone log that cannot be written is named on stderr; the run
// goes on and ends as it would have.
TEST_F(HeadlessTest, UnwritableSnapshotAndToneLogAreNamedAndTheRunGoesOn) {
  fs::create_directories(dir_ / "unwritable");
  test_support::WriteHostText(dir_ / "unwritable" / "keys.txt", "snapshot none/a.png\nwait 400\ntap ESC\n");
  const DemoRun run =
      Run({"GAWI_BACKEND=headless", "GAWI_SCRIPT=keys.txt", "GAWI_TONE_LOG=none/tones.txt"}, "unwritable");
  EXPECT_EQ(run.status, 0);
  const fs::path cwd = dir_ / "unwritable";
  EXPECT_EQ(run.err, "gawi: cannot write the snapshot " + (cwd / "none/a.png").string() +
                         "\ngawi: cannot write the tone log " + (cwd / "none/tones.txt").string() + "\n");
}

constexpr std::size_t kScriptLimit = 1 << 20;

// A valid key script of exactly `bytes` bytes: comment lines, then the keys
// that end the demo.
void WriteScriptOfSize(const fs::path& path, std::size_t bytes) {
  const std::string quit = "wait 400\ntap ESC\n";
  std::string text(bytes - quit.size(), '#');
  for (std::size_t at = 63; at < text.size(); at += 64) text[at] = '\n';
  text.back() = '\n';
  std::ofstream(path, std::ios::binary) << text << quit;
}

// A key script is a small regular file; anything else is refused before
// the program runs, with the path and what is wrong with it.
TEST_F(HeadlessTest, ScriptThatIsNoSmallRegularFileIsRefused) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& dir);
    std::string script;  // GAWI_SCRIPT, relative to the work directory
    const char* complaint;
  };
  const std::vector<Case> cases = {
      {"directory", [](const fs::path& d) { fs::create_directory(d / "keys"); }, "keys",
       "the key script is not a regular file"},
      {"link to a directory",
       [](const fs::path& d) {
         fs::create_directory(d / "dir");
         fs::create_symlink("dir", d / "keys");
       },
       "keys", "the key script is not a regular file"},
      {"device", [](const fs::path&) {}, "/dev/null", "the key script is not a regular file"},
      {"pipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "keys").c_str(), 0600), 0); }, "keys",
       "the key script is not a regular file"},
      {"one byte over 1 MiB", [](const fs::path& d) { WriteScriptOfSize(d / "keys", kScriptLimit + 1); },
       "keys", "the key script is larger than 1 MiB"},
      {"missing", [](const fs::path&) {}, "keys", "cannot read the key script: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string work = std::string("refused-") + std::to_string(&c - cases.data());
    fs::create_directories(dir_ / work);
    c.make(dir_ / work);
    const DemoRun run = Run({"GAWI_BACKEND=headless", "GAWI_TONE_LOG=tones.txt", "GAWI_SCRIPT=" + c.script}, work);
    EXPECT_EQ(run.status, 2);
    const std::string named = c.script[0] == '/' ? c.script : (dir_ / work / c.script).string();
    EXPECT_EQ(run.err, "gawi: " + named + ": " + c.complaint + "\n");
    EXPECT_TRUE(run.tones.empty()) << "the program ran";
  }
  // The control: a script of exactly 1 MiB runs.
  fs::create_directories(dir_ / "limit");
  WriteScriptOfSize(dir_ / "limit" / "keys", kScriptLimit);
  ASSERT_EQ(fs::file_size(dir_ / "limit" / "keys"), kScriptLimit);
  const DemoRun run = Run({"GAWI_BACKEND=headless", "GAWI_SCRIPT=keys"}, "limit");
  EXPECT_EQ(run.status, 0) << run.err;
}

// Headless only because there is no display, and without a script: the run
// stops soon, saying what happened and how to get a window, not as a hang.
TEST_F(HeadlessTest, RunWithoutDisplayOrScriptSaysWhyItStopped) {
  const DemoRun run = Run({"GAWI_TONE_LOG=tones.txt"}, "nodisplay");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("gawi: no display found (DISPLAY and WAYLAND_DISPLAY are not set), so gawi "
                         "ran headless with no keys and stopped\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("for a window, start gawi in a desktop session"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("exit status"), std::string::npos) << run.err;
  EXPECT_EQ(run.tones, "250 50 1000\n") << "the program started as usual";
  // Asked for a headless run, the same run stops as a stuck one; empty
  // settings are no settings.
  const DemoRun asked = Run({"GAWI_BACKEND=headless", "GAWI_SCRIPT=", "GAWI_TONE_LOG="}, "asked");
  EXPECT_EQ(asked.status, 3);
  EXPECT_EQ(asked.err, "gawi: headless run without GAWI_SCRIPT stopped after 10 s of virtual time (exit status 3)\n");
  // So does one with a script, headless for want of a display.
  fs::create_directories(dir_ / "scripted");
  test_support::WriteHostText(dir_ / "scripted" / "keys.txt", "wait 100\n");
  const DemoRun scripted = Run({"GAWI_SCRIPT=keys.txt"}, "scripted");
  EXPECT_EQ(scripted.status, 3);
  EXPECT_NE(scripted.err.find("the key script ended"), std::string::npos) << scripted.err;
  EXPECT_EQ(scripted.err.find("no display"), std::string::npos) << scripted.err;
}


// A run's headless machine as its environment sets it up (GAWI_SCRIPT,
// GAWI_TONE_LOG), built in this process so that each command can be seen
// where it lands.
class ScriptedRun : public ::testing::Test {
 protected:
  // Starts the run in the scratch directory, as a program started there;
  // the test then goes on elsewhere.
  // Without a script when `script` is null.
  void Start(const char* script) {
    if (script != nullptr) {
      test_support::WriteHostText(dir_ / "keys.txt", script);
      ::setenv("GAWI_SCRIPT", "keys.txt", 1);
    }
    ::setenv("GAWI_TONE_LOG", "tones.txt", 1);
    {
      test_support::WorkingDir there(dir_.path());
      // As at power-on: the devices first, then the backend reads its script.
      pc::detail::TheMachine().Restart(nullptr);
      pc::detail::TheMachine().backend = pc::detail::MakeHeadlessBackend(pc::detail::HeadlessOptions{});
    }
    ::unsetenv("GAWI_SCRIPT");
    ::unsetenv("GAWI_TONE_LOG");
  }
  // Ends the run as the machine shuts down; its tone log is then written.
  std::string End() {
    pc::testing::Reset();
    return test_support::ReadHostText(dir_ / "tones.txt");
  }
  void TearDown() override { pc::testing::Reset(); }

  test_support::ScratchDir dir_;
};

// `locks` changes its one lock and leaves the others as they are; at time 0
// the states are there before the program runs.
TEST_F(ScriptedRun, LocksChangeOneLockAtTheirTime) {
  // Each lock changes while the other two differ, both ways round.
  Start("locks num on\nlocks caps on\nwait 10\nlocks num off\nlocks scroll on\nwait 10\nlocks caps off\n"
        "wait 10\nlocks num on\nwait 10\nlocks scroll off\n");
  const std::uint16_t expected[] = {0x60, 0x50, 0x10, 0x30, 0x20};  // at 0, 10, 20, 30, 40 ms
  for (const std::uint16_t locks : expected) {
    SCOPED_TRACE(pc::testing::NowMs());
    EXPECT_EQ(pc::bda.shift_state, locks);
    pc::delay(10);
  }
}

// Where the virtual clock stood when the exit sequence ran.
void SayWhenItEnded() {
  std::fprintf(stderr, "ended at %llu ms\n", static_cast<unsigned long long>(pc::testing::NowMs()));
}

// A run ends through its exit sequence, status 3, 10 s after the script's
// end (its running time, not its last event), or after time 0 without one.
TEST_F(ScriptedRun, RunStopsTenSecondsAfterTheScriptsEnd) {
  const struct {
    const char* script;
    const char* message;
    const char* ended;
  } cases[] = {
      {"wait 500\ntap SPACE\n", "gawi: the key script ended 10 s (virtual time) ago and the program still runs;"
       " stopped with exit status 3\n", "ended at 10650 ms\n$"},
      {"tap SPACE 0\nwait 2000\n", "the key script ended", "ended at 12030 ms\n$"},
      {"", "the key script ended", "ended at 10000 ms\n$"},
      {nullptr, "gawi: headless run without GAWI_SCRIPT stopped after 10 s of virtual time (exit status 3)\n",
       "ended at 10000 ms\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ended);
    EXPECT_EXIT(
        {
          Start(c.script);
          std::atexit(SayWhenItEnded);
          for (;;) pc::Idle();
        },
        ::testing::ExitedWithCode(3),
        ::testing::AllOf(::testing::HasSubstr(c.message), ::testing::ContainsRegex(c.ended)));
  }
}

// A run that spins without reaching a service point ends at once, status 4,
// naming the program (the limit shortened here from its 30 s).
TEST_F(ScriptedRun, ASpinningProgramIsStoppedWithStatus4) {
  EXPECT_EXIT(
      {
        Start("wait 100\n");
        pc::testing::SetSpinLimit(200);
        for (volatile bool spin = true; spin;) {}
      },
      ::testing::ExitedWithCode(4),
      "^gawi: virtual time stood still for 200 ms of processor time: the program spins in a loop that never"
      " reaches a service point \\(exit status 4\\)\n$");
}

// A tone still sounding when the machine shuts down is logged up to then;
// the log has a line for each tone, in the order they sounded.
TEST_F(ScriptedRun, ToneLogEndsATheToneThatSoundsAtShutdown) {
  Start("");
  pc::delay(10);
  pc::sound(440);
  pc::delay(25);
  pc::sound(880);
  pc::delay(5);
  pc::nosound();
  pc::delay(100);
  pc::sound(220);
  pc::delay(7);
  EXPECT_EQ(End(), "10 25 440\n35 5 880\n140 7 220\n");
}

// Snapshots and drops name files from where the run started, also after the
// program moved elsewhere; a snapshot is what the screen shows then.
TEST_F(ScriptedRun, SnapshotsAndDropsAreFromTheStartDirectory) {
  test_support::WriteHostText(dir_ / "a.pcx", "");
  Start("wait 5\nsnapshot shot.png\ndrop a.pcx\n");
  pc::BiosSetMode(0x13);
  test_support::SetDac(1, 63, 32, 1);
  pc::vram[0] = 1;
  pc::vram[320 * 200 - 1] = 1;
  pc::delay(4);
  EXPECT_EQ(pc::TakeDroppedFile(), nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "shot.png"));
  pc::vram[1] = 1;
  pc::delay(1);
  const test_support::Image shot = test_support::ReadPng(dir_ / "shot.png");
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  EXPECT_FALSE(shot.alpha);
  EXPECT_EQ(shot.At(0, 0), 0xFF8204u);
  EXPECT_EQ(shot.At(1, 0), 0xFF8204u);
  EXPECT_EQ(shot.At(2, 0), 0x000000u);
  EXPECT_EQ(shot.At(319, 199), 0xFF8204u);
  EXPECT_EQ(shot.rgb, pc::testing::Screenshot().rgb);
  const char* dropped = pc::TakeDroppedFile();
  ASSERT_NE(dropped, nullptr);
  std::string expected = dir_.Dos("a.pcx");
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(std::string(dropped), expected);
}

}  // namespace
