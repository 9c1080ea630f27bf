// The mouse, scripted: the left button draws the box, the right one carries
// it, the keys go on working on it; in the file chooser a click highlights,
// a double click acts as Enter and the wheel scrolls.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "tests/e2e/pictures.h"
#include "tests/support/gawi_run.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using namespace test_support;

constexpr const char* kStarted = "wait 1500\n";

std::string SaveAs(const std::string& name) {
  return "wait 100\ntap F2\nwait 200\ntype " + name + "\ntap ENTER\nwait 300\n";
}

struct DragCase {
  const char* what;
  std::string script;
  int left, top, right, bottom;  // of the saved box
};

TEST(Mouse, ButtonsDrawAndCarryTheBox) {
  const DragCase cases[] = {
      {"left drag: first corner where pressed, second where let go",
       "move 40 30\npress LEFT\nwait 50\nmove 70 60\nwait 50\nmove 100 80\nwait 50\nrelease LEFT\n", 40, 30,
       100, 80},
      {"left drag up and to the left: the box turned over", "move 100 100\npress LEFT\nmove 50 60\nwait 50\n"
       "release LEFT\n", 50, 60, 100, 100},
      {"a drag quicker than a pass of the loop", "move 10 20\npress LEFT\nmove 30 25\nrelease LEFT\n", 10, 20,
       30, 25},
      {"the box ends where the button was let go, not where the pointer went on to",
       "move 10 20\npress LEFT\nmove 30 25\nrelease LEFT\nmove 200 150\n", 10, 20, 30, 25},
      {"the keys go on working on a drawn box",
       "move 40 30\npress LEFT\nmove 100 80\nwait 50\nrelease LEFT\nwait 150\ndown LCTRL\ntap RIGHT 5\n"
       "up LCTRL\nwait 150\ntap DOWN 5\nwait 150\n",
       40, 31, 101, 81},
      {"right drag carries the box, its size kept",
       "move 5 5\npress RIGHT\nwait 50\nmove 60 30\nwait 50\nmove 105 55\nwait 50\nrelease RIGHT\n", 100, 50,
       115, 81},
      {"a click inside the save dialog is not for the box",
       "tap F2\nwait 200\nmove 200 150\npress LEFT\nrelease LEFT\nwait 100\ntap ESC\nwait 300\n", 0, 0, 15, 31},
      {"a drag that a command cut short ends where the command found it",
       "move 40 30\npress LEFT\nwait 50\nmove 100 80\nwait 150\ntap F2\nwait 200\nrelease LEFT\nmove 200 150\n"
       "tap ESC\nwait 300\n",
       40, 30, 100, 80},
      {"nor a right drag inside the chooser",
       "tap F3\nwait 300\nmove 200 150\npress RIGHT\nmove 230 170\nrelease RIGHT\nwait 100\ntap ESC\nwait 300\n", 0, 0,
       15, 31},
      {"a pointer moved without a button changes nothing", "move 200 150\nwait 200\nmove 10 10\n", 0, 0, 15,
       31},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    const test_support::Run run = box.Gawi(std::string(kStarted) + c.script + SaveAs("m") + "tap ESC\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(box / "M.PCX"));
    const PCXHEADER header = Header(box / "M.PCX");
    EXPECT_EQ(header.x1, c.left);
    EXPECT_EQ(header.y1, c.top);
    EXPECT_EQ(header.x2, c.right);
    EXPECT_EQ(header.y2, c.bottom);
  }
}

// Clicks and drags made during the start-up fade belonged to the start-up.
TEST(Mouse, ClicksOfTheFadeDoNotAct) {
  Sandbox box;
  const test_support::Run run = box.Gawi("wait 300\nmove 200 150\npress LEFT\nmove 250 180\nrelease LEFT\n"
                                "press RIGHT\nmove 100 100\nrelease RIGHT\nwait 1200\n" + SaveAs("m") + "tap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const PCXHEADER header = Header(box / "M.PCX");
  EXPECT_EQ(header.x1, 0);
  EXPECT_EQ(header.y1, 0);
  EXPECT_EQ(header.x2, 15);
  EXPECT_EQ(header.y2, 31);
}

// While the left button is held the XOR box and the read-out follow the
// pointer; no pointer is drawn into the picture.
TEST(Mouse, DragShowsTheBoxAndReadoutLiveWithoutAPointer) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "move 200 150\nwait 200\nsnapshot still.png\n"
                                "move 40 30\npress LEFT\nwait 50\nmove 120 90\nwait 50\nsnapshot drag.png\n"
                                "release LEFT\nwait 200\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture art = LoadPicture(GawiHome() / "art.pcx");
  const int white = Nearest(art, 64, 64, 64);
  const Image still = box.Snapshot("still.png");
  // The first box at the top left, and the picture under the pointer.
  EXPECT_EQ(still.At(15, 10), Rgb(art, art.At(15, 10) ^ white));
  for (int y = 145; y < 160; ++y) {
    for (int x = 195; x < 210; ++x) ASSERT_EQ(still.At(x, y), Rgb(art, art.At(x, y))) << x << "," << y;
  }
  const Image drag = box.Snapshot("drag.png");
  for (int y = 30; y <= 90; y += 6) {
    EXPECT_EQ(drag.At(40, y), Rgb(art, art.At(40, y) ^ white)) << "left edge, row " << y;
    EXPECT_EQ(drag.At(120, y), Rgb(art, art.At(120, y) ^ white)) << "right edge, row " << y;
  }
  EXPECT_EQ(drag.At(15, 10), Rgb(art, art.At(15, 10))) << "the first box is gone";
  // The read-out was redrawn for the new size: its text differs from the first one's.
  bool changed = false;
  for (int y = 181; y < 189; ++y) {
    for (int x = 50; x < 180; ++x) changed = changed || drag.At(x, y) != still.At(x, y);
  }
  EXPECT_TRUE(changed) << "the read-out shows the dragged size";
}

// Twelve pictures, each of one colour: the list <..>, A.PCX ... L.PCX.
void WriteTwelvePictures(const Sandbox& box) {
  for (int i = 0; i < 12; ++i) {
    const std::string name = std::string(1, static_cast<char>('a' + i)) + ".pcx";
    WritePicture(box / name, 8, 8, [i](int, int) { return i + 1; },
                 [](int k) { return std::array<int, 3>{k, 63 - k % 64, (k * 5) % 64}; });
  }
}

// The picture that got loaded, by the colour at the top left.
char Loaded(const Sandbox& box, const Image& shot) {
  for (int i = 0; i < 12; ++i) {
    const Picture picture = LoadPicture(box / (std::string(1, static_cast<char>('a' + i)) + ".pcx"));
    if (shot.At(2, 2) == Rgb(picture, i + 1)) return static_cast<char>('A' + i);
  }
  return '?';
}

struct ChooserCase {
  const char* what;
  std::string script;  // with the chooser open at (100, 50), entry 1 current
  char loaded;
};

TEST(Mouse, ChooserClicksDoubleClicksAndScrolls) {
  // Row r of the window lies on screen rows 54 + 10r to 63 + 10r.
  const ChooserCase cases[] = {
      {"a click highlights, Enter loads", "move 150 88\npress LEFT\nrelease LEFT\nwait 300\ntap ENTER 50\n", 'C'},
      {"a double click loads", "move 150 98\npress LEFT\nrelease LEFT\nwait 100\npress LEFT\nrelease LEFT\n", 'D'},
      {"two clicks far apart in time are two clicks", "move 150 98\npress LEFT\nrelease LEFT\nwait 900\n"
       "press LEFT\nrelease LEFT\nwait 300\ntap DOWN 50\nwait 200\ntap ENTER 50\n", 'E'},
      {"the second click on another entry is a click", "move 150 68\npress LEFT\nrelease LEFT\nwait 100\n"
       "move 150 108\npress LEFT\nrelease LEFT\nwait 300\ntap ENTER 50\n", 'E'},
      {"a click beside the list changes nothing", "move 60 68\npress LEFT\nrelease LEFT\nwait 300\n"
       "tap DOWN 50\nwait 200\ntap ENTER 50\n", 'A'},
      {"the wheel scrolls and takes the highlight along", "wheel 3\nwait 300\ntap ENTER 50\n", 'C'},
      {"the wheel stops at the end of the list", "wheel 20\nwait 300\nwheel -1\nwait 300\n"
       "move 150 128\npress LEFT\nrelease LEFT\nwait 100\npress LEFT\nrelease LEFT\n", 'K'},
  };
  for (const ChooserCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    WriteTwelvePictures(box);
    const test_support::Run run = box.Gawi(std::string(kStarted) + "tap F3\nwait 300\n" + c.script +
                                  "wait 1500\nsnapshot loaded.png\ntap ESC\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Loaded(box, box.Snapshot("loaded.png")), c.loaded);
  }
}

}  // namespace
