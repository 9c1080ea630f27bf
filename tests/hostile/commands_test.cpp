// The commands' own colours, beeps and fades, called as the loop calls them.
#include "tests/hostile/app_state.h"
#include "han/han.h"
#include "han/johab.h"
#include "platform/pc_keys.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>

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

// What the screen should show, drawn step by step over the background.
class Expected {
 public:
  explicit Expected(const std::vector<unsigned char>& background) : frame_(background) {}
  void Fill(int left, int top, int right, int bottom, int colour) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) frame_[static_cast<std::size_t>(y * 320 + x)] = static_cast<unsigned char>(colour);
    }
  }
  void Outline(int left, int top, int right, int bottom, int colour) {
    Fill(left, top, right, top, colour);
    Fill(left, bottom, right, bottom, colour);
    Fill(left, top, left, bottom, colour);
    Fill(right, top, right, bottom, colour);
  }
  // The save dialog's panel: its shadow, the panel and its frame.
  void Panel(int frame) {
    Fill(32, 82, 292, 112, app::bar2);
    Fill(30, 80, 290, 110, app::bar1);
    Outline(30, 80, 290, 110, frame);
  }
  // Text as the kit's text output draws it.
  void Text(const char* text, int x, int y, int colour) {
    unsigned char* const screen = hangulScr;
    hangulScr = frame_.data();
    Han.Out(text, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint8_t>(colour), 0);
    hangulScr = screen;
  }
  // The screen differs from it nowhere outside the rectangle left out.
  void ExpectOnScreen(int skipLeft = 1, int skipTop = 1, int skipRight = 0, int skipBottom = 0) const {
    int wrong = 0;
    for (int i = 0; i < pc::kFrameBytes; ++i) {
      const int x = i % 320, y = i / 320;
      if (x >= skipLeft && x <= skipRight && y >= skipTop && y <= skipBottom) continue;
      if (pc::vram[i] != frame_[static_cast<std::size_t>(i)] && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{pc::vram[i]} << ", not "
                      << int{frame_[static_cast<std::size_t>(i)]};
      }
    }
    EXPECT_EQ(wrong, 0);
  }

 private:
  std::vector<unsigned char> frame_;
};

// The save dialog as the line editor waits in it: a shadow of colour 0, the
// dark blue panel, its frame, the Korean prompt in the box's colour, the
// label and the proposed name, in capitals, in the text colour. Esc keeps
// that proposal.
TEST_F(Commands, SaveDialogShowsPanelPromptAndLabel) {
  // A panel of another entry than 0, so that a frame drawn by XOR would show.
  Scr.SetRGB(40, 0, 0, 50, 1);
  Scr.SetRGB(250, 20, 20, 60, 1);
  // Each one step off the frame's colour: the frame must not take them.
  Scr.SetRGB(251, 21, 20, 60, 1);
  Scr.SetRGB(252, 20, 21, 60, 1);
  Scr.SetRGB(253, 20, 20, 61, 1);
  app::SearchColors();
  ASSERT_EQ(app::bar1, 40);
  std::strcpy(app::infile, "sub\\ab.pcx");
  Expected dialog(background);
  dialog.Panel(250);
  dialog.Text(u8"저장할 화일이름을 입력하세요.. "_johab.c_str(), 35, 82, app::c2);
  dialog.Text("File name : ", 36, 99, app::c1);
  // The line editor's field, over the label's closing space.
  dialog.Text("SUB\\AB.PCX", 125, 99, app::c1);
  // The cursor under the cell after it, eight rows down, in white.
  dialog.Fill(125 + 10 * 8, 107, 125 + 11 * 8 - 1, 108, app::c2);
  bool checked = false;
  bool beeping = false;
  // While the beep sounds the dialog stands, but for the field the editor
  // fills after it.
  pc::testing::ScheduleAction(5, [&] {
    SCOPED_TRACE("during the beep");
    dialog.ExpectOnScreen(125, 99, 125 + 13 * 8, 110);
    beeping = true;
  });
  pc::testing::ScheduleAction(500, [&] {
    dialog.ExpectOnScreen();
    checked = true;
  });
  pc::testing::ScheduleTap(600, kEsc);
  app::SaveRegion();
  EXPECT_TRUE(beeping);
  EXPECT_TRUE(checked);
  EXPECT_STREQ(app::infile, "SUB\\AB.PCX");
  // The dialog's beep comes as it opens, before the editor waits.
  ASSERT_FALSE(pc::testing::Tones().empty());
  EXPECT_EQ(pc::testing::Tones()[0].start_ms, 0u);
}

// After a save the next one proposes the name as saved, with its extension,
// where that fits the 14 bytes the name is kept in; else, and after a name
// that no file can have, the name as typed.
TEST_F(Commands, NextSaveProposesTheSavedNameWhereItFits) {
  ScratchDir dir;
  fs::create_directory(dir / "SUB");
  WorkingDir in(dir.path());
  const struct {
    std::vector<pc::PcKey> typed;
    const char* kept;
    bool refused = false;
  } saves[] = {
      {{pc::KeyNamed("S"), pc::KeyNamed("U"), pc::KeyNamed("B"), pc::KeyNamed("BACKSLASH"), pc::KeyNamed("A"),
        pc::KeyNamed("B"), pc::KeyNamed("C"), pc::KeyNamed("D"), pc::KeyNamed("E")},
       "SUB\\ABCDE.PCX"},
      {{pc::KeyNamed("S"), pc::KeyNamed("U"), pc::KeyNamed("B"), pc::KeyNamed("BACKSLASH"), pc::KeyNamed("A"),
        pc::KeyNamed("B"), pc::KeyNamed("C"), pc::KeyNamed("D"), pc::KeyNamed("E"), pc::KeyNamed("F")},
       "SUB\\ABCDEF"},
      {{pc::KeyNamed("S"), pc::KeyNamed("U"), pc::KeyNamed("B"), pc::KeyNamed("BACKSLASH")}, "SUB\\", true},
      {{pc::KeyNamed("PERIOD"), pc::KeyNamed("P"), pc::KeyNamed("C"), pc::KeyNamed("X")}, ".PCX", true},
      {{pc::KeyNamed("A"), pc::KeyNamed("SPACE"), pc::KeyNamed("B")}, "A B", true},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.kept);
    StartApplication(background);
    std::uint64_t at = 300;
    for (const pc::PcKey key : save.typed) {
      pc::testing::ScheduleTap(at, key, 50);
      at += 200;
    }
    pc::testing::ScheduleTap(at, kEnter, 50);
    if (save.refused) pc::testing::ScheduleTap(at + 1000, kEnter, 50);  // the report's key
    app::SaveRegion();
    EXPECT_STREQ(app::infile, save.kept);
  }
  EXPECT_TRUE(fs::exists(dir / "SUB" / "ABCDE.PCX"));
  EXPECT_TRUE(fs::exists(dir / "SUB" / "ABCDEF.PCX"));
}

// A save that could not be made says so in the dialog, over the prompt and
// the name: nothing of them stays.
TEST_F(Commands, FailedSaveMessageReplacesTheDialogsText) {
  constexpr pc::PcKey kX = pc::KeyNamed("X");
  Scr.SetRGB(40, 0, 0, 50, 1);
  Scr.SetRGB(250, 20, 20, 60, 1);
  app::SearchColors();
  ScratchDir dir;
  fs::create_directory(dir / "X.PCX");
  WorkingDir in(dir.path());
  Expected report(background);
  report.Panel(250);
  report.Text(u8"저장하지 못했습니다."_johab.c_str(), 35, 82, app::c2);
  report.Text("Save failed: press a key", 36, 99, app::c1);
  bool checked = false;
  pc::testing::ScheduleTap(300, kX, 50);
  pc::testing::ScheduleTap(600, kEnter, 50);
  // The editor's field reached below the panel; the report leaves it.
  pc::testing::ScheduleAction(1500, [&] {
    report.ExpectOnScreen(125, 110, 125 + 13 * 8, 99 + 18);
    checked = true;
  });
  pc::testing::ScheduleTap(2000, kX, 50);
  app::SaveRegion();
  EXPECT_TRUE(checked);
}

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
  WorkingDir in(dir.path());
  pc::testing::ScheduleTap(300, kX, 50);
  pc::testing::ScheduleTap(600, kEnter, 50);
  pc::testing::ScheduleTap(2000, kX, 50);  // the key that ends the report
  app::SaveRegion();
  EXPECT_GE(pc::testing::NowMs(), 2000u);
  const auto tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[1].hz, 300u);
  EXPECT_EQ(tones[1].duration_ms, 250u);
  EXPECT_LT(tones[1].start_ms, 2000u) << "with the message, not after its key";
  EXPECT_TRUE(fs::is_directory(dir / "X.PCX"));
}

// A chosen picture: the old one fades out (delay 20: 100 ms), the new one
// fades in (delay 50: 250 ms), and the loop goes on after that.
TEST_F(Commands, LoadFadesOutThenIn) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", PcxPicture(40, 30));
  WorkingDir in(dir.path());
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
  EXPECT_EQ(pc::testing::Title(), "PIC.PCX");
}

// The start-up picture names the window: the picture named on the command
// line by the host's own name, else the program's own picture.
TEST_F(Commands, StartUpPictureNamesTheWindow) {
  ScratchDir dir;
  WriteHostFile(dir / "Kite at dusk.pcx", PcxPicture(40, 30));
  WorkingDir in(dir.path());
  app::LoadStartPicture("Kite at dusk.pcx");
  EXPECT_EQ(pc::testing::Title(), "Kite at dusk.pcx");
  WriteHostFile(dir / "ART.PCX", PcxPicture(40, 30));
  const std::string own = app::title;
  app::title = dir.Dos("ART.PCX");
  app::LoadStartPicture(nullptr);
  EXPECT_EQ(pc::testing::Title(), "ART.PCX");
  app::title = own;
}

// The chooser opens with its box's corner at (100, 50): what changes on the
// screen reaches from its folder field 12 rows above that corner to its
// shadow's far corner at (222, 178).
TEST_F(Commands, ChooserOpensAtItsPlace) {
  ScratchDir dir;
  WorkingDir in(dir.path());
  const std::vector<unsigned char> before(pc::vram, pc::vram + pc::kFrameBytes);
  std::vector<unsigned char> open;
  pc::testing::ScheduleAction(200, [&open] { open.assign(pc::vram, pc::vram + pc::kFrameBytes); });
  pc::testing::ScheduleTap(300, kEsc, 50);
  app::LoadPicture();
  ASSERT_EQ(open.size(), before.size());
  int left = 320, top = 200, right = -1, bottom = -1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (open[static_cast<std::size_t>(y * 320 + x)] == before[static_cast<std::size_t>(y * 320 + x)]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 50 - 12);
  EXPECT_EQ(right, 222);
  EXPECT_EQ(bottom, 178);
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

using Samples = std::vector<std::vector<std::uint8_t>>;

// The DAC every millisecond of [from, to) while the screen shows the frame
// that shown() names (null: at that moment none), into samples.
void SampleFadeIn(std::uint64_t from, std::uint64_t to, const unsigned char* (*shown)(), Samples& samples) {
  for (std::uint64_t at = from; at < to; ++at) {
    pc::testing::ScheduleAction(at, [shown, &samples] {
      const unsigned char* frame = shown();
      if (frame == nullptr || std::all_of(frame, frame + pc::kFrameBytes, [](unsigned char c) { return c == 0; })) {
        return;
      }
      if (std::memcmp(pc::vram, frame, pc::kFrameBytes) == 0) samples.push_back(pc::testing::Dac());
    });
  }
}

const unsigned char* Background() { return backgrdScr; }

// Once a picture is on the screen its colours only rise, from black to
// their own: it is never seen at full colour before it fades in.
void ExpectRisingFromBlack(const Samples& samples) {
  ASSERT_GE(samples.size(), 100u) << "the fade-in was watched";
  EXPECT_LE(*std::max_element(samples.front().begin(), samples.front().end()), 1) << "starts from black";
  for (std::size_t i = 1; i < samples.size(); ++i) {
    for (std::size_t k = 0; k < 768; ++k) {
      if (samples[i][k] < samples[i - 1][k]) {
        ADD_FAILURE() << "component " << k << " fell from " << int{samples[i - 1][k]} << " to "
                      << int{samples[i][k]} << " at sample " << i;
        return;
      }
    }
  }
}

// The help picture, and the picture again after it.
TEST_F(Commands, HelpPictureAndThePictureAfterItFadeInFromBlack) {
  constexpr pc::PcKey kSpace = pc::KeyNamed("SPACE");
  ScratchDir dir;
  WriteHostFile(dir / "HELP.PCX", PcxPicture(320, 200));
  app::help = dir.Dos("HELP.PCX");
  Samples help, after;
  SampleFadeIn(
      0, 1000, [] { return processScr != currentScr ? static_cast<const unsigned char*>(processScr) : nullptr; },
      help);
  SampleFadeIn(1000, 2000, Background, after);
  pc::testing::ScheduleTap(1000, kSpace, 50);
  app::HelpScreen();
  app::help.clear();
  ExpectRisingFromBlack(help);
  ExpectRisingFromBlack(after);
}

TEST_F(Commands, ChosenPictureFadesInFromBlack) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", PcxPicture(320, 200));
  WorkingDir in(dir.path());
  pc::testing::ScheduleTap(300, kDown, 50);
  pc::testing::ScheduleTap(700, kEnter, 50);
  Samples samples;
  SampleFadeIn(700, 1200, Background, samples);
  app::LoadPicture();
  ExpectRisingFromBlack(samples);
}

// After a load the box, the read-out's panel and its text take the new
// picture's colours nearest white, dark blue and yellow.
TEST_F(Commands, LoadSearchesTheInterfaceColoursAgain) {
  ScratchDir dir;
  Bytes trailer(769, 0);
  trailer[0] = 0x0C;
  for (int i = 0; i < 256; ++i) trailer[static_cast<std::size_t>(1 + 3 * i)] = 120;  // a dull red
  const auto put = [&trailer](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    trailer[static_cast<std::size_t>(1 + 3 * i)] = r;
    trailer[static_cast<std::size_t>(2 + 3 * i)] = g;
    trailer[static_cast<std::size_t>(3 + 3 * i)] = b;
  };
  put(10, 0, 0, 200);
  put(20, 252, 252, 0);
  put(30, 252, 252, 252);
  WriteHostFile(dir / "PIC.PCX", Concat({PcxHeader({0, 0, 1, 0}), Bytes{5, 5}, trailer}));
  WorkingDir in(dir.path());
  pc::testing::ScheduleTap(300, kDown, 50);
  pc::testing::ScheduleTap(700, kEnter, 50);
  app::LoadPicture();
  EXPECT_EQ(app::bar1, 10);
  EXPECT_EQ(app::c1, 20);
  EXPECT_EQ(app::c2, 30);
  EXPECT_EQ(app::boxColor, 30);
  EXPECT_EQ(pc::vram[181 * 320 + 1], 10) << "the read-out's panel";
}

// A picture of another kind, read by the conversion driver, is noted too:
// here a 24-bit PCX of three planes.
TEST_F(Commands, PictureOfAnotherKindNotesItsSize) {
  ScratchDir dir;
  HeaderFields fields{0, 0, 39, 29};
  fields.nplanes = 3;
  WriteHostFile(dir / "RGB.PCX", Concat({PcxHeader(fields), Bytes(40 * 3 * 30, 0x21)}));
  const std::size_t descriptors = OpenDescriptors();
  std::string reason;
  ASSERT_EQ(app::ReadPicture(dir.Dos("RGB.PCX").c_str(), reason), 0) << reason;
  EXPECT_EQ(app::pictureWidth, 40);
  EXPECT_EQ(app::pictureHeight, 30);
  EXPECT_EQ(app::ReadPicture(dir.Dos("NONE.PCX").c_str(), reason), -1);
  EXPECT_EQ(app::pictureWidth, 320);
  EXPECT_EQ(app::pictureHeight, 200);
  EXPECT_EQ(OpenDescriptors(), descriptors) << "no file left open";
}

// A dropped picture that was read says nothing; one that cannot be read is
// named once, with the reason, on the standard error.
TEST_F(Commands, DroppedPictureIsNamedOnlyWhenItCannotBeRead) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", PcxPicture(40, 30));
  WriteHostFile(dir / "BAD.PCX", Concat({PcxHeader({0, 0, 39, 29}), Bytes(1200, 1), PcxTrailer(0x0B)}));
  WorkingDir in(dir.path());
  for (const auto& [name, said] : {std::pair{"PIC.PCX", 0}, {"NONE.PCX", 1}, {"BAD.PCX", 1}}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStderr();
    const std::size_t tones = pc::testing::Tones().size();
    app::OpenDroppedPicture(dir.Dos(name).c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // As F3 does: a 10 ms beep of 3000 Hz first.
    ASSERT_EQ(pc::testing::Tones().size(), tones + 1);
    EXPECT_EQ(pc::testing::Tones()[tones].hz, 3000u);
    EXPECT_EQ(pc::testing::Tones()[tones].duration_ms, 10u);
    int lines = 0;
    for (std::size_t at = err.find('\n'); at != std::string::npos; at = err.find('\n', at + 1)) ++lines;
    EXPECT_EQ(lines, said) << err;
    EXPECT_EQ(err.find(name) != std::string::npos, said == 1) << err;
    EXPECT_EQ(pc::testing::Title(), name) << "the window is named after the file dropped";
  }
}

// A dropped file's directory becomes the current one, a drive's root too
// (the file need not be readable).
TEST_F(Commands, DroppedFileMakesItsDirectoryCurrent) {
  ScratchDir dir;
  fs::create_directory(dir / "SUB");
  WorkingDir in(dir.path());
  // As the window hands a dropped file over: with backslashes.
  const auto dos = [&dir](const std::string& name) {
    std::string path = dir.Dos(name);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  };
  const struct {
    std::string dropped;
    fs::path current;
  } drops[] = {{dos("SUB/NONE.PCX"), dir / "SUB"}, {"C:\\GAWINONE.PCX", "/"}, {dos("NONE.PCX"), dir.path()}};
  for (const auto& d : drops) {
    SCOPED_TRACE(d.dropped);
    ::testing::internal::CaptureStderr();
    app::OpenDroppedPicture(d.dropped.c_str());
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::equivalent(fs::current_path(), d.current)) << fs::current_path();
  }
}

// What Tab steps over after each load: the picture read, or the whole
// cleared frame after one that could not be read.
TEST_F(Commands, EachLoadNotesThePictureItLeaves) {
  ScratchDir dir;
  WriteHostFile(dir / "SMALL.PCX", PcxPicture(40, 30));
  WriteHostFile(dir / "WIDE.PCX", PcxPicture(400, 20));
  WriteHostFile(dir / "BAD.PCX", Concat({PcxHeader({0, 0, 39, 29}), Bytes(1200, 1), PcxTrailer(0x0B)}));
  // A window that does not start at (0, 0): its size is what counts.
  WriteHostFile(dir / "MOVED.PCX", Concat({PcxHeader({10, 5, 49, 34}), Bytes(1200, 1), PcxTrailer()}));
  const struct {
    const char* name;
    int loaded, width, height;
  } loads[] = {{"SMALL.PCX", 0, 40, 30}, {"BAD.PCX", -1, 320, 200}, {"WIDE.PCX", 0, 320, 20},
               {"SMALL.PCX", 0, 40, 30}, {"NONE.PCX", -1, 320, 200}, {"MOVED.PCX", 0, 40, 30}};
  for (const auto& l : loads) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(app::LoadPcx(dir.Dos(l.name).c_str()), l.loaded);
    EXPECT_EQ(app::pictureWidth, l.width);
    EXPECT_EQ(app::pictureHeight, l.height);
  }
}

// The start-up picture too, and its beep: the main program from its start
// to Esc.
TEST_F(Commands, StartUpPictureFadesInFromBlack) {
  ScratchDir dir;
  WriteHostFile(dir / "START.PCX", PcxPicture(320, 200));
  Samples samples;
  SampleFadeIn(0, 1500, Background, samples);
  pc::testing::ScheduleTap(2000, kEsc);
  std::string picture = dir.Host("START.PCX");
  char name[] = "gawi";
  char* argv[] = {name, picture.data(), nullptr};
  EXPECT_EQ(app::Run(2, argv), 0);
  ExpectRisingFromBlack(samples);
  // The fade-in of delay 200 takes a second; the beep follows it.
  const auto tones = pc::testing::Tones();
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones[0].hz, 1000u);
  EXPECT_EQ(tones[0].duration_ms, 50u);
  EXPECT_NEAR(static_cast<double>(tones[0].start_ms), 1000, 1);
}

// The first pass steps an arrow by 1: an arrow pressed during the start-up
// beep and let go after the first pass moves the box one column.
TEST_F(Commands, AnArrowHeldAsTheLoopStartsStepsOne) {
  ScratchDir dir;
  WriteHostFile(dir / "START.PCX", PcxPicture(320, 200));
  // The fade-in ends at 1000 ms and the beep lasts 50: the loop starts at 1050.
  pc::testing::ScheduleKey(1020, pc::KeyNamed("RIGHT"), true);
  pc::testing::ScheduleKey(1100, pc::KeyNamed("RIGHT"), false);
  int left = -1, right = -1;
  pc::testing::ScheduleAction(1400, [&] {
    left = app::x1;
    right = app::x2;
  });
  pc::testing::ScheduleTap(1500, kEsc);
  std::string picture = dir.Host("START.PCX");
  char name[] = "gawi";
  char* argv[] = {name, picture.data(), nullptr};
  EXPECT_EQ(app::Run(2, argv), 0);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 16);
}

// The first millisecond from `from` on at which the DAC held `colours`.
double FirstAt(const std::vector<std::vector<std::uint8_t>>& timeline, std::uint64_t from,
               const std::vector<std::uint8_t>& colours) {
  for (std::uint64_t at = from; at < timeline.size(); ++at) {
    if (timeline[at] == colours) return static_cast<double>(at);
  }
  return 0;
}

// Each fade at its pace, a fade of delay d taking 5d ms: the help screen's
// fade-out of 20 and fade-in of 50, and after the key a fade-out of 10 and
// a fade-in of 50; a chosen picture's fade-out of 20 and fade-in of 50.
TEST_F(Commands, EachFadeTakesItsTime) {
  constexpr pc::PcKey kSpace = pc::KeyNamed("SPACE");
  const std::vector<std::uint8_t> black(768, 0);
  const std::vector<std::uint8_t> picture(palette, palette + 768);
  const Bytes trailer = TrailerDac(PcxTrailer());
  const std::vector<std::uint8_t> pictureColours(trailer.begin(), trailer.end());
  ScratchDir dir;
  WriteHostFile(dir / "HELP.PCX", PcxPicture(320, 200));
  WriteHostFile(dir / "PIC.PCX", PcxPicture(320, 200));
  WorkingDir in(dir.path());
  app::help = dir.Dos("HELP.PCX");
  {
    std::vector<std::vector<std::uint8_t>> timeline(2000);
    for (std::uint64_t at = 0; at < timeline.size(); ++at) {
      pc::testing::ScheduleAction(at, [&timeline, at] { timeline[at] = pc::testing::Dac(); });
    }
    pc::testing::ScheduleTap(1000, kSpace, 50);
    app::HelpScreen();
    pc::delay(5);  // the samples up to its end
    EXPECT_NEAR(FirstAt(timeline, 0, black), 100, 1);
    EXPECT_NEAR(FirstAt(timeline, 0, pictureColours), 350, 1) << "the help picture";
    EXPECT_NEAR(FirstAt(timeline, 1000, black), 1050, 1);
    EXPECT_NEAR(FirstAt(timeline, 1000, picture), 1300, 1);
  }
  app::help.clear();
  StartApplication(background);
  {
    std::vector<std::vector<std::uint8_t>> timeline(2000);
    for (std::uint64_t at = 0; at < timeline.size(); ++at) {
      pc::testing::ScheduleAction(at, [&timeline, at] { timeline[at] = pc::testing::Dac(); });
    }
    pc::testing::ScheduleTap(300, kDown, 50);
    pc::testing::ScheduleTap(700, kEnter, 50);
    app::LoadPicture();
    pc::delay(5);
    EXPECT_NEAR(FirstAt(timeline, 700, black), 800, 1);
    EXPECT_NEAR(FirstAt(timeline, 700, pictureColours), 1050, 1);
    // The chooser opens with a 10 ms beep of 3000 Hz.
    const auto tones = pc::testing::Tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].start_ms, 0u);
    EXPECT_EQ(tones[0].hz, 3000u);
    EXPECT_EQ(tones[0].duration_ms, 10u);
  }
}

// The help screen's scratch frame is given back: help after help does not
// use up the memory.
TEST_F(Commands, HelpGivesItsScratchFrameBack) {
  constexpr pc::PcKey kSpace = pc::KeyNamed("SPACE");
  pc::testing::ScheduleTap(1000, kSpace, 50);
  const std::size_t before = mallinfo2().uordblks;
  app::HelpScreen();
  EXPECT_LT(mallinfo2().uordblks, before + pc::kFrameBytes / 2);
  EXPECT_EQ(processScr, currentScr);
}

}  // namespace
}  // namespace hostile
