// The whole program, as a user drives it: the real gawi executable on the
// headless backend, a key script, and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pcx/pcx.h"
#include "platform/testing.h"
#include "tests/e2e/pictures.h"
#include "tests/support/gawi_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::Image;
using e2e::Picture;
using e2e::LoadPicture;
using e2e::WritePicture;
using e2e::Rgb;
using e2e::Nearest;
using e2e::ExpectRegion;
using e2e::Header;
using e2e::CountTones;

using test_support::Sandbox;

// The start-up fade (about a second) and beep are over by then.
constexpr const char* kStarted = "wait 1500\n";

TEST(Startup, ShowsThePictureWithTheFirstBoxAndReadout) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) + "snapshot start.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.tones.empty());
  EXPECT_EQ(run.tones[0].hz, 1000u);
  EXPECT_EQ(run.tones[0].duration_ms, 50u);
  EXPECT_GE(run.tones[0].start_ms, 800u) << "the beep follows a fade-in of about a second";

  const Picture art = LoadPicture(test_support::GawiHome() / "art.pcx");
  ASSERT_EQ(art.width, 320);
  const Image shot = box.Snapshot("start.png");
  ASSERT_EQ(shot.width, 320);
  const int white = Nearest(art, 64, 64, 64);
  const int blue = Nearest(art, 0, 0, 50);
  // The 16 x 32 XOR outline at the top left, the picture inside and outside it.
  for (int y = 0; y <= 31; ++y) {
    EXPECT_EQ(shot.At(0, y), Rgb(art, art.At(0, y) ^ white)) << y;
    EXPECT_EQ(shot.At(15, y), Rgb(art, art.At(15, y) ^ white)) << y;
  }
  for (int x = 1; x < 15; ++x) EXPECT_EQ(shot.At(x, 31), Rgb(art, art.At(x, 31) ^ white)) << x;
  EXPECT_EQ(shot.At(8, 16), Rgb(art, art.At(8, 16)));
  EXPECT_EQ(shot.At(16, 16), Rgb(art, art.At(16, 16)));
  // The read-out panel at the bottom, its shadow strip, and the picture above.
  EXPECT_EQ(shot.At(1, 180), Rgb(art, blue));
  EXPECT_EQ(shot.At(200, 190), Rgb(art, blue));
  EXPECT_EQ(shot.At(202, 191), Rgb(art, 0));
  EXPECT_EQ(shot.At(100, 170), Rgb(art, art.At(100, 170)));
}

TEST(Startup, EndsWithEscOrAltX) {
  for (const char* ending : {"tap ESC\n", "down LALT\ntap X\nup LALT\n", "down RALT\ntap X\nup RALT\n"}) {
    Sandbox box;
    const test_support::Run run = box.Gawi(std::string(kStarted) + ending + "wait 500\n");
    EXPECT_EQ(run.status, 0) << ending << run.err;
  }
  // Alt alone or X alone does not end it: the script runs out instead.
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) + "tap LALT\ntap X\n");
  EXPECT_EQ(run.status, 3);
}

// Keys pressed and released during the start-up fade (about a second) do
// nothing; a key still held when the loop starts acts as held.
TEST(Startup, KeysOfTheFadeDoNotAct) {
  Sandbox reference;
  ASSERT_EQ(reference.Gawi(std::string(kStarted) + "snapshot start.png\ntap ESC\n").status, 0);
  const Image start = reference.Snapshot("start.png");
  ASSERT_EQ(start.width, 320);
  const struct {
    const char* keys;  // from 300 ms on
    bool ends;         // gawi ends before the picture is up for long
    bool moved;        // the box left the start-up place
  } cases[] = {
      {"tap ESC\n", false, false},
      {"down LALT\ntap X\nup LALT\n", false, false},
      {"tap F2\n", false, false},
      {"tap F1\n", false, false},
      {"tap RIGHT\ntap DOWN\n", false, false},
      {"down ESC\nwait 1000\nup ESC\n", true, false},
      {"down RIGHT\nwait 1000\nup RIGHT\n", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    const test_support::Run run = box.Gawi(std::string("wait 300\n") + c.keys +
                                  "wait 1700\nsnapshot after.png\ntap ESC\n");
    EXPECT_EQ(run.status, 0) << "the last Esc ends gawi " << run.err;
    EXPECT_EQ(CountTones(run, 3000) + CountTones(run, 2000), 0) << "no dialog and no help screen";
    if (c.ends) {
      EXPECT_FALSE(fs::exists(box / "after.png")) << "ended on the loop's first pass";
      continue;
    }
    const Image after = box.Snapshot("after.png");
    if (after.width != 320) {
      ADD_FAILURE() << "gawi ended early";
      continue;
    }
    EXPECT_EQ(after.rgb != start.rgb, c.moved);
  }
}

// The read-out keeps away from the box: it moves to the top once the box's
// first corner goes below row 100 and back when it comes above it again.
TEST(Readout, SwitchesSidesAtRow100) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap CAPSLOCK\nwait 200\ndown DOWN\nwait 2600\nup DOWN\nwait 300\n"
                                "snapshot low.png\ndown UP\nwait 1500\nup UP\nwait 300\nsnapshot high.png\n"
                                "tap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture art = LoadPicture(test_support::GawiHome() / "art.pcx");
  const std::uint32_t blue = Rgb(art, Nearest(art, 0, 0, 50));
  const Image low = box.Snapshot("low.png");
  EXPECT_EQ(low.At(150, 1), blue) << "read-out at the top";
  EXPECT_EQ(low.At(150, 185), Rgb(art, art.At(150, 185))) << "and gone from the bottom";
  const Image high = box.Snapshot("high.png");
  EXPECT_EQ(high.At(150, 185), blue) << "back at the bottom";
  EXPECT_EQ(high.At(150, 5), Rgb(art, art.At(150, 5)));
  // The panel's first rows: 1 at the top, 180 at the bottom.
  EXPECT_EQ(low.At(150, 0), Rgb(art, art.At(150, 0)));
  EXPECT_EQ(low.At(150, 1), blue);
  EXPECT_EQ(high.At(150, 179), Rgb(art, art.At(150, 179)));
  EXPECT_EQ(high.At(150, 180), blue);
}

// The size read-out follows the box: cut the box at once and compare the saved
// file's window with what the keys did.
TEST(SaveRegion, SavesExactlyTheBoxedPixels) {
  Sandbox box;
  // Five passes of Ctrl+Right, then three of Down with Caps Lock (steps of 5).
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                           "down RCTRL\ndown RIGHT\nwait 500\nup RIGHT\nup RCTRL\n"
                           "tap CAPSLOCK\nwait 200\ndown DOWN\nwait 300\nup DOWN\ntap CAPSLOCK\n"
                           "wait 300\ntap F2\nwait 200\ntype pic\ntap ENTER\nwait 300\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(box / "PIC.PCX")) << "saved under the typed name with the extension PCX";
  const PCXHEADER header = Header(box / "PIC.PCX");
  const Picture saved = LoadPicture(box / "PIC.PCX");
  EXPECT_EQ(saved.width, header.x2 - header.x1 + 1);
  EXPECT_GT(saved.width, 16) << "Ctrl+Right widened the box";
  EXPECT_GT(header.y1, 0) << "the moved box starts lower";
  const Picture art = LoadPicture(test_support::GawiHome() / "art.pcx");
  ExpectRegion(saved, art, header.x1, header.y1);
  EXPECT_EQ(saved.palette, art.palette) << "the file holds the colours on display";
  EXPECT_EQ(CountTones(run, 3000), 1) << "the save dialog beeps once";
}

// Taps shorter than a pass of the loop still act, once each.
TEST(SaveRegion, QuickTapsActOnce) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap RIGHT 5\nwait 150\ntap RIGHT 5\nwait 150\ntap RIGHT 5\nwait 150\n"
                                "tap DOWN 1\nwait 150\ntap F2 1\nwait 300\ntype q\ntap ENTER\nwait 300\ntap ESC 1\n"
                                "wait 300\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const PCXHEADER header = Header(box / "Q.PCX");
  EXPECT_EQ(header.x1, 3);
  EXPECT_EQ(header.y1, 1);
  EXPECT_EQ(header.x2, 18);
  EXPECT_EQ(header.y2, 32);
}

// A lock set by the script in the middle of a run leaves the other locks as
// they are then: Caps Lock stays on when Num Lock follows, so the box steps 5.
TEST(KeyScript, LocksSetMidRunChangeOneLockAtATime) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "locks caps on\nwait 100\nlocks num on\nwait 100\n"
                                "tap LSHIFT 5\nwait 200\n"  // an interrupt, so that the program sees the locks
                                "tap RIGHT 5\nwait 150\ntap F2 1\nwait 300\ntype q\ntap ENTER\nwait 300\n"
                                "tap ESC 1\nwait 300\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const PCXHEADER header = Header(box / "Q.PCX");
  EXPECT_EQ(header.x1, 5);
  EXPECT_EQ(header.x2, 20);
}

// Resizing past the first corner turns the box over; the save takes the
// pixels between the two corners whatever their order.
TEST(SaveRegion, ABoxResizedPastItsFirstCornerSavesBetweenTheCorners) {
  Sandbox box;
  // Right four passes in steps of 5 (corners 20 and 35), then Ctrl+Left for
  // 20 passes of 1: the second corner ends left of the first.
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap CAPSLOCK\nwait 200\ntap RIGHT 5\nwait 100\ntap RIGHT 5\nwait 100\n"
                                "tap RIGHT 5\nwait 100\ntap RIGHT 5\nwait 100\ntap CAPSLOCK\nwait 200\n"
                                "down LCTRL\ndown LEFT\nwait 1990\nup LEFT\nup LCTRL\nwait 300\n"
                                "tap F2\nwait 200\ntype turned\ntap ENTER\nwait 300\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const PCXHEADER header = Header(box / "TURNED.PCX");
  EXPECT_EQ(header.x2, 20) << "the first corner is now the right edge";
  EXPECT_LT(header.x1, 20);
  EXPECT_EQ(header.y1, 0);
  EXPECT_EQ(header.y2, 31);
  const Picture saved = LoadPicture(box / "TURNED.PCX");
  ExpectRegion(saved, LoadPicture(test_support::GawiHome() / "art.pcx"), header.x1, header.y1);
}

// Chords typed faster than a pass of the loop (as a program types them).
TEST(SaveRegion, QuickChordsAct) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "down LCTRL\ntap RIGHT 1\nup LCTRL\nwait 150\n"
                                "down RCTRL\ntap DOWN 1\nup RCTRL\nwait 150\n"
                                "tap F2 1\nwait 300\ntype c\ntap ENTER\nwait 300\n"
                                "down LALT\ntap X 1\nup LALT\nwait 300\n");
  ASSERT_EQ(run.status, 0) << "Alt+X ended it: " << run.err;
  const PCXHEADER header = Header(box / "C.PCX");
  EXPECT_EQ(header.x1, 0);
  EXPECT_EQ(header.y1, 0);
  EXPECT_EQ(header.x2, 16) << "Ctrl+Right widened the box";
  EXPECT_EQ(header.y2, 32) << "Ctrl+Down made it taller";
}

TEST(SaveRegion, ProposesTheLastNameAndForcesTheExtension) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                           "tap F2\nwait 200\ntype pic\ntap ENTER\nwait 300\n"
                           // Enter alone saves the proposed name again.
                           "tap F2\nwait 200\ntap ENTER\nwait 300\n"
                           // A typed character replaces the proposal; the extension becomes PCX.
                           "tap F2\nwait 200\ntype shot.bmp\ntap ENTER\nwait 300\n"
                           "tap F2\nwait 200\ntype abcdefghijkl\ntap ENTER\nwait 300\n"
                           // Esc writes nothing and does not end the program.
                           "tap F2\nwait 200\ntype nope\ntap ESC\nwait 500\n"
                           "snapshot after.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(box / "PIC.PCX"));
  EXPECT_TRUE(fs::exists(box / "SHOT.PCX"));
  EXPECT_TRUE(fs::exists(box / "ABCDEFGH.PCX"));
  EXPECT_FALSE(fs::exists(box / "NOPE.PCX"));
  EXPECT_EQ(CountTones(run, 3000), 5);
  EXPECT_TRUE(fs::exists(box / "after.png")) << "the Esc that cancelled the dialog did not end the program";
}

// The Esc that cancelled the dialog is ignored until released; pressed again,
// however soon, it ends the program.
TEST(SaveRegion, EscPressedAgainAfterCancellingEnds) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) + "tap F2\nwait 200\ntap ESC 40\nwait 20\ntap ESC 300\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

// The key that ends the failure report is not taken again by the loop: an
// Esc there leaves the program running until it is pressed anew.
TEST(SaveRegion, EscThatEndsTheFailureReportDoesNotEndTheProgram) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap F2\nwait 200\ntype a*b\ntap ENTER\nwait 500\ntap ESC 400\nwait 300\n"
                                "snapshot after.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CountTones(run, 300), 1);
  EXPECT_TRUE(fs::exists(box / "after.png")) << "the program ran on after the report";
}

TEST(SaveRegion, AFailedSaveIsReportedAndLeavesNoFile) {
  Sandbox box;
  // DOS forbids '*' in names: the save cannot be made.
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                           "tap F2\nwait 200\ntype a*b\ntap ENTER\nwait 500\nsnapshot failed.png\n"
                           "tap SPACE\nwait 300\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& entry : fs::directory_iterator(box.dir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name[0] == '.' || entry.path().extension() == ".png") << name << " left behind";
  }
  EXPECT_EQ(CountTones(run, 300), 1) << "a distinct low tone";
  const Image failed = box.Snapshot("failed.png");
  const Picture art = LoadPicture(test_support::GawiHome() / "art.pcx");
  EXPECT_EQ(failed.At(260, 104), Rgb(art, Nearest(art, 0, 0, 50))) << "the dialog stays until a key";
}

// A typed name is a DOS path: a directory part is taken when the directory
// exists; a name without a base, or with a space, is refused with the
// failure message and writes nothing.
TEST(SaveRegion, NamesThatNoDosFileCanHaveAreRefused) {
  Sandbox box;
  fs::create_directory(box / "sub");
  struct Case {
    const char* typed;
    bool saved;
  };
  // The field takes twelve characters: the thirteenth, f, is refused.
  const Case cases[] = {{"sub\\", false}, {"c:.x", false}, {".pcx", false}, {"  ", false},
                        {" ab", false},    {"a b", false},  {"nodir\\q", false}, {"sub\\q", true},
                        {"sub/r.bmp", true}, {"sub\\..\\abcdef", true}};
  std::string script = kStarted;
  int refused = 0;
  for (const Case& c : cases) {
    script += std::string("tap F2\nwait 200\ntype ") + c.typed + "\ntap ENTER\nwait 500\n";
    if (!c.saved) script += "tap SPACE\nwait 300\n";
    refused += c.saved ? 0 : 1;
  }
  const test_support::Run run = box.Gawi(script + "tap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CountTones(run, 300), refused);
  std::vector<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(box.dir())) {
    const std::string name = fs::relative(entry.path(), box.dir()).string();
    if (entry.is_regular_file() && name[0] != '.') written.push_back(name);  // not the run's own files
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"ABCDE.PCX", "sub/Q.PCX", "sub/R.PCX"}));
}

TEST(LoadPicture, ChooserLoadsEntersDirectoriesAndDeletes) {
  Sandbox box;
  fs::create_directory(box / "sub");
  const auto grey = [](int i) { return std::array<int, 3>{i / 4, i / 4, 63 - i / 4}; };
  WritePicture(box / "sub" / "small.pcx", 33, 21, [](int x, int y) { return (x * 7 + y * 3) & 0xFF; }, grey);
  WritePicture(box / "gone.pcx", 4, 4, [](int, int) { return 1; }, grey);
  // The list: <..> (entry 1), <SUB>, GONE.PCX. Delete GONE.PCX, then enter
  // SUB (its list: <..>, SMALL.PCX) and load SMALL.PCX.
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                           "tap F3\nwait 300\ntap DOWN 50\ntap DOWN 50\nwait 200\ntap DELETE 50\nwait 200\n"
                           "tap UP 50\nwait 200\ntap ENTER 50\nwait 400\ntap DOWN 50\nwait 200\ntap ENTER 50\n"
                           "wait 1500\nsnapshot loaded.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(box / "gone.pcx"));
  EXPECT_TRUE(fs::exists(box / "sub" / "small.pcx"));
  EXPECT_EQ(CountTones(run, 2000), 1) << "the directory change";
  const Picture small = LoadPicture(box / "sub" / "small.pcx");
  const Image shot = box.Snapshot("loaded.png");
  ASSERT_EQ(shot.width, 320);
  EXPECT_EQ(shot.At(20, 10), Rgb(small, small.At(20, 10)));
  EXPECT_EQ(shot.At(32, 20), Rgb(small, small.At(32, 20)));
  EXPECT_EQ(shot.At(100, 100), Rgb(small, 0)) << "colour 0 around a small picture";
}

// A picture with no colour near white, yellow or dark blue: the searches
// fall back to entry 0, yet the box, the read-out and the chooser still show.
TEST(LoadPicture, BoxAndTextShowOnAPictureWithoutTheWantedColours) {
  Sandbox box;
  const auto redToBlue = [](int i) { return std::array<int, 3>{63 - i / 4, 0, 20 + i / 8}; };
  WritePicture(box / "grad.pcx", 320, 200, [](int x, int) { return x * 255 / 319; }, redToBlue);
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap F3\nwait 300\ntap DOWN 50\nwait 200\nsnapshot chooser.png\n"
                                "tap ENTER 50\nwait 1500\nsnapshot loaded.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture grad = LoadPicture(box / "grad.pcx");
  const Image shot = box.Snapshot("loaded.png");
  for (int y = 0; y <= 31; y += 5) {
    EXPECT_NE(shot.At(0, y), Rgb(grad, grad.At(0, y))) << "box outline at row " << y;
    EXPECT_NE(shot.At(15, y), Rgb(grad, grad.At(15, y))) << "box outline at row " << y;
  }
  // The read-out's text differs from its panel somewhere in its first cell.
  bool text = false;
  for (int y = 181; y < 189; ++y) {
    for (int x = 3; x < 11; ++x) text = text || shot.At(x, y) != shot.At(1, 181);
  }
  EXPECT_TRUE(text) << "read-out text shows on its panel";
  // The highlighted chooser entry (GRAD.PCX on the highlight bar) shows.
  const Image chooser = box.Snapshot("chooser.png");
  bool name = false;
  for (int y = 65; y < 73; ++y) {
    for (int x = 110; x < 150; ++x) name = name || chooser.At(x, y) != chooser.At(106, 65);
  }
  EXPECT_TRUE(name) << "highlighted name shows on the highlight bar";
}

TEST(LoadPicture, EscInTheChooserKeepsPictureAndRunsOn) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) + "snapshot before.png\ntap F3\nwait 300\ntap ESC\nwait 500\n"
                           "snapshot after.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Image before = box.Snapshot("before.png");
  const Image after = box.Snapshot("after.png");
  ASSERT_FALSE(after.rgb.empty()) << "the Esc that closed the chooser did not end the program";
  EXPECT_EQ(before.rgb, after.rgb);
}

TEST(Help, ShowsTheHelpPictureUntilANewKeyAndRestoresTheColours) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                           "snapshot before.png\ndown F1\nwait 1500\nsnapshot help.png\nwait 500\nup F1\n"
                           "wait 300\nsnapshot still.png\ntap F2\nwait 1500\nsnapshot after.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CountTones(run, 2000), 1);
  EXPECT_EQ(CountTones(run, 3000), 0) << "the key that left the help screen started no command";
  const Picture help = LoadPicture(test_support::GawiHome() / "help.pcx");
  const Image shown = box.Snapshot("help.png");
  ASSERT_EQ(help.width, 320);
  for (int y = 0; y < 200; y += 7) {
    for (int x = 0; x < 320; x += 5) ASSERT_EQ(shown.At(x, y), Rgb(help, help.At(x, y))) << x << "," << y;
  }
  EXPECT_EQ(box.Snapshot("still.png").rgb, shown.rgb) << "releasing F1 does not end the help screen";
  EXPECT_EQ(box.Snapshot("after.png").rgb, box.Snapshot("before.png").rgb);
}

// A key held since it left the help screen does not act when the loop
// resumes; pressed again, it does.
TEST(Help, TheKeyThatLeftItActsOnlyWhenPressedAgain) {
  Sandbox box;
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "snapshot before.png\ntap F1\nwait 1000\ndown F2\nwait 1500\n"
                                "snapshot resumed.png\nup F2\nwait 300\n"
                                "tap F2\nwait 300\ntap ESC\nwait 300\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.Snapshot("resumed.png").rgb, box.Snapshot("before.png").rgb) << "no dialog while F2 is held";
  EXPECT_EQ(CountTones(run, 2000), 1);
  EXPECT_EQ(CountTones(run, 3000), 1) << "F2 pressed again opened the save dialog";
}

}  // namespace
