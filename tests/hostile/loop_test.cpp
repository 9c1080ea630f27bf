// The selection loop pass by pass: what each key does to the box and the
// read-out, when the loop ends and how long a pass lasts; and with a box
// driven far beyond the screen: between passes the screen stays the
// background frame with the read-out and the XOR box on it, however many
// digits the read-out's numbers grow.
#include "tests/hostile/app_state.h"
#include "platform/pc_keys.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace hostile {
namespace {

constexpr pc::PcKey kEsc = pc::KeyNamed("ESC");
constexpr pc::PcKey kCtrl = pc::KeyNamed("LCTRL");
constexpr pc::PcKey kShift = pc::KeyNamed("LSHIFT");
constexpr pc::PcKey kLeft = pc::KeyNamed("LEFT");
constexpr pc::PcKey kRight = pc::KeyNamed("RIGHT");
constexpr pc::PcKey kUp = pc::KeyNamed("UP");
constexpr pc::PcKey kDown = pc::KeyNamed("DOWN");
constexpr pc::PcKey kF1 = pc::KeyNamed("F1");
constexpr pc::PcKey kF2 = pc::KeyNamed("F2");
constexpr pc::PcKey kF3 = pc::KeyNamed("F3");

class FarBox : public ::testing::Test {
 protected:
  void SetUp() override { StartApplication(background); }
  void TearDown() override { StopApplication(); }

  // The loop, pass by pass, with the screen and the mouse pointer checked
  // after each.
  void RunLoop() {
    app::StartSelectionLoop();
    while (app::SelectionPass()) {
      ++passes;
      if (!test_support::ScreenAsPromised()) ++brokenPasses;
      if (!pc::detail::MousePointerShown()) ++pointerHidden;
    }
  }

  std::vector<unsigned char> background;
  int passes = 0;
  int brokenPasses = 0;
  int pointerHidden = 0;  // passes after which the box had no pointer to steer it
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
  EXPECT_EQ(pointerHidden, 0);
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

struct KeyEvent {
  std::uint64_t at;
  pc::PcKey key;
  bool down;
};

// The box after a pass, and the read-out's row.
struct AfterPass {
  int x1, y1, x2, y2;
  int y = 180;
  bool operator==(const AfterPass&) const = default;
};

std::string Show(const AfterPass& p) {
  return "(" + std::to_string(p.x1) + "," + std::to_string(p.y1) + ")-(" + std::to_string(p.x2) + "," +
         std::to_string(p.y2) + ") read-out at " + std::to_string(p.y);
}

struct PassCase {
  const char* what;
  AfterPass start;  // the box before the loop starts
  std::vector<KeyEvent> keys;
  // After each pass that did not end the loop; the loop ends on the next one.
  std::vector<AfterPass> passes;
};

// A pass starts every 100 ms: a key that goes down at 50 and up at 150 is
// held for exactly the pass at 100.
TEST_F(FarBox, EachPassMovesSizesAndEndsAsItsKeysSay) {
  constexpr pc::PcKey kRCtrl = pc::KeyNamed("RCTRL");
  constexpr pc::PcKey kCaps = pc::KeyNamed("CAPSLOCK");
  constexpr pc::PcKey kLAlt = pc::KeyNamed("LALT");
  constexpr pc::PcKey kRAlt = pc::KeyNamed("RALT");
  constexpr pc::PcKey kX = pc::KeyNamed("X");
  constexpr pc::PcKey kTab = pc::KeyNamed("TAB");
  const auto tap = [](std::uint64_t at, pc::PcKey key) {
    return std::vector<KeyEvent>{{at, key, true}, {at + 100, key, false}};
  };
  const auto join = [](std::initializer_list<std::vector<KeyEvent>> parts) {
    std::vector<KeyEvent> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const AfterPass first{0, 0, 15, 31};
  const AfterPass middle{50, 50, 65, 81};
  const PassCase cases[] = {
      {"Right for one pass moves the whole box a column", first, join({tap(50, kRight), tap(250, kEsc)}),
       {first, {1, 0, 16, 31}, {1, 0, 16, 31}}},
      {"each arrow moves the box its way", middle,
       join({tap(50, kRight), tap(250, kDown), tap(450, kLeft), tap(650, kUp), tap(850, kEsc)}),
       {middle, {51, 50, 66, 81}, {51, 50, 66, 81}, {51, 51, 66, 82}, {51, 51, 66, 82}, {50, 51, 65, 82},
        {50, 51, 65, 82}, middle, middle}},
      {"the keypad's arrows act alike", middle,
       join({tap(50, pc::KeyNamed("KP6")), tap(250, pc::KeyNamed("KP2")), tap(450, pc::KeyNamed("KP4")),
             tap(650, pc::KeyNamed("KP8")), tap(850, kEsc)}),
       {middle, {51, 50, 66, 81}, {51, 50, 66, 81}, {51, 51, 66, 82}, {51, 51, 66, 82}, {50, 51, 65, 82},
        {50, 51, 65, 82}, middle, middle}},
      {"opposite arrows cancel", middle,
       join({tap(50, kLeft), tap(50, kRight), tap(250, kUp), tap(250, kDown), tap(450, kEsc)}),
       {middle, middle, middle, middle, middle}},
      {"Ctrl and Right widen the box, its left edge kept", first,
       join({{{40, kCtrl, true}}, tap(50, kRight), {{160, kCtrl, false}}, tap(250, kRight), tap(450, kEsc)}),
       {first, {0, 0, 16, 31}, {0, 0, 16, 31}, {1, 0, 17, 31}, {1, 0, 17, 31}}},
      {"right Ctrl and Down make it taller", first,
       join({{{40, kRCtrl, true}}, tap(50, kDown), {{160, kRCtrl, false}}, tap(250, kEsc)}),
       {first, {0, 0, 15, 32}, {0, 0, 15, 32}}},
      {"Ctrl and Left past the first corner turn the box over", {100, 0, 101, 31},
       join({{{40, kCtrl, true}, {50, kLeft, true}, {350, kLeft, false}, {360, kCtrl, false}}, tap(450, kEsc)}),
       {{100, 0, 101, 31}, {100, 0, 100, 31}, {100, 0, 99, 31}, {100, 0, 98, 31}, {100, 0, 98, 31}}},
      {"Caps Lock turned on under a held arrow: one more step of 1, then steps of 5", first,
       join({{{50, kRight, true}, {450, kRight, false}}, tap(150, kCaps), tap(550, kCaps), tap(750, kRight),
             tap(950, kEsc)}),
       {first, {1, 0, 16, 31}, {2, 0, 17, 31}, {7, 0, 22, 31}, {12, 0, 27, 31}, {12, 0, 27, 31},
        {12, 0, 27, 31}, {12, 0, 27, 31}, {13, 0, 28, 31}, {13, 0, 28, 31}}},
      {"the read-out goes to the top when the first corner passes row 100 and back when it comes above",
       {10, 99, 25, 130, 180},
       join({tap(50, kDown), tap(250, kDown), tap(450, kUp), tap(650, kUp), tap(850, kEsc)}),
       {{10, 99, 25, 130, 180}, {10, 100, 25, 131, 180}, {10, 100, 25, 131, 180}, {10, 101, 25, 132, 1},
        {10, 101, 25, 132, 1}, {10, 100, 25, 131, 1}, {10, 100, 25, 131, 1}, {10, 99, 25, 130, 180},
        {10, 99, 25, 130, 180}}},
      // Tab steps the box by its size within the 320 x 200 picture.
      {"Tab to the next tile", first, join({tap(50, kTab), tap(250, kEsc)}),
       {first, {16, 0, 31, 31}, {16, 0, 31, 31}}},
      {"Tab past the row's end to the next row", {304, 32, 319, 63}, join({tap(50, kTab), tap(250, kEsc)}),
       {{304, 32, 319, 63}, {0, 64, 15, 95}, {0, 64, 15, 95}}},
      {"Tab with Right in the same pass steps the moved box", first,
       join({tap(50, kRight), tap(50, kTab), tap(250, kEsc)}), {first, {17, 0, 32, 31}, {17, 0, 32, 31}}},
      {"a box taller than what is left below keeps its row", {304, 210, 319, 329},
       join({tap(50, kTab), tap(250, kEsc)}), {{304, 210, 319, 329}, {0, 210, 15, 329}, {0, 210, 15, 329}}},
      {"Shift+Tab back to the row's first tile", {16, 64, 31, 95},
       join({{{50, kShift, true}, {50, kTab, true}, {55, kTab, false}, {60, kShift, false}}, tap(250, kEsc)}),
       {{16, 64, 31, 95}, {0, 64, 15, 95}, {0, 64, 15, 95}}},
      {"Shift+Tab back past the row's start", {0, 64, 15, 95},
       join({{{50, kShift, true}, {50, kTab, true}, {55, kTab, false}, {60, kShift, false}}, tap(250, kEsc)}),
       {{0, 64, 15, 95}, {304, 32, 319, 63}, {304, 32, 319, 63}}},
      {"Esc ends the loop at once, an arrow and F2 held with it", first,
       {{50, kRight, true}, {50, kF2, true}, {50, kEsc, true}, {300, kEsc, false}, {300, kF2, false},
        {300, kRight, false}},
       {first}},
      {"Alt alone and X alone go on; Alt with X ends", first,
       join({tap(50, kLAlt), tap(250, kX), {{450, kRAlt, true}, {450, kX, true}, {550, kX, false},
                                             {550, kRAlt, false}}}),
       {first, first, first, first, first}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartApplication(background);
    app::x1 = app::ox1 = c.start.x1;
    app::y1 = app::oy1 = c.start.y1;
    app::x2 = app::ox2 = c.start.x2;
    app::y2 = app::oy2 = c.start.y2;
    app::dx = c.start.x2 - c.start.x1;
    app::dy = c.start.y2 - c.start.y1;
    app::y = app::oy = c.start.y;
    for (const KeyEvent& e : c.keys) pc::testing::ScheduleKey(e.at, e.key, e.down);
    app::StartSelectionLoop();
    std::vector<AfterPass> seen;
    std::vector<unsigned char> shown(pc::vram, pc::vram + pc::kFrameBytes);
    while (seen.size() < 100 && app::SelectionPass()) {
      seen.push_back({app::x1, app::y1, app::x2, app::y2, app::y});
      EXPECT_TRUE(test_support::ScreenAsPromised()) << "after pass " << seen.size();
      shown.assign(pc::vram, pc::vram + pc::kFrameBytes);
    }
    ASSERT_EQ(seen.size(), c.passes.size()) << "the pass that ended the loop";
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i], c.passes[i]) << "pass " << i << ": " << Show(seen[i]) << ", not " << Show(c.passes[i]);
    }
    EXPECT_TRUE(pc::testing::Tones().empty()) << "no command ran";
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), pc::vram)) << "the last pass's box and read-out stay";
  }
}

// A double click in the picture: the second press, within the same pass as
// the first one's release, starts the box again where it went down, and the
// box follows the pointer from there until the button is let go.
TEST_F(FarBox, APressAgainWithinAPassStartsTheBoxAgain) {
  const auto at = [](std::uint64_t ms, std::function<void()> act) { pc::testing::ScheduleAction(ms, std::move(act)); };
  const auto move = [](int x, int y) { return [x, y] { pc::detail::PostMouseMove(x, y); }; };
  const auto button = [](bool down) { return [down] { pc::detail::PostMouseButton(pc::kMouseLeft, down); }; };
  at(50, move(40, 30));
  at(50, button(true));
  at(105, move(100, 80));
  at(105, button(false));
  at(105, move(120, 90));
  at(105, button(true));
  at(115, move(150, 120));
  at(125, button(false));
  at(125, move(200, 150));
  pc::testing::ScheduleTap(200, kEsc);
  app::StartSelectionLoop();
  std::vector<AfterPass> seen;
  while (seen.size() < 10 && app::SelectionPass()) seen.push_back({app::x1, app::y1, app::x2, app::y2, app::y});
  // Passes at 0, 100, then every 10 ms while the button is down.
  const std::vector<AfterPass> expected = {
      {0, 0, 15, 31}, {40, 30, 40, 30}, {120, 90, 120, 90}, {120, 90, 150, 120}, {120, 90, 150, 120}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], expected[i]) << "pass " << i << ": " << Show(seen[i]) << ", not " << Show(expected[i]);
  }
}

// Each command, ended either way, leaves the screen as the loop promises:
// the background, a fresh read-out and the box.
TEST_F(FarBox, EveryCommandLeavesTheScreenAsPromised) {
  constexpr pc::PcKey kA = pc::KeyNamed("A");
  constexpr pc::PcKey kEnter = pc::KeyNamed("ENTER");
  constexpr pc::PcKey kSpace = pc::KeyNamed("SPACE");
  test_support::ScratchDir dir;
  test_support::WriteHostFile(dir / "PIC.PCX", test_support::PcxPicture(40, 30));
  test_support::WorkingDir in(dir.path());
  const struct {
    const char* what;
    std::vector<std::pair<std::uint64_t, pc::PcKey>> taps;
  } cases[] = {
      {"save cancelled", {{50, kF2}, {300, kEsc}, {800, kEsc}}},
      {"saved", {{50, kF2}, {300, kA}, {500, kEnter}, {1000, kEsc}}},
      {"chooser cancelled", {{50, kF3}, {400, kEsc}, {900, kEsc}}},
      {"picture loaded", {{50, kF3}, {300, kDown}, {500, kEnter}, {1500, kEsc}}},
      {"help", {{50, kF1}, {1000, kSpace}, {1800, kEsc}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartApplication(background);
    for (const auto& [at, key] : c.taps) pc::testing::ScheduleTap(at, key, 100);
    passes = brokenPasses = pointerHidden = 0;
    RunLoop();
    EXPECT_GE(passes, 3);
    EXPECT_EQ(brokenPasses, 0);
    EXPECT_EQ(pointerHidden, 0) << "the pointer is back after the command";
  }
  EXPECT_TRUE(test_support::fs::exists(dir / "A.PCX"));
}

// Command keys held together start one command, in the order F2, F3, F1:
// the save dialog (its panel over the middle of the screen), the chooser
// (the same beep, the picture still there) or the help screen (its own beep,
// and black where no help picture could be read).
TEST_F(FarBox, CommandKeysHeldTogetherStartOneInTheOrderF2F3F1) {
  enum Shown { kDialog, kChooser, kHelp };
  const struct {
    const char* what;
    std::vector<pc::PcKey> held;
    Shown shown;
    unsigned hz;
  } cases[] = {
      {"F2 and F3", {kF2, kF3}, kDialog, 3000}, {"F2 and F1", {kF2, kF1}, kDialog, 3000},
      {"F3 and F1", {kF3, kF1}, kChooser, 3000}, {"all three", {kF1, kF3, kF2}, kDialog, 3000},
      {"F1", {kF1}, kHelp, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartApplication(background);
    for (const pc::PcKey key : c.held) {
      pc::testing::ScheduleKey(50, key, true);
      pc::testing::ScheduleKey(150, key, false);
    }
    // A point of the save dialog's panel, away from its text.
    constexpr int kAt = 81 * 320 + 31;
    int seen = -1;
    pc::testing::ScheduleAction(300, [&seen] { seen = pc::vram[kAt]; });
    // Esc leaves the command, a second one ends the loop.
    pc::testing::ScheduleTap(600, kEsc);
    pc::testing::ScheduleTap(1500, kEsc);
    RunLoop();
    const int expected[] = {static_cast<std::uint8_t>(app::bar1), background[kAt], 0};
    EXPECT_EQ(seen, expected[c.shown]);
    const auto tones = pc::testing::Tones();
    ASSERT_EQ(tones.size(), 1u) << "one command";
    EXPECT_EQ(tones[0].hz, c.hz);
  }
}

// A pass pauses 100 ms, or 10 ms while Shift or a mouse button is held.
TEST_F(FarBox, APassLasts100MsOr10WithShift) {
  const auto key = [](pc::PcKey shift) {
    return [shift](bool down) { pc::testing::ScheduleKey(down ? 50 : 155, shift, down); };
  };
  const auto button = [](int which) {
    return [which](bool down) {
      pc::testing::ScheduleAction(down ? 50 : 155, [which, down] { pc::detail::PostMouseButton(which, down); });
    };
  };
  const std::function<void(bool)> holds[] = {key(pc::KeyNamed("LSHIFT")), key(pc::KeyNamed("RSHIFT")),
                                             button(pc::kMouseLeft), button(pc::kMouseRight)};
  for (const auto& hold : holds) {
    StartApplication(background);
    hold(true);
    hold(false);
    pc::testing::ScheduleTap(300, kEsc);
    app::StartSelectionLoop();
    std::vector<std::uint64_t> ends;
    while (app::SelectionPass()) ends.push_back(pc::testing::NowMs());
    EXPECT_EQ(ends, (std::vector<std::uint64_t>{100, 110, 120, 130, 140, 150, 160, 260, 360}));
  }
}

// The size read-out at the bottom or the top: its panel, the panel's shadow,
// and the text, the numbers right-aligned in three places or wider.
TEST_F(FarBox, ReadoutShowsTheSizeOnItsPanel) {
  const struct {
    int x1, y1, x2, y2, y;
    const char* text;
  } cases[] = {
      {0, 0, 15, 31, 180, "xSize= 16. ySize= 32. "},
      {0, 0, 319, 199, 1, "xSize=320. ySize=200. "},
      {10, 120, 6, 120, 1, "xSize=  5. ySize=  1. "},
      {100, 0, 98, -2, 180, "xSize=  3. ySize=  3. "},
      {-500, 40, 1499, 9, 180, "xSize=2000. ySize= 32. "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StartApplication(background);
    // A panel colour apart from the shadow's entry 0.
    Scr.SetRGB(40, 0, 0, 50, 1);
    app::SearchColors();
    ASSERT_EQ(app::bar1, 40);
    app::x1 = c.x1;
    app::y1 = c.y1;
    app::x2 = c.x2;
    app::y2 = c.y2;
    app::y = c.y;
    app::PutData();
    EXPECT_STREQ(app::buf, c.text);
    // The expected picture: the background, a shadow of colour 0 two pixels
    // to the right and below a 201 x 11 panel, the text one row into it from
    // column 3.
    std::vector<unsigned char> expected(background);
    const auto fill = [&expected](int left, int top, int right, int bottom, std::uint8_t colour) {
      for (int row = top; row <= bottom; ++row) {
        for (int x = left; x <= right; ++x) expected[static_cast<std::size_t>(row * 320 + x)] = colour;
      }
    };
    fill(2, c.y + 2, 202, c.y + 12, 0);
    fill(0, c.y, 200, c.y + 10, static_cast<std::uint8_t>(app::bar1));
    for (int i = 0; c.text[i] != '\0'; ++i) {
      const unsigned char* glyph = english + static_cast<unsigned char>(c.text[i]) * 16;
      for (int row = 0; row < 16; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          const int x = 3 + 8 * i + bit;
          if ((glyph[row] & (0x80 >> bit)) != 0 && x < 320) {
            expected[static_cast<std::size_t>((c.y + 1 + row) * 320 + x)] = static_cast<std::uint8_t>(app::c1);
          }
        }
      }
    }
    int wrong = 0;
    for (int i = 0; i < pc::kFrameBytes; ++i) {
      if (pc::vram[i] != expected[static_cast<std::size_t>(i)] && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << i % 320 << ", " << i / 320 << ") is " << int{pc::vram[i]} << ", not "
                      << int{expected[static_cast<std::size_t>(i)]};
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace hostile
