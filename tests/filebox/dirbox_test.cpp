// MakeList and DirBox on a scratch host directory that is the working
// directory, with keys scheduled on the machine's clock and the drawn box
// read back from video memory.
#include "filebox/filebox.h"
#include "han/han.h"
#include "key/key.h"
#include "platform/pc.h"
#include "platform/pc_keys.h"
#include "platform/testing.h"
#include "tests/support/host_files.h"
#include "tests/support/machine.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::ScratchDir;
using test_support::SetDac;
using test_support::WorkingDir;
using test_support::WriteHostText;

constexpr int kX = 100;
constexpr int kY = 50;
// What the box covers, its shadow included, from its corner: the folder's
// field stands 12 pixels above it, the shadow 2 pixels right of and below it.
constexpr int kBoxLeft = 0;
constexpr int kBoxTop = -12;
constexpr int kBoxRight = 122;
constexpr int kBoxBottom = 128;

// The chooser's colours: DAC entries set up to be the nearest ones.
constexpr std::uint8_t kBar1 = 1;
constexpr std::uint8_t kBar2 = 2;
constexpr std::uint8_t kC1 = 3;
constexpr std::uint8_t kC2 = 4;
constexpr std::uint8_t kBorder = 5;
constexpr std::uint8_t kPicture = 7;

constexpr pc::PcKey kEsc = pc::KeyNamed("ESC");
constexpr pc::PcKey kEnter = pc::KeyNamed("ENTER");
constexpr pc::PcKey kHome = pc::KeyNamed("KP7");
constexpr pc::PcKey kUp = pc::KeyNamed("KP8");
constexpr pc::PcKey kPgUp = pc::KeyNamed("KP9");
constexpr pc::PcKey kEnd = pc::KeyNamed("KP1");
constexpr pc::PcKey kDown = pc::KeyNamed("KP2");
constexpr pc::PcKey kPgDn = pc::KeyNamed("KP3");
constexpr pc::PcKey kDel = pc::KeyNamed("KPDOT");

// Shorter than every pause after a key, so that a tap acts once.
constexpr std::uint64_t kTapMs = 50;
// Time from one scripted key to the next.
constexpr std::uint64_t kStepMs = 500;

std::uint8_t Pixel(int x, int y) { return pc::vram[y * 320 + x]; }

std::vector<std::string> Entries() {
  std::vector<std::string> entries;
  for (int i = 0; i < numFile; ++i) entries.emplace_back(dir[i]);
  return entries;
}

struct Position {
  int start;
  int crnt;
  bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(startNum " << p.start << ", crntNum " << p.crnt << ")";
}

// Every test runs in a process of its own (ctest): this one sees the list
// and the position as the program starts, before any call.
TEST(DirBoxState, AnEmptyListWithEntryOneCurrentAtStart) {
  EXPECT_EQ(numFile, 0);
  EXPECT_EQ(startNum, 1);
  EXPECT_EQ(crntNum, 1);
  for (int i = 0; i < 100; ++i) {
    for (std::size_t b = 0; b < sizeof dir[i]; ++b) ASSERT_EQ(dir[i][b], 0) << "entry " << i;
  }
}

class DirBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }

  void TearDown() override { PopInterrupt(); }

  // A fresh machine with the chooser's colours and the picture behind it,
  // and the keyboard routine installed; also between the cases of a table.
  void Restart() {
    pc::testing::Reset();
    pc::BiosSetMode(0x13);
    for (int i = 0; i < 256; ++i) SetDac(static_cast<std::uint8_t>(i), 0, 0, 0);
    SetDac(kBar1, 0, 0, 50);
    SetDac(kBar2, 0, 0, 30);
    SetDac(kC1, 63, 63, 0);
    SetDac(kC2, 63, 63, 63);
    SetDac(kBorder, 20, 20, 63);
    SetDac(kPicture, 40, 0, 0);
    std::memset(pc::vram, kPicture, sizeof pc::vram);
    startNum = 1;
    crntNum = 1;
    SetInterrupt();
  }

  // Makes the layout under the scratch directory: names ending in "/" are
  // directories. Then the first directory given becomes the working one.
  void Layout(const std::string& cwd, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (name.back() == '/') {
        fs::create_directories(root_ / name);
      } else {
        fs::create_directories((root_ / name).parent_path());
        WriteHostText(root_ / name, "x");
      }
    }
    fs::create_directories(root_ / cwd);
    ASSERT_EQ(pc::chdir((root_ / cwd).c_str()), 0);
  }

  static void Tap(std::uint64_t at, pc::PcKey key, std::uint64_t hold = kTapMs) {
    pc::testing::ScheduleTap(at, key, hold);
  }

  // Runs the chooser with the keys scheduled so far; Esc far in the future
  // ends a test whose keys did not.
  int Run(char* file, const char* mask = "*.pcx") {
    Tap(pc::testing::NowMs() + 600'000, kEsc);
    return DirBox(file, kX, kY, mask);
  }

  struct Rgb {
    std::uint8_t r, g, b;
  };

  // The chooser on SUB, which holds X.PCX, shown over a DAC of `others` with
  // entries 0, 8 and 9 set, until Esc.
  void ShowOnDac(Rgb others, Rgb entry0, Rgb entry8, Rgb entry9) {
    Restart();
    for (int i = 0; i < 256; ++i) SetDac(static_cast<std::uint8_t>(i), others.r, others.g, others.b);
    SetDac(0, entry0.r, entry0.g, entry0.b);
    SetDac(8, entry8.r, entry8.g, entry8.b);
    SetDac(9, entry9.r, entry9.g, entry9.b);
    Layout("SUB", {"SUB/X.PCX"});
    Tap(1000, kEsc);
    char file[13] = "";
    ASSERT_EQ(Run(file), -1);
  }

  // Records the position at time `at`.
  void RecordAt(std::uint64_t at) {
    pc::testing::ScheduleAction(at, [this] { positions_.push_back({startNum, crntNum}); });
  }

  ScratchDir scratch_;
  const fs::path root_ = scratch_.path();
  std::vector<Position> positions_;

 private:
  WorkingDir inside_{root_};
};

// A Latin character drawn with its top left corner at x, y.
struct Glyph {
  unsigned char c;
  int x;
  int y;
};

std::vector<Glyph> Text(const std::string& text, int x, int y) {
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    glyphs.push_back({static_cast<unsigned char>(text[i]), x + 8 * static_cast<int>(i), y});
  }
  return glyphs;
}

// The area from (left, top) to (right, bottom) shows the glyphs: every glyph
// pixel in `color`, every other pixel `background`.
::testing::AssertionResult AreaShows(const std::vector<Glyph>& glyphs, int left, int top, int right, int bottom,
                                     std::uint8_t color, std::uint8_t background) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      bool glyph = false;
      for (const Glyph& g : glyphs) {
        if (x >= g.x && x < g.x + 8 && y >= g.y && y < g.y + 8) {
          glyph = glyph || (english[g.c * 16 + (y - g.y)] & (0x80 >> (x - g.x))) != 0;
        }
      }
      const std::uint8_t want = glyph ? color : background;
      if (Pixel(x, y) != want) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int{Pixel(x, y)}
                                             << ", want " << int{want};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Window row `row` shows `text` in `color` on `background`, all over the
// row's band. A directory's text, "<NAME>", has its brackets in the margins
// beside the column of names.
::testing::AssertionResult RowShows(int row, const std::string& text, std::uint8_t color,
                                    std::uint8_t background) {
  const int y = kY + 5 + 10 * row;
  const bool directory = text.size() >= 2 && text.front() == '<' && text.back() == '>';
  const std::string name = directory ? text.substr(1, text.size() - 2) : text;
  std::vector<Glyph> glyphs = Text(name, kX + 10, y);
  if (directory) {
    glyphs.push_back({'<', kX + 3, y});
    glyphs.push_back({'>', kX + 10 + 8 * static_cast<int>(name.size()), y});
  }
  const int top = kY + 4 + 10 * row;
  return AreaShows(glyphs, kX + 2, top, kX + 114, top + 9, color, background)
         << " in row " << row << " (\"" << text << "\")";
}

// The working directory's name in its field on the top edge, which is 16
// pixels high (a Korean name's height) and interrupts the border.
::testing::AssertionResult FolderShows(const std::string& name) {
  return AreaShows(Text(name, kX + 8, kY - 12), kX + 6, kY - 12, kX + 105, kY + 3, kC1, kBar1)
         << " (" << name << ")";
}

// The strip under the list shows the current entry's own name, Latin only.
::testing::AssertionResult LongNameShows(const std::string& line1, const std::string& line2) {
  std::vector<Glyph> glyphs = Text(line1, kX + 4, kY + 92);
  const std::vector<Glyph> second = Text(line2, kX + 4, kY + 108);
  glyphs.insert(glyphs.end(), second.begin(), second.end());
  return AreaShows(glyphs, kX + 1, kY + 91, kX + 119, kY + kBoxBottom - 3, kC1, kBar1)
         << " (" << line1 << "|" << line2 << ")";
}

// The eight rows of the window, row `current` highlighted.
void ExpectWindow(const std::vector<std::string>& rows, int current) {
  for (int r = 0; r < 8; ++r) {
    const bool lit = r == current;
    EXPECT_TRUE(RowShows(r, rows[static_cast<std::size_t>(r)], lit ? kC2 : kC1, lit ? 0 : kBar1));
  }
}

// The box, the folder's field on its top edge and the shadow are all that
// changed on the screen.
::testing::AssertionResult OnlyTheBoxDrawn() {
  const auto within = [](int x, int y, int left, int top, int right, int bottom) {
    return x >= kX + left && x <= kX + right && y >= kY + top && y <= kY + bottom;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool box = within(x, y, 0, 0, 120, kBoxBottom - 2) || within(x, y, 6, kBoxTop, 105, -1) ||
                       within(x, y, 2, 2, kBoxRight, kBoxBottom);
      if (!box && Pixel(x, y) != kPicture) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") drawn";
      }
    }
  }
  if (Pixel(kX, kY) != kBorder || Pixel(kX + 120, kY + 90) != kBorder ||
      Pixel(kX + 120, kY + kBoxBottom - 2) != kBorder || Pixel(kX + 1, kY + 1) != kBar1 ||
      Pixel(kX + kBoxRight, kY + kBoxBottom) != kBar2 || Pixel(kX + 121, kY) != kPicture) {
    return ::testing::AssertionFailure() << "border, panel or shadow wrong";
  }
  // The shadow, 2 pixels wide, right of and below the box from 2 pixels
  // past its corner.
  for (int y = kY + 2; y <= kY + kBoxBottom; ++y) {
    for (int x = kX + 2; x <= kX + kBoxRight; ++x) {
      if ((x > kX + 120 || y > kY + kBoxBottom - 2) && Pixel(x, y) != kBar2) {
        return ::testing::AssertionFailure() << "shadow pixel (" << x << ", " << y << ") is " << int{Pixel(x, y)};
      }
    }
  }
  // The border all round (the folder's field interrupts its top edge), and
  // the line between the list and the strip under it.
  const int bottom = kY + kBoxBottom - 2;
  for (int x = kX; x <= kX + 120; ++x) {
    const bool field = x >= kX + 6 && x <= kX + 105;
    for (const int y : {kY, kY + 90, bottom}) {
      if ((y != kY || !field) && Pixel(x, y) != kBorder) {
        return ::testing::AssertionFailure() << "border pixel (" << x << ", " << y << ") is " << int{Pixel(x, y)};
      }
    }
  }
  for (int y = kY; y <= bottom; ++y) {
    for (const int x : {kX, kX + 120}) {
      if (Pixel(x, y) != kBorder) {
        return ::testing::AssertionFailure() << "border pixel (" << x << ", " << y << ") is " << int{Pixel(x, y)};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DirBoxTest, ListsSubdirectoriesThenMatchingFiles) {
  Layout("SUB", {"SUB/A/", "SUB/B/", "SUB/X.PCX", "SUB/Y.PCX", "SUB/NOTE.TXT", "SUB/.HIDDEN.PCX",
                 "SUB/A/INNER.PCX", "SUB/DIR.PCX/"});
  MakeList("*.pcx");
  EXPECT_EQ(numFile, 7);
  // A directory that matches the mask is listed once, as a directory.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "<A", "<B", "<DIR.PCX", "X.PCX", "Y.PCX"}));
  for (int i = numFile; i < 100; ++i) {
    for (int b = 0; b < 13; ++b) ASSERT_EQ(dir[i][b], 0) << "entry " << i;
  }
}

TEST_F(DirBoxTest, FirstCallShowsTheListAndEscLeavesTheBuffer) {
  Layout("SUB", {"SUB/A/", "SUB/B/", "SUB/X.PCX", "SUB/Y.PCX"});
  Tap(1000, kEsc);
  char file[13] = "UNCHANGED";
  EXPECT_EQ(Run(file), -1);
  EXPECT_STREQ(file, "UNCHANGED");
  EXPECT_EQ(numFile, 6);
  ExpectWindow({"<..>", "<A>", "<B>", "X.PCX", "Y.PCX", "", "", ""}, 0);
  // The highlight bar spans columns 102..214 and rows 54..63.
  for (const int y : {kY + 4, kY + 13}) {
    EXPECT_EQ(Pixel(kX + 1, y), kBar1);
    EXPECT_EQ(Pixel(kX + 2, y), 0);
    EXPECT_EQ(Pixel(kX + 114, y), 0);
    EXPECT_EQ(Pixel(kX + 115, y), kBar1);
  }
  EXPECT_EQ(Pixel(kX + 50, kY + 3), kBar1);
  EXPECT_EQ(Pixel(kX + 50, kY + 14), kBar1);
  EXPECT_TRUE(OnlyTheBoxDrawn());
  // The extent filebox.h gives its callers is the drawn one, edge to edge.
  int left = 319, top = 199, right = 0, bottom = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (Pixel(x, y) == kPicture) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ((std::vector<int>{left - kX, top - kY, right - kX, bottom - kY}),
            (std::vector<int>{kDirBoxLeft, kDirBoxTop, kDirBoxRight, kDirBoxBottom}));
  EXPECT_TRUE(pc::testing::Tones().empty());
}

TEST_F(DirBoxTest, PagingKeysMoveTheWindowAndTheHighlight) {
  std::vector<std::string> names;
  for (int i = 0; i < 18; ++i) names.push_back("SUB/F" + std::to_string(10 + i) + ".PCX");
  Layout("SUB", names);

  struct Step {
    pc::PcKey key;
    Position after;
    unsigned hz;  // 0: no tone
  };
  const Step steps[] = {
      {kPgDn, {9, 9}, 3000},  {kPgDn, {12, 17}, 3000}, {kPgDn, {12, 19}, 3000},
      {kDown, {12, 19}, 0},   // on the last entry
      {kPgUp, {4, 11}, 4000}, {kUp, {4, 10}, 0},       {kHome, {1, 1}, 4000},
      {kUp, {1, 1}, 0},       {kHome, {1, 1}, 0},      // on entry 1: nothing, no tone
      {kPgUp, {1, 1}, 0},
      {kEnd, {12, 19}, 3000}, {kHome, {1, 1}, 4000},
  };
  std::uint64_t at = 1000;
  for (const Step& s : steps) {
    Tap(at, s.key);
    RecordAt(at + 5);  // while its tone sounds
    RecordAt(at + kStepMs - 10);
    at += kStepMs;
  }
  Tap(at, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);

  ASSERT_EQ(positions_.size(), 2 * std::size(steps));
  std::vector<unsigned> tones;
  for (const Step& s : steps) {
    if (s.hz != 0) tones.push_back(s.hz);
  }
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    EXPECT_EQ(positions_[i], steps[i / 2].after) << "after step " << i / 2 << (i % 2 == 0 ? ", at once" : "");
  }
  std::vector<unsigned> heard;
  for (const pc::testing::Tone& t : pc::testing::Tones()) {
    heard.push_back(t.hz);
    EXPECT_EQ(t.duration_ms, 10u);
  }
  EXPECT_EQ(heard, tones);
  ExpectWindow({"<..>", "F10.PCX", "F11.PCX", "F12.PCX", "F13.PCX", "F14.PCX", "F15.PCX",
                "F16.PCX"},
               0);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

TEST_F(DirBoxTest, ScrollingByOneRowAndPageDownDrawTheWindow) {
  std::vector<std::string> names;
  for (int i = 0; i < 18; ++i) names.push_back("SUB/F" + std::to_string(10 + i) + ".PCX");
  Layout("SUB", names);
  startNum = 3;
  crntNum = 10;  // the window's last row
  Tap(1000, kDown);
  pc::testing::ScheduleAction(1400, [] {
    EXPECT_EQ(startNum, 4);
    EXPECT_EQ(crntNum, 11);
    ExpectWindow({"F12.PCX", "F13.PCX", "F14.PCX", "F15.PCX", "F16.PCX", "F17.PCX", "F18.PCX",
                  "F19.PCX"},
                 7);
  });
  Tap(1500, kUp);
  pc::testing::ScheduleAction(1900, [] {
    ExpectWindow({"F12.PCX", "F13.PCX", "F14.PCX", "F15.PCX", "F16.PCX", "F17.PCX", "F18.PCX",
                  "F19.PCX"},
                 6);
  });
  Tap(2000, kPgDn);
  Tap(2500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(startNum, 12);
  EXPECT_EQ(crntNum, 18);
  ExpectWindow({"F20.PCX", "F21.PCX", "F22.PCX", "F23.PCX", "F24.PCX", "F25.PCX", "F26.PCX",
                "F27.PCX"},
               6);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

TEST_F(DirBoxTest, EndOnAShortListStaysOnTheFirstWindow) {
  Layout("SUB", {"SUB/P.PCX", "SUB/Q.PCX", "SUB/R.PCX"});
  Tap(1000, kEnd);
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(numFile, 5);
  EXPECT_EQ(crntNum, 4);
  EXPECT_EQ(startNum, 1);
  ExpectWindow({"<..>", "P.PCX", "Q.PCX", "R.PCX", "", "", "", ""}, 3);
}

TEST_F(DirBoxTest, EnterWalksDirectoriesAndReturnsTheChosenFile) {
  Layout("SUB", {"SUB/A/", "SUB/B/", "SUB/X.PCX", "SUB/Y.PCX", "SUB/A/P.PCX", "SUB/A/NOTE.TXT"});
  crntNum = 2;  // <A
  Tap(1000, kEnter);
  pc::testing::ScheduleAction(1400, [] {
    char cwd[100];
    ASSERT_NE(pc::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_TRUE(std::string(cwd).ends_with("\\SUB\\A")) << cwd;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "P.PCX"}));
    EXPECT_EQ(crntNum, 1);
    EXPECT_EQ(startNum, 1);
    ExpectWindow({"<..>", "P.PCX", "", "", "", "", "", ""}, 0);
  });
  pc::testing::ScheduleAction(1005, [] {
    ExpectWindow({"<..>", "P.PCX", "", "", "", "", "", ""}, 0);  // drawn before the tone
  });
  Tap(1500, kEnter);  // on <.., back up
  Tap(2000, kDown);
  Tap(2500, kDown);
  Tap(3000, kDown);
  pc::testing::ScheduleAction(3400, [] {
    EXPECT_EQ(crntNum, 4);
    ExpectWindow({"<..>", "<A>", "<B>", "X.PCX", "Y.PCX", "", "", ""}, 3);
  });
  Tap(3500, kEnter);
  char file[13] = "";
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "X.PCX");
  char cwd[100];
  ASSERT_NE(pc::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_TRUE(std::string(cwd).ends_with("\\SUB")) << cwd;
  std::vector<unsigned> heard;
  for (const pc::testing::Tone& t : pc::testing::Tones()) heard.push_back(t.hz);
  EXPECT_EQ(heard, (std::vector<unsigned>{2000, 2000}));
  EXPECT_EQ(scan[kEnter], 1) << "the chooser leaves the Enter key to its caller";
}

// Entering a directory from a window scrolled down shows the new list from
// its first entry.
TEST_F(DirBoxTest, EnteringADirectoryFromAScrolledWindowStartsAtTheTop) {
  std::vector<std::string> names;
  for (int i = 10; i < 20; ++i) names.push_back("SUB/D" + std::to_string(i) + "/");
  names.push_back("SUB/D19/IN.PCX");
  Layout("SUB", names);
  startNum = 4;
  crntNum = 11;  // <D19, the window's last row
  Tap(1000, kEnter);
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "IN.PCX"}));
  EXPECT_EQ(startNum, 1);
  EXPECT_EQ(crntNum, 1);
  ExpectWindow({"<..>", "IN.PCX", "", "", "", "", "", ""}, 0);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// On a palette without pure yellow the names still take the entry nearest to
// it; only a text colour that falls on the panel's is replaced.
TEST_F(DirBoxTest, NamesTakeTheNearestColoursOnAnyPalette) {
  for (int i = 0; i < 256; ++i) SetDac(static_cast<std::uint8_t>(i), 63, 0, 0);
  SetDac(kBar1, 20, 20, 40);
  SetDac(kBar2, 10, 10, 20);
  SetDac(kC1, 50, 50, 10);
  SetDac(kC2, 63, 63, 63);
  SetDac(kBorder, 20, 20, 63);
  Layout("SUB", {"SUB/X.PCX", "SUB/Y.PCX"});
  Tap(1000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  ExpectWindow({"<..>", "X.PCX", "Y.PCX", "", "", "", "", ""}, 0);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// Each colour is the entry nearest to its own target: the panel (0, 0, 50),
// the shadow (0, 0, 30), the border (20, 20, 64), the names (64, 64, 0) and
// the highlighted name (64, 64, 64). Entry 9 is the nearest, and it would
// not be for a target one step off in any component: entry 8 lies beyond
// the target, or entry 9 lies 99 away, the farthest a colour may be found.
TEST_F(DirBoxTest, EachColourIsTheEntryNearestItsTarget) {
  struct Case {
    const char* what;
    Rgb entry0, others, entry8, entry9;
    std::function<::testing::AssertionResult()> shows9;
  };
  const auto pixelIs9 = [](int x, int y) {
    return [x, y] {
      return Pixel(x, y) == 9 ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << "pixel is " << int{Pixel(x, y)};
    };
  };
  const Case cases[] = {
      {"panel", {63, 63, 0}, {63, 63, 0}, {1, 1, 51}, {0, 0, 48}, pixelIs9(kX + 1, kY + 1)},
      {"shadow", {63, 63, 0}, {63, 63, 0}, {1, 1, 31}, {0, 0, 28}, pixelIs9(kX + kBoxRight, kY + kBoxBottom)},
      {"border", {63, 63, 0}, {63, 63, 0}, {63, 63, 0}, {0, 0, 5}, pixelIs9(kX, kY)},
      {"names", {0, 0, 63}, {0, 0, 50}, {0, 0, 50}, {15, 14, 0}, [] { return RowShows(1, "X.PCX", 9, 1); }},
      {"highlighted name", {63, 0, 0}, {0, 0, 0}, {0, 0, 0}, {63, 15, 15}, [] { return RowShows(0, "<..>", 9, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowOnDac(c.others, c.entry0, c.entry8, c.entry9);
    EXPECT_TRUE(c.shows9());
  }
}

// A names' colour that falls on the panel's would not show: it is replaced
// by the entry farthest from the panel's. Found as the panel's nearest
// entry, or not found at all (entry 0) where the panel is entry 0 too.
TEST_F(DirBoxTest, TheNamesColourNeverFallsOnThePanel) {
  struct Case {
    const char* what;
    Rgb others, entry0, entry9;
    std::uint8_t names, panel, lit;  // the names', the panel's and the highlighted name's colours
  };
  const Case cases[] = {
      // Entry 9 is the nearest to both (0, 0, 50) and (64, 64, 0); the others
      // are the nearest to white.
      {"found as the panel's", {45, 45, 63}, {45, 45, 63}, {32, 32, 25}, 0, 9, 9},
      // Nothing lies within reach of yellow or white; entry 0 is the panel's.
      {"not found, the panel entry 0", {0, 0, 17}, {0, 0, 63}, {0, 0, 17}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowOnDac(c.others, c.entry0, c.others, c.entry9);
    EXPECT_TRUE(RowShows(1, "X.PCX", c.names, c.panel));
    EXPECT_TRUE(RowShows(0, "<..>", c.lit, 0));
  }
}

// White in entry 0, the highlight bar's colour: the highlighted name takes
// the entry farthest from it instead, so that it shows.
TEST_F(DirBoxTest, HighlightedNameShowsWhenWhiteIsEntryZero) {
  for (int i = 0; i < 256; ++i) SetDac(static_cast<std::uint8_t>(i), 63, 0, 0);
  SetDac(0, 63, 63, 63);
  SetDac(kBar1, 0, 0, 50);
  SetDac(kBar2, 0, 0, 30);  // the farthest from white
  SetDac(kC1, 63, 63, 0);
  SetDac(kBorder, 20, 20, 63);
  Layout("SUB", {"SUB/X.PCX"});
  Tap(1000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_TRUE(RowShows(0, "<..>", kBar2, 0));
  EXPECT_TRUE(RowShows(1, "X.PCX", kC1, kBar1));
}

// A held key acts once per pause: 100 ms for Up and Down, a 10 ms tone and
// 200 ms for the paging keys.
TEST_F(DirBoxTest, HeldKeysActOncePerPause) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("SUB/F" + std::to_string(10 + i) + ".PCX");
  Layout("SUB", names);
  pc::testing::ScheduleKey(1000, kDown, true);
  pc::testing::ScheduleKey(1450, kDown, false);
  std::vector<std::uint64_t> steps;  // when the current entry moved
  int last = 0;
  for (std::uint64_t at = 1000; at < 1500; ++at) {
    pc::testing::ScheduleAction(at, [&steps, &last, at] {
      if (last != 0 && crntNum != last) steps.push_back(at);
      last = crntNum;
    });
  }
  RecordAt(1500);
  pc::testing::ScheduleKey(2000, kPgDn, true);
  pc::testing::ScheduleKey(2600, kPgDn, false);
  Tap(3000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  ASSERT_EQ(positions_.size(), 1u);
  EXPECT_EQ(positions_[0].crnt, 1 + 5) << "down at 1000, 1100, 1200, 1300, 1400";
  ASSERT_EQ(steps.size(), 5u);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 100u);
  std::vector<std::uint64_t> starts;
  for (const pc::testing::Tone& t : pc::testing::Tones()) starts.push_back(t.start_ms);
  ASSERT_EQ(starts.size(), 3u) << "Page Down at 2000, 2210, 2420";
  EXPECT_EQ(starts[1] - starts[0], 210u);
  EXPECT_EQ(starts[2] - starts[1], 210u);
}

TEST_F(DirBoxTest, HeldDelRemovesOneFilePerPress) {
  Layout("SUB", {"SUB/A/", "SUB/X.PCX", "SUB/Y.PCX", "SUB/Z.PCX", "SUB/NOTE.TXT"});
  crntNum = 3;  // X.PCX
  Tap(1000, kDel, 2000);  // held long enough for the keyboard to repeat
  pc::testing::ScheduleAction(3500, [this] {
    EXPECT_FALSE(fs::exists(root_ / "SUB/X.PCX"));
    EXPECT_TRUE(fs::exists(root_ / "SUB/Y.PCX"));
    EXPECT_TRUE(fs::exists(root_ / "SUB/Z.PCX"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "<A", "Y.PCX", "Z.PCX"}));
    EXPECT_EQ(crntNum, 3);
    ExpectWindow({"<..>", "<A>", "Y.PCX", "Z.PCX", "", "", "", ""}, 2);
  });
  Tap(4000, kDel);  // a new press removes the next one
  Tap(4500, kUp);
  Tap(5000, kDel);  // on a directory: nothing
  Tap(5500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_FALSE(fs::exists(root_ / "SUB/Y.PCX"));
  EXPECT_TRUE(fs::exists(root_ / "SUB/Z.PCX"));
  EXPECT_TRUE(fs::is_directory(root_ / "SUB/A"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "<A", "Z.PCX"}));
  EXPECT_EQ(crntNum, 2);
  ExpectWindow({"<..>", "<A>", "Z.PCX", "", "", "", "", ""}, 1);
}

// Enter and Del held when the box opens (the key that opened the chooser's
// caller, say) wait for a new press; on X.PCX that press chooses or removes it.
TEST_F(DirBoxTest, KeyHeldWhenTheBoxOpensWaitsForANewPress) {
  struct Case {
    const char* what;
    pc::PcKey key;
    int result;
    const char* file;
    bool removed;
  };
  const Case cases[] = {{"Del", kDel, -1, "", true}, {"Enter", kEnter, 0, "X.PCX", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string sub = std::string("SUB_") + c.what;
    Layout(sub, {sub + "/X.PCX", sub + "/Y.PCX"});
    crntNum = 2;
    const std::uint64_t t = pc::testing::NowMs();
    pc::testing::ScheduleKey(t, c.key, true);
    pc::delay(1);
    ASSERT_EQ(scan[c.key], 1);
    pc::testing::ScheduleKey(t + 1000, c.key, false);
    bool open = false;
    pc::testing::ScheduleAction(t + 1400, [&] {
      open = true;
      EXPECT_TRUE(fs::exists(root_ / sub / "X.PCX"));
    });
    Tap(t + 1500, c.key);
    Tap(t + 2000, kEsc);
    char file[13] = "";
    ASSERT_EQ(Run(file), c.result);
    EXPECT_TRUE(open) << "the chooser is still open before the new press";
    EXPECT_STREQ(file, c.file);
    EXPECT_EQ(fs::exists(root_ / sub / "X.PCX"), !c.removed);
    EXPECT_TRUE(fs::exists(root_ / sub / "Y.PCX"));
  }
}

// Keys held together: each pass acts on the first key of Esc, Down, Up,
// Page Down, Page Up, End, Home, Enter, Del whose move can be made there.
// The keyboard sends one key a millisecond, so the keys are marked held in
// the key-down table at one moment, and cleared 50 ms later, before a
// second pass.
TEST_F(DirBoxTest, KeysHeldTogetherActInTheirOrder) {
  struct Case {
    const char* what;
    Position from;
    std::vector<pc::PcKey> keys;
    Position after;
    std::vector<unsigned> tones;
    const char* chosen;   // nullptr: Esc ends the chooser
    const char* removed;  // nullptr: every file stays
  };
  const Case cases[] = {
      {"Esc before Down", {1, 1}, {kDown, kEsc}, {1, 1}, {}, nullptr, nullptr},
      {"Esc before Enter", {1, 3}, {kEnter, kEsc}, {1, 3}, {}, nullptr, nullptr},
      {"Down before Up", {1, 5}, {kUp, kDown}, {1, 6}, {}, nullptr, nullptr},
      {"Up, with Down on the last entry", {12, 19}, {kUp, kDown}, {12, 18}, {}, nullptr, nullptr},
      {"Up before Page Down", {1, 5}, {kPgDn, kUp}, {1, 4}, {}, nullptr, nullptr},
      {"Page Down, with Up on entry 1", {1, 1}, {kPgDn, kUp}, {9, 9}, {3000}, nullptr, nullptr},
      {"Page Down before Page Up", {1, 5}, {kPgUp, kPgDn}, {9, 13}, {3000}, nullptr, nullptr},
      {"Page Up before End", {9, 13}, {kEnd, kPgUp}, {1, 5}, {4000}, nullptr, nullptr},
      {"End, with Page Up on entry 1", {1, 1}, {kEnd, kPgUp}, {12, 19}, {3000}, nullptr, nullptr},
      {"End before Home", {1, 5}, {kHome, kEnd}, {12, 19}, {3000}, nullptr, nullptr},
      {"Home before Enter", {1, 3}, {kEnter, kHome}, {1, 1}, {4000}, nullptr, nullptr},
      {"Enter, with Home on entry 1", {1, 1}, {kEnter, kHome}, {1, 1}, {2000}, nullptr, nullptr},
      {"Enter before Del", {1, 3}, {kDel, kEnter}, {1, 3}, {}, "F11.PCX", nullptr},
      {"Down before Del", {1, 3}, {kDel, kDown}, {1, 4}, {}, nullptr, nullptr},
      {"Del, with Down on the last entry", {12, 19}, {kDel, kDown}, {12, 19}, {}, nullptr, "F27.PCX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string sub = "SUB" + std::to_string(&c - cases);
    std::vector<std::string> names;
    for (int i = 0; i < 18; ++i) names.push_back(sub + "/F" + std::to_string(10 + i) + ".PCX");
    Layout(sub, names);
    startNum = c.from.start;
    crntNum = c.from.crnt;
    const std::uint64_t t = pc::testing::NowMs() + 100;
    const auto hold = [&c](std::uint8_t held) {
      return [&c, held] {
        for (const pc::PcKey key : c.keys) scan[key] = held;
      };
    };
    pc::testing::ScheduleAction(t, hold(1));
    pc::testing::ScheduleAction(t + 50, hold(0));
    RecordAt(t + 1000);
    char file[13] = "";
    const int result = Run(file);
    EXPECT_EQ(result, c.chosen == nullptr ? -1 : 0);
    EXPECT_STREQ(file, c.chosen == nullptr ? "" : c.chosen);
    if (c.chosen == nullptr && c.keys.back() != kEsc) {
      ASSERT_EQ(positions_.size(), 1u);
      EXPECT_EQ(positions_[0], c.after);
    } else {
      EXPECT_EQ((Position{startNum, crntNum}), c.after);
    }
    positions_.clear();
    std::vector<unsigned> heard;
    for (const pc::testing::Tone& tone : pc::testing::Tones()) heard.push_back(tone.hz);
    EXPECT_EQ(heard, c.tones);
    for (int i = 0; i < 18; ++i) {
      const std::string name = "F" + std::to_string(10 + i) + ".PCX";
      EXPECT_EQ(fs::exists(root_ / sub / name), c.removed == nullptr || name != c.removed) << name;
    }
  }
}

// Enter acts once per press: held, it enters a directory and no more (the
// next directory's <..> would otherwise take it back up); a new press acts.
TEST_F(DirBoxTest, HeldEnterActsOnce) {
  Layout("SUB", {"SUB/A/", "SUB/A/P.PCX"});
  crntNum = 2;  // <A
  Tap(1000, kEnter, 2000);
  pc::testing::ScheduleAction(3500, [this] {
    EXPECT_EQ(fs::current_path(), root_ / "SUB" / "A");
    EXPECT_EQ(crntNum, 1);
  });
  Tap(4000, kEnter);  // on <..>
  Tap(4500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(fs::current_path(), root_ / "SUB");
  std::vector<unsigned> heard;
  for (const pc::testing::Tone& t : pc::testing::Tones()) heard.push_back(t.hz);
  EXPECT_EQ(heard, (std::vector<unsigned>{2000, 2000}));
}

// The frame tells where the chooser is, and the strip under the list the
// highlighted entry's own name, over two lines when it is long.
TEST_F(DirBoxTest, ShowsTheFolderAndTheCurrentEntrysOwnName) {
  Layout("SUB", {"SUB/Sunset over the lake.pcx", "SUB/Sunset over the sea.pcx", "SUB/kite.pcx",
                 "SUB/a deeper folder/"});
  crntNum = 2;
  pc::testing::ScheduleAction(500, [] {
    EXPECT_TRUE(FolderShows("SUB"));
    EXPECT_TRUE(LongNameShows("a deeper folde", "r"));
  });
  Tap(1000, kDown);
  pc::testing::ScheduleAction(1400, [] { EXPECT_TRUE(LongNameShows("kite.pcx", "")); });
  Tap(1500, kDown);
  pc::testing::ScheduleAction(1900, [] {
    ExpectWindow({"<..>", "<ADEEPE~1>", "KITE.PCX", "SUNSET~1.PCX", "SUNSET~2.PCX", "", "", ""}, 3);
    EXPECT_TRUE(LongNameShows("Sunset over th", "e lake.pcx"));
  });
  Tap(2000, kDown);
  pc::testing::ScheduleAction(2400, [] { EXPECT_TRUE(LongNameShows("Sunset over th", "e sea.pcx")); });
  Tap(2500, kHome);
  Tap(3000, kDown);
  Tap(3500, kEnter);
  pc::testing::ScheduleAction(3900, [] {
    EXPECT_TRUE(FolderShows("a deeper fol"));  // cut to fit
    EXPECT_TRUE(LongNameShows("..", ""));
  });
  Tap(4000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// A name too long for the strip's two lines shows as much as they hold.
TEST_F(DirBoxTest, TheStripCutsALongNameAfterTwoLines) {
  Layout("SUB", {"SUB/The quick brown fox jumps over the lazy dog.pcx"});
  crntNum = 2;
  pc::testing::ScheduleAction(500, [] { EXPECT_TRUE(LongNameShows("The quick brow", "n fox jumps ov")); });
  Tap(1000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// The folder's name stays inside its field whatever the Latin spacing: at
// 9 pixels a character, ten of them.
TEST_F(DirBoxTest, TheFolderNameIsCutToItsFieldAtAnySpacing) {
  Layout("abcdefghijklmn", {});
  const std::int16_t spacing = engDx;
  engDx = 9;
  std::vector<Glyph> glyphs;
  for (int i = 0; i < 10; ++i) glyphs.push_back({static_cast<unsigned char>('a' + i), kX + 8 + 9 * i, kY - 12});
  pc::testing::ScheduleAction(500, [&glyphs] {
    EXPECT_TRUE(AreaShows(glyphs, kX + 6, kY - 12, kX + 105, kY - 1, kC1, kBar1));
  });
  Tap(1000, kEsc);
  char file[13] = "";
  const int result = Run(file);
  engDx = spacing;
  EXPECT_EQ(result, -1);
}

// A Korean character takes 16 pixels, a Latin one 8, and a line of the
// strip (112 pixels) is never cut inside a Korean character. The strip
// shows the name's glyphs, line by line, in exactly these cells: each lit,
// nothing lit outside them.
TEST_F(DirBoxTest, TheStripWrapsKoreanNamesByWholeCharacters) {
  struct Case {
    const char* what;
    std::string name;
    std::string line1, line2;  // 'K' a Korean cell, 'L' a Latin one
    std::int16_t latin = 8;    // the Latin spacing, engDx
  };
  const std::string ten = "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88"
                          "\xEB\xB0\x94\xEC\x82\xAC\xEC\x95\x84\xEC\x9E\x90\xEC\xB0\xA8";
  const std::string seven = ten.substr(0, 21);
  std::string kaes;
  for (int i = 0; i < 10; ++i) kaes += "\xEA\xB0\x9C";  // ten times the syllable of Johab code 8881h
  const Case cases[] = {
      {"seven syllables fill a line", ten + ".pcx", "KKKKKKK", "KKKLLLL"},
      {"the seventh does not fit after a letter", "a" + seven + ".pcx", "LKKKKKK", "KLLLL"},
      // Second bytes from 80h up: a character must be taken from its first byte.
      {"syllables whose second byte looks like a first", kaes + ".pcx", "KKKKKKK", "KKKLLLL"},
      // 2 x 16 + 9 x 9 = 113 pixels: one more than a line holds.
      {"at 9 pixels a Latin character", ten.substr(0, 6) + "abcde.pcx", "KKLLLLLLLL", "L", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string sub = std::string("SUB") + std::to_string(&c - cases);
    Layout(sub, {sub + "/" + c.name});
    crntNum = 2;
    pc::testing::ScheduleAction(500, [&c] {
      std::vector<std::vector<bool>> cell(200, std::vector<bool>(320, false));
      int lines = 0;
      for (const std::string& line : {c.line1, c.line2}) {
        int x = kX + 4;
        const int y = kY + 92 + 16 * lines++;
        for (const char kind : line) {
          const int width = kind == 'K' ? 16 : c.latin;
          int lit = 0;
          for (int dy = 0; dy < 16; ++dy) {
            for (int dx = 0; dx < width; ++dx) {
              cell[y + dy][x + dx] = true;
              lit += Pixel(x + dx, y + dy) == kC1 ? 1 : 0;
            }
          }
          EXPECT_GT(lit, 0) << "cell at (" << x << ", " << y << ")";
          x += width;
        }
      }
      for (int y = kY + 91; y <= kY + kBoxBottom - 3; ++y) {
        for (int x = kX + 1; x <= kX + 119; ++x) {
          if (!cell[y][x]) {
            EXPECT_EQ(Pixel(x, y), kBar1) << "(" << x << ", " << y << ")";
          }
        }
      }
    });
    Tap(1000, kEsc);
    char file[13] = "";
    const std::int16_t spacing = engDx;
    engDx = c.latin;
    const int result = Run(file);
    engDx = spacing;
    ASSERT_EQ(result, -1);
    EXPECT_TRUE(OnlyTheBoxDrawn());
  }
}

// However deep the folder lies, its own name stands on the frame.
TEST_F(DirBoxTest, ShowsTheFolderOfADeepPath) {
  std::string deep;
  for (int level = 0; level < 8; ++level) deep += std::string(30, static_cast<char>('a' + level)) + "/";
  deep += "PICTURES";
  Layout(deep, {deep + "/KITE.PCX"});
  pc::testing::ScheduleAction(500, [] { EXPECT_TRUE(FolderShows("PICTURES")); });
  Tap(1000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
}

// The drive's root has no last part: the field names it C:\.
TEST_F(DirBoxTest, ShowsTheRootByItsDrive) {
  ASSERT_EQ(pc::chdir("C:\\"), 0);
  pc::testing::ScheduleAction(500, [] { EXPECT_TRUE(FolderShows("C:\\")); });
  Tap(1000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
}

// Korean names are drawn in the strip: two that share no ASCII differ there.
// A Korean folder's name is drawn whole in its field on the frame.
TEST_F(DirBoxTest, KoreanNamesAreToldApartInTheStrip) {
  const std::string sea = "\xEB\xB0\x94\xEB\x8B\xA4";   // 바다
  const std::string photo = "\xEC\x82\xAC\xEC\xA7\x84";  // 사진
  Layout(sea, {sea + "/" + sea + ".pcx", sea + "/" + photo + ".pcx"});
  std::vector<std::vector<std::uint8_t>> strips;
  const auto strip = [&strips] {
    std::vector<std::uint8_t> pixels;
    for (int y = kY + 91; y <= kY + kBoxBottom - 3; ++y) {
      for (int x = kX + 1; x <= kX + 119; ++x) pixels.push_back(Pixel(x, y));
    }
    strips.push_back(pixels);
  };
  crntNum = 2;
  pc::testing::ScheduleAction(500, strip);
  Tap(1000, kDown);
  pc::testing::ScheduleAction(1400, strip);
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_NE(strips[0], strips[1]);
  for (const auto& pixels : strips) {
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), kC1), 0) << "a name is drawn";
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "195B~1.PCX", "6F92~1.PCX"}));
  // Two syllables, 16 pixels high, in the field.
  int lit = 0;
  for (int y = kY - 12; y <= kY + 3; ++y) {
    for (int x = kX + 8; x < kX + 40; ++x) lit += Pixel(x, y) == kC1 ? 1 : 0;
  }
  EXPECT_GT(lit, 20);
  for (int x = kX + 40; x <= kX + 105; ++x) EXPECT_EQ(Pixel(x, kY - 12), kBar1) << x;
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// Del and Enter act only on the file the entry was listed as. When the name
// now leads to another file, or to none, nothing is removed or chosen, the
// low tone sounds and the list is read again; a file that cannot be
// removed (read-only) changes nothing.
struct ListedFileCase {
  const char* what;
  std::vector<std::string> layout;  // in the working directory
  void (*meanwhile)(const fs::path& directory);
  pc::PcKey key;
  std::vector<std::string> after;  // the list when the chooser ends
  std::vector<std::string> kept;   // host files there at the end
  bool refused;
  const char* mask = "*.pcx";
};

void PrintTo(const ListedFileCase& c, std::ostream* out) { *out << c.what; }

const ListedFileCase kListedFileCases[] = {
    {"Gone", {"X.PCX", "Y.PCX"}, [](const fs::path& d) { fs::remove(d / "X.PCX"); }, kDel,
     {"<.", "<..", "Y.PCX"}, {"Y.PCX"}, true},
    {"LongNameRenamedAwayAndAnotherMade",
     {"picture of a cat.pcx"},
     [](const fs::path& d) {
       fs::rename(d / "picture of a cat.pcx", d / "cat.pcx");
       WriteHostText(d / "picture of a dog.pcx", "dog");
     },
     kDel, {"<.", "<..", "CAT.PCX", "PICTUR~1.PCX"}, {"cat.pcx", "picture of a dog.pcx"}, true},
    {"TwinInAnotherCaseSortsFirst", {"foo.pcx"}, [](const fs::path& d) { WriteHostText(d / "Foo.pcx", "twin"); }, kDel,
     {"<.", "<..", "FOO.PCX", "FOO~1.PCX"}, {"Foo.pcx", "foo.pcx"}, true},
    {"EnterOnAFileReplaced",
     {"X.PCX"},
     [](const fs::path& d) {
       WriteHostText(d / "NEW.PCX", "new");
       fs::rename(d / "NEW.PCX", d / "X.PCX");
     },
     kEnter, {"<.", "<..", "X.PCX"}, {"X.PCX"}, true},
    // A name of one letter is a name too, not an empty entry.
    {"EnterOnAOneLetterFileReplaced",
     {"X"},
     [](const fs::path& d) {
       WriteHostText(d / "NEW", "new");
       fs::rename(d / "NEW", d / "X");
     },
     kEnter, {"<.", "<..", "X"}, {"X"}, true, "*.*"},
    {"EnterOnADirectoryReplacedByAFile",
     {"D/"},
     [](const fs::path& d) {
       fs::rename(d / "D", d / "OLD");
       WriteHostText(d / "D", "file");
     },
     kEnter, {"<.", "<..", "<OLD"}, {"D", "OLD"}, true},
    // Del is not for directories: one gone meanwhile is not even looked at.
    {"DelOnADirectoryRenamedAway", {"D/"}, [](const fs::path& d) { fs::rename(d / "D", d / "OLD"); }, kDel,
     {"<.", "<..", "<D"}, {"OLD"}, false},
    {"ReadOnly", {"X.PCX", "Y.PCX"}, [](const fs::path& d) { fs::permissions(d / "X.PCX", fs::perms::owner_read); },
     kDel, {"<.", "<..", "X.PCX", "Y.PCX"}, {"X.PCX", "Y.PCX"}, false},
};

class ListedFileTest : public DirBoxTest, public ::testing::WithParamInterface<ListedFileCase> {};

TEST_P(ListedFileTest, DelAndEnterActOnlyOnTheListedFile) {
  const ListedFileCase& c = GetParam();
  std::vector<std::string> names;
  for (const std::string& name : c.layout) names.push_back("SUB/" + name);
  Layout("SUB", names);
  crntNum = 2;
  const fs::path d = root_ / "SUB";
  pc::testing::ScheduleAction(500, [&] { c.meanwhile(d); });
  Tap(1000, c.key);
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file, c.mask), -1);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(Entries(), c.after);
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(d)) kept.push_back(e.path().filename().string());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, c.kept);
  std::vector<std::pair<unsigned, std::uint64_t>> heard;
  for (const pc::testing::Tone& t : pc::testing::Tones()) heard.emplace_back(t.hz, t.duration_ms);
  EXPECT_EQ(heard, (c.refused ? std::vector<std::pair<unsigned, std::uint64_t>>{{300, 250}}
                              : std::vector<std::pair<unsigned, std::uint64_t>>{}));
  EXPECT_EQ(crntNum, 2);
  // The window shows the list as it is now.
  std::vector<std::string> rows;
  for (std::size_t i = 1; i < 9; ++i) {
    const std::string entry = i < c.after.size() ? c.after[i] : "";
    rows.push_back(entry.starts_with("<") ? entry + ">" : entry);
  }
  ExpectWindow(rows, 1);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

INSTANTIATE_TEST_SUITE_P(Cases, ListedFileTest, ::testing::ValuesIn(kListedFileCases),
                         [](const ::testing::TestParamInfo<ListedFileCase>& p) { return p.param.what; });

// Removing the last entry leaves the highlight where it was, on the empty
// entry past the new end: it shows no name, Down does nothing there and
// Enter returns an empty name.
TEST_F(DirBoxTest, DelOnTheLastEntryLeavesTheHighlightPastTheEnd) {
  Layout("SUB", {"SUB/a long name.pcx", "SUB/X.PCX"});
  crntNum = 3;  // X.PCX, after ALONGN~1.PCX
  pc::testing::ScheduleAction(500, [] { EXPECT_TRUE(LongNameShows("X.PCX", "")); });
  Tap(1000, kDel);
  pc::testing::ScheduleAction(1400, [] {
    EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "ALONGN~1.PCX"}));
    ExpectWindow({"<..>", "ALONGN~1.PCX", "", "", "", "", "", ""}, 2);
    EXPECT_TRUE(LongNameShows("", ""));
  });
  Tap(1500, kDown);
  Tap(2000, kEnter);
  char file[13] = "KEEP";
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(crntNum, 3);
  EXPECT_EQ(startNum, 1);
  EXPECT_FALSE(fs::exists(root_ / "SUB/X.PCX"));
  EXPECT_TRUE(fs::exists(root_ / "SUB/a long name.pcx"));
}

// A click at screen pixel (x, y) at time `at`.
void ClickAt(std::uint64_t at, int x, int y) {
  pc::testing::ScheduleAction(at, [x, y] {
    pc::detail::PostMouseMove(x, y);
    pc::detail::PostMouseButton(pc::kMouseLeft, true);
    pc::detail::PostMouseButton(pc::kMouseLeft, false);
  });
}

// The rows of the first window over `files` files F10.PCX, F11.PCX, ...
std::vector<std::string> FirstWindow(int files) {
  std::vector<std::string> rows = {"<..>"};
  for (int i = 0; i < 7; ++i) rows.push_back(i < files ? "F" + std::to_string(10 + i) + ".PCX" : "");
  return rows;
}

// A click makes the entry under it the current one: the rows' bands from
// x + 2 to x + 114, each 10 pixels from y + 4, and only rows that hold an
// entry. Elsewhere it changes nothing.
TEST_F(DirBoxTest, AClickHighlightsTheEntryUnderIt) {
  struct Case {
    const char* what;
    int files;
    int crnt;  // before the click
    int x, y;
    int after;
  };
  const Case cases[] = {
      {"top left corner of row 0", 18, 5, kX + 2, kY + 4, 1},
      {"left of the rows", 18, 5, kX + 1, kY + 4, 5},
      {"bottom right corner of row 0", 18, 5, kX + 114, kY + 13, 1},
      {"right of the rows", 18, 5, kX + 115, kY + 13, 5},
      {"above the rows", 18, 5, kX + 50, kY + 3, 5},
      {"top of row 1", 18, 5, kX + 50, kY + 14, 2},
      {"bottom of row 7", 18, 5, kX + 50, kY + 83, 8},
      {"below the rows", 18, 5, kX + 50, kY + 84, 5},
      {"the last entry's row", 3, 2, kX + 50, kY + 43, 4},
      {"a row past the list's end", 3, 2, kX + 50, kY + 44, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string sub = "SUB" + std::to_string(&c - cases);
    std::vector<std::string> names;
    for (int i = 0; i < c.files; ++i) names.push_back(sub + "/F" + std::to_string(10 + i) + ".PCX");
    Layout(sub, names);
    crntNum = c.crnt;
    ClickAt(1000, c.x, c.y);
    Tap(1500, kEsc);
    char file[13] = "";
    ASSERT_EQ(Run(file), -1);
    EXPECT_EQ(crntNum, c.after);
    EXPECT_EQ(startNum, 1);
    ExpectWindow(FirstWindow(c.files), c.after - 1);
  }
  // In a scrolled window a row stands for the entry shown in it.
  SCOPED_TRACE("a scrolled window");
  Restart();
  std::vector<std::string> names;
  for (int i = 0; i < 18; ++i) names.push_back("SCROLLED/F" + std::to_string(10 + i) + ".PCX");
  Layout("SCROLLED", names);
  startNum = 5;
  crntNum = 6;
  ClickAt(1000, kX + 50, kY + 34);  // row 3
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(crntNum, 8);
  EXPECT_EQ(startNum, 5);
  ExpectWindow({"F13.PCX", "F14.PCX", "F15.PCX", "F16.PCX", "F17.PCX", "F18.PCX", "F19.PCX", "F20.PCX"}, 3);
}

// A second click on the same entry within 8 timer ticks acts as Enter. The
// first click is at 1000 ms, in tick 18; tick 26 runs from 1428 ms to
// 1483 ms.
TEST_F(DirBoxTest, ADoubleClickIsTwoClicksOnOneEntryWithinEightTicks) {
  struct Case {
    const char* what;
    std::uint64_t second;  // ms
    int y;                 // of the second click
    int result;
  };
  const Case cases[] = {
      {"eight ticks later", 1480, kY + 25, 0},
      {"nine ticks later", 1490, kY + 25, -1},
      {"on another entry", 1100, kY + 35, -1},
      {"beside the list", 1100, kY + 95, -1},
  };
  // Two clicks beside the list are no double click either.
  {
    SCOPED_TRACE("twice beside the list");
    Layout("SUB", {"SUB/F10.PCX"});
    ClickAt(1000, kX + 50, kY + 95);
    ClickAt(1100, kX + 50, kY + 95);
    Tap(1500, kEsc);
    char file[13] = "";
    EXPECT_EQ(Run(file), -1);
    EXPECT_EQ(fs::current_path(), root_ / "SUB");
    EXPECT_TRUE(pc::testing::Tones().empty());
  }
  // A double click on a directory enters it; a third click soon after, on
  // the same row, is a first click again and enters nothing more.
  {
    SCOPED_TRACE("a third click");
    Restart();
    Layout("TOP", {"TOP/A/B/C/"});
    ClickAt(1000, kX + 50, kY + 15);  // <A>, then <B> in A
    ClickAt(1100, kX + 50, kY + 15);
    ClickAt(1250, kX + 50, kY + 15);
    Tap(1500, kEsc);
    char file[13] = "";
    EXPECT_EQ(Run(file), -1);
    EXPECT_EQ(fs::current_path(), root_ / "TOP" / "A");
    EXPECT_EQ(crntNum, 2);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Layout("SUB", {"SUB/F10.PCX", "SUB/F11.PCX", "SUB/F12.PCX"});
    ClickAt(1000, kX + 50, kY + 25);  // F11.PCX
    ClickAt(c.second, kX + 50, c.y);
    Tap(2500, kEsc);
    char file[13] = "";
    EXPECT_EQ(Run(file), c.result);
    EXPECT_STREQ(file, c.result == 0 ? "F11.PCX" : "");
  }
}

// The wheel scrolls the window one entry a step, down for positive steps,
// while there are entries that way, and takes the current entry along at
// the window's edge.
TEST_F(DirBoxTest, TheWheelScrollsTheWindowAndTakesTheHighlightAlong) {
  std::vector<std::string> names;
  for (int i = 0; i < 18; ++i) names.push_back("SUB/F" + std::to_string(10 + i) + ".PCX");
  Layout("SUB", names);
  struct Step {
    int steps;
    Position after;
  };
  const Step steps[] = {{3, {4, 4}}, {-2, {2, 4}}, {20, {12, 12}}, {-20, {1, 8}}};
  std::uint64_t at = 1000;
  for (const Step& s : steps) {
    pc::testing::ScheduleAction(at, [n = s.steps] { pc::detail::PostMouseWheel(n); });
    RecordAt(at + 400);
    at += kStepMs;
  }
  Tap(at, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  ASSERT_EQ(positions_.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(positions_[i], steps[i].after) << "step " << i;
  ExpectWindow({"<..>", "F10.PCX", "F11.PCX", "F12.PCX", "F13.PCX", "F14.PCX", "F15.PCX", "F16.PCX"}, 7);
  EXPECT_TRUE(pc::testing::Tones().empty());
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// The entry of a link is the link: one to a read-only file is removed, and
// the file stays.
TEST_F(DirBoxTest, DelRemovesALinkToAReadOnlyFile) {
  Layout("SUB", {"SUB/TARGET.PCX"});
  fs::permissions(root_ / "SUB/TARGET.PCX", fs::perms::owner_read);
  fs::create_symlink("TARGET.PCX", root_ / "SUB/LINK.PCX");
  crntNum = 2;  // LINK.PCX
  Tap(1000, kDel);
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_FALSE(fs::is_symlink(root_ / "SUB/LINK.PCX"));
  EXPECT_TRUE(fs::exists(root_ / "SUB/TARGET.PCX"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "TARGET.PCX"}));
}

TEST_F(DirBoxTest, EmptyListKeepsEveryKeyInsideTheList) {
  Layout("GONE", {});
  fs::remove(root_ / "GONE");  // the working directory can no longer be listed
  Tap(1000, kEnd);
  Tap(1500, kPgDn);
  Tap(2000, kDown);
  Tap(2500, kDel);
  Tap(3000, kEnter);
  char file[13] = "KEEP";
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(numFile, 0);
  EXPECT_EQ(crntNum, 1);
  EXPECT_EQ(startNum, 1);
  ExpectWindow({"", "", "", "", "", "", "", ""}, 0);
  for (int x = kX + 1; x <= kX + 119; ++x) {
    for (int y = kY + 1; y <= kY + 3; ++y) EXPECT_EQ(Pixel(x, y), kBar1) << x << ", " << y;
  }
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

TEST_F(DirBoxTest, ListStopsAtAHundredEntries) {
  struct Case {
    int dirs;
    int files;
    const char* last;  // entry 99
  };
  const Case cases[] = {{150, 0, "<D1097"}, {95, 10, "F1002.PCX"}, {0, 150, "F1097.PCX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    const std::string sub = "SUB" + std::to_string(c.dirs);
    std::vector<std::string> names;
    for (int i = 0; i < c.dirs; ++i) names.push_back(sub + "/D" + std::to_string(1000 + i) + "/");
    for (int i = 0; i < c.files; ++i) names.push_back(sub + "/F" + std::to_string(1000 + i) + ".PCX");
    Layout(sub, names);
    MakeList("*.pcx");
    EXPECT_EQ(numFile, 100);
    EXPECT_STREQ(dir[99], c.last);
  }

  // The last list, 150 files, in the box: End and Page Down stop at entry 99.
  Tap(1000, kEnd);
  Tap(1500, kPgDn);
  Tap(2000, kDown);
  Tap(2500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(numFile, 100);
  EXPECT_STREQ(dir[2], "F1000.PCX");
  EXPECT_EQ(crntNum, 99);
  EXPECT_EQ(startNum, 92);
  ExpectWindow({"F1090.PCX", "F1091.PCX", "F1092.PCX", "F1093.PCX", "F1094.PCX", "F1095.PCX",
                "F1096.PCX", "F1097.PCX"},
               7);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

// Every entry shows its whole 8.3 name, and each directory entry leads into
// its own directory: names that agree in their first 11 characters too.
TEST_F(DirBoxTest, WholeNamesReachTheirOwnDirectories) {
  struct Folder {
    const char* host;
    const char* entry;
  };
  const Folder folders[] = {{"ABCDEFGH.EXT", "<ABCDEFGH.EXT"}, {"longdirectoryname", "<LONGDI~1"},
                            {"photos.2023", "<PHOTOS~1.202"}, {"PICTURES.OL", "<PICTURES.OL"},
                            {"PICTURES.OLD", "<PICTURES.OLD"}};
  std::vector<std::string> layout;
  for (const Folder& f : folders) {
    layout.push_back(std::string("SUB/") + f.host + "/");
    layout.push_back(std::string("SUB/") + f.host + "/IN_" + std::to_string(layout.size()) + ".PCX");
  }
  layout.push_back("SUB/averyverylongname.pcx");
  Layout("SUB", layout);
  MakeList("*.pcx");
  std::vector<std::string> want = {"<.", "<.."};
  for (const Folder& f : folders) want.push_back(f.entry);
  want.push_back("AVERYV~1.PCX");
  ASSERT_EQ(Entries(), want);
  for (std::size_t i = 0; i < std::size(folders); ++i) {
    SCOPED_TRACE(folders[i].host);
    ASSERT_EQ(pc::chdir(dir[2 + i] + 1), 0);
    EXPECT_EQ(fs::current_path(), root_ / "SUB" / folders[i].host);
    ASSERT_EQ(pc::chdir(".."), 0);
  }

  // Drawn whole, the brackets beside the column of names; Enter on
  // PICTURES.OLD enters it.
  crntNum = 6;
  Tap(1000, kEnter);
  pc::testing::ScheduleAction(1400, [] {
    EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "IN_9.PCX"}));
  });
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(fs::current_path(), root_ / "SUB" / "PICTURES.OLD");
  ASSERT_EQ(pc::chdir(".."), 0);
  crntNum = 7;
  Tap(pc::testing::NowMs() + 500, kEsc);
  ASSERT_EQ(Run(file), -1);
  ExpectWindow({"<..>", "<ABCDEFGH.EXT>", "<LONGDI~1>", "<PHOTOS~1.202>", "<PICTURES.OL>",
                "<PICTURES.OLD>", "AVERYV~1.PCX", ""},
               6);
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

}  // namespace
