// The working directory that the chooser changed is the one the program
// started in again when it ends normally.
#include "tests/hostile/app_state.h"
#include "platform/pc_keys.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace hostile {

using namespace test_support;
namespace {

constexpr pc::PcKey kEsc = pc::KeyNamed("ESC");
constexpr pc::PcKey kEnter = pc::KeyNamed("ENTER");
constexpr pc::PcKey kF3 = pc::KeyNamed("F3");
constexpr pc::PcKey kDown = pc::KeyNamed("DOWN");

void EnterSubdirectoryThenEnd(const fs::path& dir) {
  pc::testing::Reset();
  SetInterrupt();  // the global Key installed it on the machine before Reset
  if (::chdir(dir.c_str()) != 0) std::exit(2);
  using pc::testing::ScheduleTap;
  ScheduleTap(1500, kF3, 150);
  ScheduleTap(1900, kDown, 50);    // from <.. to <SUB
  ScheduleTap(2300, kEnter, 100);  // into SUB
  ScheduleTap(2900, kEsc, 100);    // leaves the chooser
  ScheduleTap(3500, kEsc, 100);    // ends the program
  char name[] = "gawi";
  char* argv[] = {name, nullptr};
  app::Run(1, argv);
  std::exit(fs::current_path() == dir ? 0 : 1);
}

TEST(WorkingDirectory, IsRestoredAtANormalEnd) {
  ScratchDir dir;
  fs::create_directory(dir / "SUB");
  EXPECT_EXIT(EnterSubdirectoryThenEnd(fs::canonical(dir.path())), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hostile
