// The selection loop with a box driven far beyond the screen: between passes
// the screen stays the background frame with the read-out and the XOR box on
// it, however many digits the read-out's numbers grow.
#include "tests/hostile/app_state.h"
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

namespace hostile {
namespace {

constexpr pc::PcKey kEsc = pc::KeyNamed("ESC");
constexpr pc::PcKey kCtrl = pc::KeyNamed("LCTRL");
constexpr pc::PcKey kShift = pc::KeyNamed("LSHIFT");
constexpr pc::PcKey kLeft = pc::KeyNamed("LEFT");
constexpr pc::PcKey kRight = pc::KeyNamed("RIGHT");
constexpr pc::PcKey kUp = pc::KeyNamed("UP");
constexpr pc::PcKey kDown = pc::KeyNamed("DOWN");

class FarBox : public ::testing::Test {
 protected:
  void SetUp() override { StartApplication(background); }
  void TearDown() override { StopApplication(); }

  // The loop, pass by pass, with the screen checked after each.
  void RunLoop() {
    app::StartSelectionLoop();
    while (app::SelectionPass()) {
      ++passes;
      if (!test_support::ScreenAsPromised()) ++brokenPasses;
    }
  }

  std::vector<unsigned char> background;
  int passes = 0;
  int brokenPasses = 0;
};

TEST_F(FarBox, BoxDrivenOffEveryEdgeKeepsTheScreenAsPromised) {
  // Up and to the left off the screen, then resized past its first corner,
  // then with Shift down past the middle (the read-out goes to the top) and
  // off the bottom.
  using pc::testing::ScheduleKey;
  ScheduleKey(50, kLeft, true);
  ScheduleKey(50, kUp, true);
  ScheduleKey(2550, kLeft, false);
  ScheduleKey(2550, kUp, false);
  ScheduleKey(2600, kCtrl, true);
  ScheduleKey(2650, kDown, true);
  ScheduleKey(2650, kRight, true);
  ScheduleKey(5650, kDown, false);
  ScheduleKey(5650, kRight, false);
  ScheduleKey(5650, kCtrl, false);
  ScheduleKey(5700, kShift, true);
  ScheduleKey(5700, kDown, true);
  ScheduleKey(8000, kDown, false);
  ScheduleKey(8000, kShift, false);
  pc::testing::ScheduleTap(8200, kEsc);
  RunLoop();
  EXPECT_GE(passes, 80);
  EXPECT_EQ(brokenPasses, 0);
  EXPECT_EQ(app::y, 1) << "the read-out went to the top";
}

TEST_F(FarBox, ReadoutWiderThanItsPanelIsRedrawnWhole) {
  // Minutes of Ctrl, Shift and Caps Lock with the arrows take the corners
  // this far apart: "xSize=100000. ySize=150000. " is 28 characters, its
  // last ones beyond the panel and its shadow. One column less shortens the
  // text by one character.
  app::x1 = app::ox1 = 1;
  app::x2 = app::ox2 = 100000;
  app::dx = 99999;
  app::y1 = app::oy1 = 1;
  app::y2 = app::oy2 = 150000;
  app::dy = 149999;
  pc::testing::ScheduleKey(50, kCtrl, true);
  pc::testing::ScheduleKey(60, kLeft, true);
  pc::testing::ScheduleKey(350, kLeft, false);
  pc::testing::ScheduleKey(350, kCtrl, false);
  pc::testing::ScheduleTap(600, kEsc);
  RunLoop();
  EXPECT_GE(passes, 5);
  EXPECT_EQ(brokenPasses, 0);
  EXPECT_STREQ(app::buf, "xSize=99997. ySize=150000. ");
}

// At the edge: "xSize=100000. ySize=10000. " has its full stop in the first
// cell past the shadow (columns 203-210); one column less and that cell is a
// blank, so the stop must not stay behind.
TEST_F(FarBox, ReadoutOneCellPastItsShadowIsRedrawnWhole) {
  app::x1 = app::ox1 = 1;
  app::x2 = app::ox2 = 100000;
  app::dx = 99999;
  app::y1 = app::oy1 = 1;
  app::y2 = app::oy2 = 10000;
  app::dy = 9999;
  pc::testing::ScheduleKey(50, kCtrl, true);
  pc::testing::ScheduleTap(60, kLeft, 10);
  pc::testing::ScheduleKey(200, kCtrl, false);
  pc::testing::ScheduleTap(400, kEsc);
  RunLoop();
  EXPECT_GE(passes, 3);
  EXPECT_EQ(brokenPasses, 0);
  EXPECT_STREQ(app::buf, "xSize=99999. ySize=10000. ");
}

}  // namespace
}  // namespace hostile
