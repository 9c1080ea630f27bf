// Cutting a sheet of tiles: Tab and Shift+Tab step the box by its own size in
// reading order, Up and Down in the save dialog count the name on and back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/e2e/pictures.h"
#include "tests/support/gawi_run.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using namespace test_support;

constexpr const char* kStarted = "wait 1500\n";

// One pass of the loop per tap.
std::string Taps(const std::string& key, int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "tap " + key + " 5\nwait 150\n";
  return script;
}

// Moves the second corner by n pixels with one arrow: steps of 5 with Caps
// Lock, the rest one by one.
std::string Arrow(const std::string& key, int n) {
  std::string script;
  if (n >= 5) script += "tap CAPSLOCK\nwait 200\n" + Taps(key, n / 5) + "tap CAPSLOCK\nwait 200\n";
  return script + Taps(key, n % 5);
}

std::string Resize(const std::string& key, int n) {
  return "down LCTRL\n" + Arrow(key, n) + "up LCTRL\nwait 150\n";
}

constexpr const char* kTab = "tap TAB\nwait 200\n";
constexpr const char* kShiftTab = "down LSHIFT\ntap TAB\nup LSHIFT\nwait 200\n";

std::string SaveAs(const std::string& name) {
  return "tap F2\nwait 200\ntype " + name + "\ntap ENTER\nwait 300\n";
}

// The 128 x 128 sheet of 4 x 4 tiles of 32 x 32, every pixel of it telling
// where it lies, loaded with F3 (the list: <..>, SHEET.PCX).
constexpr int kSheetSide = 128;
constexpr int kTile = 32;
void WriteSheet(const Sandbox& box) {
  WritePicture(box / "sheet.pcx", kSheetSide, kSheetSide, [](int x, int y) { return (x * 5 + y * 37) & 0xFF; },
               [](int i) { return std::array<int, 3>{i / 4, 63 - i / 4, (i * 7) % 64}; });
}
constexpr const char* kLoadSheet = "tap F3\nwait 300\ntap DOWN 50\nwait 200\ntap ENTER 50\nwait 1500\n";

void ExpectTile(const Sandbox& box, const std::string& name, const Picture& sheet, int left, int top) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(fs::exists(box / name));
  const Picture saved = LoadPicture(box / name);
  ASSERT_EQ(saved.width, kTile);
  ASSERT_EQ(saved.height, kTile);
  const PCXHEADER header = Header(box / name);
  EXPECT_EQ(header.x1, left);
  EXPECT_EQ(header.y1, top);
  ExpectRegion(saved, sheet, left, top);
}

// Tab, F2, Up, Enter cuts the sheet tile by tile under counted names; past
// the last tile Tab comes back to the first, and Shift+Tab goes back to the last.
TEST(Sheet, TabSaveAndCountCutAFourByFourSheet) {
  Sandbox box;
  WriteSheet(box);
  std::string script = std::string(kStarted) + kLoadSheet + Resize("RIGHT", kTile - 16) + SaveAs("tile00");
  for (int tile = 1; tile < 16; ++tile) {
    script += std::string(kTab) + "tap F2\nwait 200\ntap UP\nwait 100\ntap ENTER\nwait 300\n";
  }
  script += std::string(kTab) + SaveAs("wrap") + kShiftTab + SaveAs("back") + "tap ESC\n";
  const test_support::Run run = box.Gawi(script);
  ASSERT_EQ(run.status, 0) << run.err;

  const Picture sheet = LoadPicture(box / "sheet.pcx");
  ASSERT_EQ(sheet.width, kSheetSide);
  for (int tile = 0; tile < 16; ++tile) {
    char name[16];
    std::snprintf(name, sizeof name, "TILE%02d.PCX", tile);
    ExpectTile(box, name, sheet, tile % 4 * kTile, tile / 4 * kTile);
  }
  ExpectTile(box, "WRAP.PCX", sheet, 0, 0);
  ExpectTile(box, "BACK.PCX", sheet, 96, 96);
}

struct StepCase {
  const char* what;
  std::string setup;  // from the first box, 16 x 32 at (0, 0)
  const char* step;
  int left, top, right, bottom;  // of the saved box
};

// On the 320 x 200 start-up picture.
TEST(Sheet, TabAndShiftTabStepOverTheEdges) {
  const StepCase cases[] = {
      {"next tile", "", kTab, 16, 0, 31, 31},
      {"last in the row", Arrow("RIGHT", 304), kTab, 0, 32, 15, 63},
      {"wider than what is left", Arrow("RIGHT", 310), kTab, 6, 32, 21, 63},
      {"back past the left edge", Arrow("DOWN", 32), kShiftTab, 304, 0, 319, 31},
      {"back from the first tile to the last", "", kShiftTab, 304, 160, 319, 191},
      // Shift+Tab typed faster than a pass, with either Shift, or Shift held
      // since passes before.
      {"quick left Shift+Tab", Arrow("DOWN", 32), "down LSHIFT\ntap TAB 5\nup LSHIFT\nwait 200\n", 304, 0, 319, 31},
      {"quick right Shift+Tab", Arrow("DOWN", 32), "down RSHIFT\ntap TAB 5\nup RSHIFT\nwait 200\n", 304, 0, 319, 31},
      {"left Shift held before Tab", Arrow("DOWN", 32), "down LSHIFT\nwait 300\ntap TAB\nwait 200\nup LSHIFT\n",
       304, 0, 319, 31},
      {"right Shift held before Tab", Arrow("DOWN", 32), "down RSHIFT\nwait 300\ntap TAB\nwait 200\nup RSHIFT\n",
       304, 0, 319, 31},
      {"on from the last tile to the first", Arrow("RIGHT", 304) + Arrow("DOWN", 160), kTab, 0, 0, 15, 31},
      {"inside out: steps by its width", Arrow("RIGHT", 100) + Resize("LEFT", 31), kTab, 101, 0, 117, 31},
      {"320 wide: down a row", Resize("RIGHT", 304), kTab, 0, 32, 319, 63},
      {"320 wide: back from the top to the last row", Resize("RIGHT", 304), kShiftTab, 0, 160, 319, 191},
      {"a box wider than the picture keeps its column", Resize("RIGHT", 334) + Arrow("LEFT", 10), kTab, -10,
       32, 339, 63},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    const test_support::Run run = box.Gawi(std::string(kStarted) + c.setup + c.step + SaveAs("s") + "tap ESC\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(box / "S.PCX"));
    const PCXHEADER header = Header(box / "S.PCX");
    // The saved file holds the part inside the frame.
    EXPECT_EQ(header.x1, std::max(c.left, 0));
    EXPECT_EQ(header.y1, c.top);
    EXPECT_EQ(header.x2, std::min(c.right, 319));
    EXPECT_EQ(header.y2, c.bottom);
  }
}

// Up and Down in the save dialog count the proposed or typed name; a count
// that does not fit leaves the name with a low tone.
TEST(Sheet, UpAndDownCountTheNameInTheSaveDialog) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                           "tap F2\nwait 200\ntype b9\ntap UP\ntap UP\ntap DOWN\ntap ENTER\nwait 300\n"
                           // the proposal B10.PCX counted back; then a typed character appends
                           "tap F2\nwait 200\ntap DOWN\ntype x\ntap ENTER\nwait 300\n"
                           "tap F2\nwait 200\ntype abcdefg9\ntap UP\ntap ENTER\nwait 300\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(box / "B10.PCX"));
  EXPECT_TRUE(fs::exists(box / "B9.PCX")) << "counted back; the x typed after it went to the end";
  EXPECT_FALSE(fs::exists(box / "X.PCX"));
  EXPECT_TRUE(fs::exists(box / "ABCDEFG9.PCX"));
  EXPECT_EQ(CountTones(run, 200), 1) << "the count that did not fit";
  for (const test_support::Tone& tone : run.tones) {
    if (tone.hz == 200) {
      EXPECT_EQ(tone.duration_ms, 60u) << "a short tone";
    }
  }
}

}  // namespace
