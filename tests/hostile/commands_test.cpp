// The commands' own colours, beeps and fades, called as the loop calls them.
#include "tests/hostile/app_state.h"
#include "han/han.h"
#include "platform/pc_keys.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

namespace hostile {

using namespace test_support;
namespace {

constexpr pc::PcKey kEsc = pc::KeyNamed("ESC");
constexpr pc::PcKey kEnter = pc::KeyNamed("ENTER");
constexpr pc::PcKey kDown = pc::KeyNamed("DOWN");

class Commands : public ::testing::Test {
 protected:
  void SetUp() override { StartApplication(background); }
  void TearDown() override { StopApplication(); }
  std::vector<unsigned char> background;
};

// The save dialog's frame is the entry nearest to (20, 20, 60), not the
// chooser's (20, 20, 64); the dialog opens with a 10 ms beep of 3000 Hz.
TEST_F(Commands, SaveDialogFrameColourAndBeep) {
  Scr.SetRGB(250, 20, 20, 60, 1);
  Scr.SetRGB(251, 20, 20, 63, 1);
  bool checked = false;
  pc::testing::ScheduleAction(500, [&checked] {
    for (const auto& [x, y] : {std::pair{30, 80}, {290, 110}, {160, 80}, {30, 95}}) {
      EXPECT_EQ(pc::vram[y * 320 + x], 250) << x << "," << y;
    }
    checked = true;
  });
  pc::testing::ScheduleTap(600, kEsc);
  app::SaveRegion();
  EXPECT_TRUE(checked);
  const auto tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].hz, 3000u);
  EXPECT_EQ(tones[0].duration_ms, 10u);
}

// The read-out's text starts at column 3, one row into its panel.
TEST_F(Commands, ReadoutTextStartsAtColumnThree) {
  for (const int y : {1, 180}) {
    SCOPED_TRACE(y);
    app::y = y;
    app::PutData();
    // Where the glyphs' first pixels lie in their cells: the column in the
    // first character's, the row in any of them.
    int firstColumn = 8, firstRow = 8;
    for (const char* p = app::buf; *p != '\0'; ++p) {
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          if ((english[static_cast<unsigned char>(*p) * 16 + r] & (0x80 >> c)) == 0) continue;
          if (p == app::buf) firstColumn = std::min(firstColumn, c);
          firstRow = std::min(firstRow, r);
        }
      }
    }
    int left = 320, top = 200;
    for (int row = y; row <= y + 10; ++row) {
      for (int x = 0; x <= 200; ++x) {
        if (pc::vram[row * 320 + x] == static_cast<std::uint8_t>(app::c1)) {
          left = std::min(left, x);
          top = std::min(top, row);
        }
      }
    }
    EXPECT_EQ(left, 3 + firstColumn);
    EXPECT_EQ(top, y + 1 + firstRow);
  }
}

// A save that fails (the name is a directory's) is reported with a 250 ms
// tone of 300 Hz and waits for a new key.
TEST_F(Commands, FailedSaveBeepsAndWaits) {
  constexpr pc::PcKey kX = pc::KeyNamed("X");
  ScratchDir dir;
  fs::create_directory(dir / "X.PCX");
  const fs::path saved = fs::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  pc::testing::ScheduleTap(300, kX, 50);
  pc::testing::ScheduleTap(600, kEnter, 50);
  pc::testing::ScheduleTap(2000, kX, 50);  // the key that ends the report
  app::SaveRegion();
  EXPECT_GE(pc::testing::NowMs(), 2000u);
  const auto tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[1].hz, 300u);
  EXPECT_EQ(tones[1].duration_ms, 250u);
  EXPECT_TRUE(fs::is_directory(dir / "X.PCX"));
  fs::current_path(saved);
}

// A chosen picture: the old one fades out (delay 20: 100 ms), the new one
// fades in (delay 50: 250 ms), and the loop goes on after that.
TEST_F(Commands, LoadFadesOutThenIn) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", PcxPicture(40, 30));
  const fs::path saved = fs::current_path();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  pc::testing::ScheduleTap(300, kDown, 50);
  pc::testing::ScheduleTap(700, kEnter, 50);
  std::vector<std::uint8_t> midFade;
  pc::testing::ScheduleAction(700 + 100 + 125, [&midFade] { midFade = pc::testing::Dac(); });
  app::LoadPicture();
  const std::uint64_t end = pc::testing::NowMs();
  EXPECT_GE(end, 700u + 100 + 250);
  EXPECT_LT(end, 700u + 100 + 250 + 30);
  std::vector<std::uint8_t> shown(palette, palette + 768);
  EXPECT_EQ(pc::testing::Dac(), shown) << "faded in";
  EXPECT_NE(midFade, shown) << "half way through the fade-in";
  EXPECT_NE(midFade, std::vector<std::uint8_t>(768, 0));
  fs::current_path(saved);
}

// Help: a fade-out (delay 20: 100 ms), the help picture fading in (delay 50:
// 250 ms) with a 100 ms beep; after a new key a fade-out (delay 10: 50 ms)
// and the picture fading in again (250 ms).
TEST_F(Commands, HelpFadesAtItsPace) {
  constexpr pc::PcKey kSpace = pc::KeyNamed("SPACE");
  pc::testing::ScheduleTap(1000, kSpace, 50);
  app::HelpScreen();
  const std::uint64_t end = pc::testing::NowMs();
  EXPECT_GE(end, 1000u + 50 + 250);
  EXPECT_LT(end, 1000u + 50 + 250 + 20);
  const auto tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].start_ms, 100u + 250);
  EXPECT_EQ(tones[0].hz, 2000u);
  EXPECT_EQ(tones[0].duration_ms, 100u);
  std::vector<std::uint8_t> shown(palette, palette + 768);
  EXPECT_EQ(pc::testing::Dac(), shown) << "the picture's colours again";
}

}  // namespace
}  // namespace hostile
