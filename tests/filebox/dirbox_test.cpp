// MakeList and DirBox on a scratch host directory that is the working
// directory, with keys scheduled on the machine's clock and the drawn box
// read back from video memory.
#include "filebox/filebox.h"
#include "han/han.h"
#include "key/key.h"
#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kX = 100;
constexpr int kY = 50;

// The chooser's colours: DAC entries set up to be the nearest ones.
constexpr std::uint8_t kBar1 = 1;
constexpr std::uint8_t kBar2 = 2;
constexpr std::uint8_t kC1 = 3;
constexpr std::uint8_t kC2 = 4;
constexpr std::uint8_t kBorder = 5;
constexpr std::uint8_t kPicture = 7;

constexpr pc::detail::PcKey kEsc = 0x01;
constexpr pc::detail::PcKey kEnter = 0x1C;
constexpr pc::detail::PcKey kHome = 0x47;
constexpr pc::detail::PcKey kUp = 0x48;
constexpr pc::detail::PcKey kPgUp = 0x49;
constexpr pc::detail::PcKey kEnd = 0x4F;
constexpr pc::detail::PcKey kDown = 0x50;
constexpr pc::detail::PcKey kPgDn = 0x51;
constexpr pc::detail::PcKey kDel = 0x53;

// Shorter than every pause after a key, so that a tap acts once.
constexpr std::uint64_t kTapMs = 50;
// Time from one scripted key to the next.
constexpr std::uint64_t kStepMs = 500;

std::uint8_t Pixel(int x, int y) { return pc::vram[y * 320 + x]; }

void SetDac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  pc::outportb(0x3C8, index);
  pc::outportb(0x3C9, r);
  pc::outportb(0x3C9, g);
  pc::outportb(0x3C9, b);
}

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

class DirBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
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

    saved_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "gawibox.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
  }

  void TearDown() override {
    PopInterrupt();
    fs::current_path(saved_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Makes the layout under the scratch directory: names ending in "/" are
  // directories. Then the first directory given becomes the working one.
  void Layout(const std::string& cwd, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (name.back() == '/') {
        fs::create_directories(root_ / name);
      } else {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << "x";
      }
    }
    fs::create_directories(root_ / cwd);
    ASSERT_EQ(pc::chdir((root_ / cwd).c_str()), 0);
  }

  static void Tap(std::uint64_t at, pc::detail::PcKey key, std::uint64_t hold = kTapMs) {
    pc::testing::ScheduleTap(at, key, hold);
  }

  // Runs the chooser with the keys scheduled so far; Esc far in the future
  // ends a test whose keys did not.
  int Run(char* file, const char* mask = "*.pcx") {
    Tap(pc::testing::NowMs() + 600'000, kEsc);
    return DirBox(file, kX, kY, mask);
  }

  // Records the position at time `at`.
  void RecordAt(std::uint64_t at) {
    pc::testing::ScheduleAction(at, [this] { positions_.push_back({startNum, crntNum}); });
  }

  fs::path root_;
  fs::path saved_;
  std::vector<Position> positions_;
};

// Window row `row` shows `text` in `color` on `background`: every glyph
// pixel in the colour, every other pixel of the row's band the background.
::testing::AssertionResult RowShows(int row, const std::string& text, std::uint8_t color,
                                    std::uint8_t background) {
  const int top = kY + 4 + 10 * row;
  for (int y = top; y <= top + 9; ++y) {
    for (int x = kX + 5; x <= kX + 110; ++x) {
      const int cell = (x - kX - 10) / 8;
      const int gy = y - (kY + 5 + 10 * row);
      bool glyph = false;
      if (x >= kX + 10 && cell < static_cast<int>(text.size()) && gy >= 0 && gy < 8) {
        const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(cell)]);
        glyph = (english[c * 16 + gy] & (0x80 >> ((x - kX - 10) % 8))) != 0;
      }
      const std::uint8_t want = glyph ? color : background;
      if (Pixel(x, y) != want) {
        return ::testing::AssertionFailure()
               << "row " << row << " (\"" << text << "\") pixel (" << x << ", " << y << ") is "
               << int{Pixel(x, y)} << ", want " << int{want};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The eight rows of the window, row `current` highlighted.
void ExpectWindow(const std::vector<std::string>& rows, int current) {
  for (int r = 0; r < 8; ++r) {
    const bool lit = r == current;
    EXPECT_TRUE(RowShows(r, rows[static_cast<std::size_t>(r)], lit ? kC2 : kC1, lit ? 0 : kBar1));
  }
}

// The box and its shadow are all that changed on the screen.
::testing::AssertionResult OnlyTheBoxDrawn() {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool box = x >= kX && x <= kX + 122 && y >= kY && y <= kY + 92;
      if (!box && Pixel(x, y) != kPicture) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") drawn";
      }
    }
  }
  if (Pixel(kX, kY) != kBorder || Pixel(kX + 120, kY + 90) != kBorder ||
      Pixel(kX + 1, kY + 1) != kBar1 || Pixel(kX + 122, kY + 92) != kBar2 ||
      Pixel(kX + 121, kY) != kPicture) {
    return ::testing::AssertionFailure() << "border, panel or shadow wrong";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(DirBoxTest, ListsSubdirectoriesThenMatchingFiles) {
  Layout("SUB", {"SUB/A/", "SUB/B/", "SUB/X.PCX", "SUB/Y.PCX", "SUB/NOTE.TXT", "SUB/.HIDDEN.PCX",
                 "SUB/A/INNER.PCX"});
  MakeList("*.pcx");
  EXPECT_EQ(numFile, 6);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "<A", "<B", "X.PCX", "Y.PCX"}));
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
  // The highlight bar spans columns 105..210 and rows 54..63.
  for (const int y : {kY + 4, kY + 13}) {
    EXPECT_EQ(Pixel(kX + 4, y), kBar1);
    EXPECT_EQ(Pixel(kX + 5, y), 0);
    EXPECT_EQ(Pixel(kX + 110, y), 0);
    EXPECT_EQ(Pixel(kX + 111, y), kBar1);
  }
  EXPECT_EQ(Pixel(kX + 50, kY + 3), kBar1);
  EXPECT_EQ(Pixel(kX + 50, kY + 14), kBar1);
  EXPECT_TRUE(OnlyTheBoxDrawn());
  EXPECT_TRUE(pc::testing::Tones().empty());
}

TEST_F(DirBoxTest, PagingKeysMoveTheWindowAndTheHighlight) {
  std::vector<std::string> names;
  for (int i = 0; i < 18; ++i) names.push_back("SUB/F" + std::to_string(10 + i) + ".PCX");
  Layout("SUB", names);

  struct Step {
    pc::detail::PcKey key;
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
    RecordAt(at + kStepMs - 10);
    at += kStepMs;
  }
  Tap(at, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);

  ASSERT_EQ(positions_.size(), std::size(steps));
  std::vector<unsigned> tones;
  for (const Step& s : steps) {
    if (s.hz != 0) tones.push_back(s.hz);
  }
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    EXPECT_EQ(positions_[i], steps[i].after) << "after step " << i;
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
  Layout("SUB", {"SUB/A/", "SUB/B/", "SUB/X.PCX", "SUB/Y.PCX", "SUB/A/P.PCX"});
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

// A held key acts once per pause: 100 ms for Up and Down, a 10 ms tone and
// 200 ms for the paging keys.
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

TEST_F(DirBoxTest, HeldKeysActOncePerPause) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("SUB/F" + std::to_string(10 + i) + ".PCX");
  Layout("SUB", names);
  pc::testing::ScheduleKey(1000, kDown, true);
  pc::testing::ScheduleKey(1450, kDown, false);
  RecordAt(1500);
  pc::testing::ScheduleKey(2000, kPgDn, true);
  pc::testing::ScheduleKey(2600, kPgDn, false);
  Tap(3000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  ASSERT_EQ(positions_.size(), 1u);
  EXPECT_EQ(positions_[0].crnt, 1 + 5) << "down at 1000, 1100, 1200, 1300, 1400";
  std::vector<std::uint64_t> starts;
  for (const pc::testing::Tone& t : pc::testing::Tones()) starts.push_back(t.start_ms);
  ASSERT_EQ(starts.size(), 3u) << "Page Down at 2000, 2210, 2420";
  EXPECT_EQ(starts[1] - starts[0], 210u);
  EXPECT_EQ(starts[2] - starts[1], 210u);
}

TEST_F(DirBoxTest, HeldDelRemovesOneFilePerPress) {
  Layout("SUB", {"SUB/A/", "SUB/X.PCX", "SUB/Y.PCX", "SUB/Z.PCX"});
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

TEST_F(DirBoxTest, DelHeldWhenTheBoxOpensWaitsForANewPress) {
  Layout("SUB", {"SUB/X.PCX", "SUB/Y.PCX"});
  crntNum = 2;
  pc::testing::ScheduleKey(pc::testing::NowMs(), kDel, true);
  pc::delay(1);
  ASSERT_EQ(scan[kDel], 1);
  pc::testing::ScheduleKey(1000, kDel, false);
  pc::testing::ScheduleAction(1400, [this] { EXPECT_TRUE(fs::exists(root_ / "SUB/X.PCX")); });
  Tap(1500, kDel);
  Tap(2000, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_FALSE(fs::exists(root_ / "SUB/X.PCX"));
  EXPECT_TRUE(fs::exists(root_ / "SUB/Y.PCX"));
}

TEST_F(DirBoxTest, DelOnAFileThatCannotBeRemovedChangesNothing) {
  Layout("SUB", {"SUB/X.PCX", "SUB/Y.PCX"});
  crntNum = 2;
  // Gone behind the chooser's back, after the list was made.
  pc::testing::ScheduleAction(500, [this] { fs::remove(root_ / "SUB/X.PCX"); });
  Tap(1000, kDel);
  Tap(1500, kEsc);
  char file[13] = "";
  ASSERT_EQ(Run(file), -1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "X.PCX", "Y.PCX"}));
  EXPECT_EQ(crntNum, 2);
  ExpectWindow({"<..>", "X.PCX", "Y.PCX", "", "", "", "", ""}, 1);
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

TEST_F(DirBoxTest, LongDirectoryNamesAreCutToTheirEntry) {
  Layout("SUB", {"SUB/ABCDEFGH.EXT/", "SUB/ABCDEFGH.EXT/IN.PCX", "SUB/longdirectoryname/",
                 "SUB/longdirectoryname/DEEP.PCX", "SUB/averyverylongname.pcx"});
  MakeList("*.pcx");
  ASSERT_EQ(numFile, 5);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"<.", "<..", "<ABCDEFGH.EX", "<LONGDI~1", "AVERYV~1.PCX"}));

  // The cut name is no directory: Enter stays in the current one.
  crntNum = 2;
  Tap(1000, kEnter);
  pc::testing::ScheduleAction(1400, [] {
    char cwd[100];
    ASSERT_NE(pc::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_TRUE(std::string(cwd).ends_with("\\SUB")) << cwd;
    EXPECT_EQ(crntNum, 1);
    ExpectWindow({"<..>", "<ABCDEFGH.EX>", "<LONGDI~1>", "AVERYV~1.PCX", "", "", "", ""}, 0);
  });
  Tap(1500, kDown);
  Tap(2000, kDown);
  Tap(2500, kEnter);  // the alias leads into the long-named directory
  Tap(3000, kDown);
  Tap(3500, kEnter);
  char file[13] = "";
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "DEEP.PCX");
  EXPECT_TRUE(OnlyTheBoxDrawn());
}

}  // namespace
