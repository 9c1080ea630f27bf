// The shared support itself, where a slip would let other tests pass or fail
// for the wrong reason: what a spawned program gets and gives back, and a
// scratch directory that goes whatever a test did to it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::ScratchDir;
using test_support::Spawn;

TEST(Spawn, GivesStatusAndBothStreamsApartInItsDirectory) {
  const ScratchDir dir;
  const Outcome run = Spawn({"sh", "-c", "printf '%s %s' \"$0\" \"$(pwd)\"; printf oops >&2; exit 3"}, dir.path());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "sh " + dir.path().string()) << "a bare name is looked up on PATH and kept in argv[0]";
  EXPECT_EQ(run.err, "oops");
}

TEST(Spawn, EnvironmentLosesGawiSettingsAndTakesTheGivenOnes) {
  const ScratchDir dir;
  ::setenv("GAWI_LEAK", "inherited", 1);
  ::setenv("SUPPORT_KEPT", "inherited", 1);
  ::setenv("SUPPORT_GONE", "inherited", 1);
  const Outcome run = Spawn({"sh", "-c", "echo \"${GAWI_LEAK-unset} $SUPPORT_KEPT ${SUPPORT_GONE-unset} $SUPPORT_NEW\""},
                            dir.path(), {"SUPPORT_GONE=", "SUPPORT_NEW=given", "GAWI_OWN=x"});
  ::unsetenv("GAWI_LEAK");
  ::unsetenv("SUPPORT_KEPT");
  ::unsetenv("SUPPORT_GONE");
  EXPECT_EQ(run.out, "unset inherited unset given\n");
  EXPECT_EQ(Spawn({"sh", "-c", "echo $GAWI_OWN"}, dir.path(), {"GAWI_OWN=x"}).out, "x\n")
      << "a GAWI_ setting the caller gives is kept";
}

TEST(Spawn, KilledOrMissingProgramsAreToldApart) {
  const ScratchDir dir;
  EXPECT_EQ(Spawn({"sh", "-c", "kill -9 $$"}, dir.path()).status, 128 + 9);
  EXPECT_EQ(Spawn({"no-such-program-anywhere"}, dir.path()).status, -1);
  EXPECT_EQ(test_support::InChild([] { return ::raise(SIGKILL); }), 128 + 9);
  EXPECT_EQ(test_support::InChild([] { return 5; }), 5);
}

// A file two directories down, both without any permission.
void LockAway(const ScratchDir& dir) {
  fs::create_directories(dir / "locked" / "inner");
  test_support::WriteHostText(dir / "locked" / "inner" / "file", "x");
  fs::permissions(dir / "locked" / "inner", fs::perms::none);
  fs::permissions(dir / "locked", fs::perms::none);
}

TEST(ScratchDir, IsFreshOpenToOthersAndGoesWithWhatATestLockedAway) {
  fs::path kept;
  {
    const ScratchDir dir;
    kept = dir.path();
    EXPECT_EQ(dir.path(), fs::canonical(dir.path()));
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(fs::status(dir.path()).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(dir.Dos("A.PCX"), "C:" + (dir.path() / "A.PCX").string());
    LockAway(dir);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"locked"});
  }
  EXPECT_FALSE(fs::exists(kept));
  // As nobody, who cannot pass the locks as root does: the permissions must come back first.
  EXPECT_CHILD_HELD(test_support::InChild([] {
    if (!test_support::DropRoot()) return test_support::kSkipped;
    fs::path path;
    {
      const ScratchDir dir;
      path = dir.path();
      LockAway(dir);
    }
    return fs::exists(path) ? test_support::ChildFailure("the scratch directory stayed") : 0;
  }));
}

// Run only by the test below, in a process of its own: the slip it guards
// against, a test ending the test process with status 0.
TEST(TestMain, DISABLED_EndsTheProcessByMistake) { std::exit(0); }

TEST(TestMain, AnExitBeforeTheLastTestEndedFailsTheRun) {
  const ScratchDir dir;
  const Outcome run = Spawn({fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                             "--gtest_filter=TestMain.DISABLED_EndsTheProcessByMistake"},
                            dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("The test process was ended by exit() before all tests ran "
                         "(in TestMain.DISABLED_EndsTheProcessByMistake)"),
            std::string::npos)
      << run.err;
  // In a child, forked or a death test's, an exit is the point.
  EXPECT_EQ(test_support::InChild([]() -> int { std::exit(5); }), 5);
  EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
