// BIOS video modes, their default colours, and what the display shows.
#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pc::testing::Dac;
using pc::testing::ModeHistory;

// Drives the emulated video BIOS and the DAC ports, then checks the outcome through what the
// machine exposes: the current mode, the frame bytes in pc::vram, the DAC's colours, the log of
// mode requests and a screenshot. That machine is global state, so the fixture resets it before
// each of its tests. A test typically plants marker values in the frame or the DAC, sets a mode,
// and looks at which markers survived. The last test checks the 6-to-8-bit colour conversion by
// arithmetic alone and needs no fixture.
class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::Reset(); }
};

TEST_F(VideoTest, MachineStartsInTextMode3) {
  EXPECT_EQ(pc::BiosGetMode(), 3);
  // Mode 3 is the state after a reset and not the result of a call, so the log of requests is
  // still empty.
  EXPECT_TRUE(ModeHistory().empty());
  const auto picture = pc::testing::Screenshot();
  EXPECT_TRUE(std::all_of(picture.rgb.begin(), picture.rgb.end(), [](int c) { return c == 0; }));
}

// The VGA BIOS's mode-13h table entry by entry: the 16 CGA/EGA colours, the
// 16 greys, the nine 24-entry hue rings (blue, magenta, red, yellow, green,
// cyan and back) at three intensities and three saturations, then black.
TEST_F(VideoTest, Mode13hLoadsTheStandardColours) {
  pc::outportb(0x3C8, 0);
  // 256 entries of three components make 768 writes. The value 33 occurs nowhere in the table
  // below, so an entry that the mode set left alone would show, the black ones at the end
  // included.
  for (int i = 0; i < 768; ++i) pc::outportb(0x3C9, 33);
  pc::BiosSetMode(0x13);
  struct Rgb {
    int r, g, b;
  };
  // By index: colours 0-15, greys 16-31, hue rings from 32, 104 and 176 for the three intensities
  // (3 * 24 entries each), black from 248.
  const Rgb expected[256] = {
      // the 16 CGA/EGA colours
      {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
      // 16 greys
      {0, 0, 0}, {5, 5, 5}, {8, 8, 8}, {11, 11, 11}, {14, 14, 14}, {17, 17, 17}, {20, 20, 20}, {24, 24, 24},
      {28, 28, 28}, {32, 32, 32}, {36, 36, 36}, {40, 40, 40}, {45, 45, 45}, {50, 50, 50}, {56, 56, 56}, {63, 63, 63},
      // high intensity: high, medium, low saturation
      {0, 0, 63}, {16, 0, 63}, {31, 0, 63}, {47, 0, 63}, {63, 0, 63}, {63, 0, 47}, {63, 0, 31}, {63, 0, 16},
      {63, 0, 0}, {63, 16, 0}, {63, 31, 0}, {63, 47, 0}, {63, 63, 0}, {47, 63, 0}, {31, 63, 0}, {16, 63, 0},
      {0, 63, 0}, {0, 63, 16}, {0, 63, 31}, {0, 63, 47}, {0, 63, 63}, {0, 47, 63}, {0, 31, 63}, {0, 16, 63},
      {31, 31, 63}, {39, 31, 63}, {47, 31, 63}, {55, 31, 63}, {63, 31, 63}, {63, 31, 55}, {63, 31, 47}, {63, 31, 39},
      {63, 31, 31}, {63, 39, 31}, {63, 47, 31}, {63, 55, 31}, {63, 63, 31}, {55, 63, 31}, {47, 63, 31}, {39, 63, 31},
      {31, 63, 31}, {31, 63, 39}, {31, 63, 47}, {31, 63, 55}, {31, 63, 63}, {31, 55, 63}, {31, 47, 63}, {31, 39, 63},
      {45, 45, 63}, {49, 45, 63}, {54, 45, 63}, {58, 45, 63}, {63, 45, 63}, {63, 45, 58}, {63, 45, 54}, {63, 45, 49},
      {63, 45, 45}, {63, 49, 45}, {63, 54, 45}, {63, 58, 45}, {63, 63, 45}, {58, 63, 45}, {54, 63, 45}, {49, 63, 45},
      {45, 63, 45}, {45, 63, 49}, {45, 63, 54}, {45, 63, 58}, {45, 63, 63}, {45, 58, 63}, {45, 54, 63}, {45, 49, 63},
      // medium intensity
      {0, 0, 28}, {7, 0, 28}, {14, 0, 28}, {21, 0, 28}, {28, 0, 28}, {28, 0, 21}, {28, 0, 14}, {28, 0, 7},
      {28, 0, 0}, {28, 7, 0}, {28, 14, 0}, {28, 21, 0}, {28, 28, 0}, {21, 28, 0}, {14, 28, 0}, {7, 28, 0},
      {0, 28, 0}, {0, 28, 7}, {0, 28, 14}, {0, 28, 21}, {0, 28, 28}, {0, 21, 28}, {0, 14, 28}, {0, 7, 28},
      {14, 14, 28}, {17, 14, 28}, {21, 14, 28}, {24, 14, 28}, {28, 14, 28}, {28, 14, 24}, {28, 14, 21}, {28, 14, 17},
      {28, 14, 14}, {28, 17, 14}, {28, 21, 14}, {28, 24, 14}, {28, 28, 14}, {24, 28, 14}, {21, 28, 14}, {17, 28, 14},
      {14, 28, 14}, {14, 28, 17}, {14, 28, 21}, {14, 28, 24}, {14, 28, 28}, {14, 24, 28}, {14, 21, 28}, {14, 17, 28},
      {20, 20, 28}, {22, 20, 28}, {24, 20, 28}, {26, 20, 28}, {28, 20, 28}, {28, 20, 26}, {28, 20, 24}, {28, 20, 22},
      {28, 20, 20}, {28, 22, 20}, {28, 24, 20}, {28, 26, 20}, {28, 28, 20}, {26, 28, 20}, {24, 28, 20}, {22, 28, 20},
      {20, 28, 20}, {20, 28, 22}, {20, 28, 24}, {20, 28, 26}, {20, 28, 28}, {20, 26, 28}, {20, 24, 28}, {20, 22, 28},
      // low intensity
      {0, 0, 16}, {4, 0, 16}, {8, 0, 16}, {12, 0, 16}, {16, 0, 16}, {16, 0, 12}, {16, 0, 8}, {16, 0, 4},
      {16, 0, 0}, {16, 4, 0}, {16, 8, 0}, {16, 12, 0}, {16, 16, 0}, {12, 16, 0}, {8, 16, 0}, {4, 16, 0},
      {0, 16, 0}, {0, 16, 4}, {0, 16, 8}, {0, 16, 12}, {0, 16, 16}, {0, 12, 16}, {0, 8, 16}, {0, 4, 16},
      {8, 8, 16}, {10, 8, 16}, {12, 8, 16}, {14, 8, 16}, {16, 8, 16}, {16, 8, 14}, {16, 8, 12}, {16, 8, 10},
      {16, 8, 8}, {16, 10, 8}, {16, 12, 8}, {16, 14, 8}, {16, 16, 8}, {14, 16, 8}, {12, 16, 8}, {10, 16, 8},
      {8, 16, 8}, {8, 16, 10}, {8, 16, 12}, {8, 16, 14}, {8, 16, 16}, {8, 14, 16}, {8, 12, 16}, {8, 10, 16},
      {11, 11, 16}, {12, 11, 16}, {13, 11, 16}, {15, 11, 16}, {16, 11, 16}, {16, 11, 15}, {16, 11, 13}, {16, 11, 12},
      {16, 11, 11}, {16, 12, 11}, {16, 13, 11}, {16, 15, 11}, {16, 16, 11}, {15, 16, 11}, {13, 16, 11}, {12, 16, 11},
      {11, 16, 11}, {11, 16, 12}, {11, 16, 13}, {11, 16, 15}, {11, 16, 16}, {11, 15, 16}, {11, 13, 16}, {11, 12, 16},
      // black
      {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
  };
  const auto dac = Dac();
  for (int i = 0; i < 256; ++i) {
    // The DAC comes back as a flat list of red, green, blue, so entry 32 sits at positions 96 to
    // 98.
    EXPECT_EQ(dac[3 * i], expected[i].r) << "entry " << i;
    EXPECT_EQ(dac[3 * i + 1], expected[i].g) << "entry " << i;
    EXPECT_EQ(dac[3 * i + 2], expected[i].b) << "entry " << i;
  }
}

TEST_F(VideoTest, ModeSetClearsTheFrameUnlessBit7IsSet) {
  pc::BiosSetMode(0x13);
  std::memset(pc::vram, 0x5A, sizeof pc::vram);
  // Entry 0 is black by default. Making it 9, 9, 9 lets the check after the mode set tell a reload
  // from colours left as they were.
  pc::outportb(0x3C8, 0);
  pc::outportb(0x3C9, 9);
  pc::outportb(0x3C9, 9);
  pc::outportb(0x3C9, 9);

  // Leaves the DAC in the middle of an access: read index 30, write index 40, and one of three
  // components sent. The mode set must not let this leftover position leak into later writes.
  pc::outportb(0x3C7, 30);
  pc::outportb(0x3C8, 40);
  pc::outportb(0x3C9, 9);  // an entry half written

  // 0x93 is mode 0x13 with bit 7 (0x80) added.
  pc::BiosSetMode(0x93);
  EXPECT_EQ(pc::BiosGetMode(), 0x93);
  EXPECT_TRUE(std::all_of(std::begin(pc::vram), std::end(pc::vram), [](int c) { return c == 0x5A; }));
  EXPECT_EQ(Dac()[0], 0) << "default colours are loaded also with bit 7";
  const auto shown = pc::testing::Screenshot();
  // Entry 0x5A (90) is 63, 54, 45 in the default table, so a kept frame cannot be mistaken for a
  // black screen.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(shown.rgb[k], pc::detail::Expand6To8(Dac()[3 * 0x5A + k])) << "the kept frame shows";
  }
  // The BIOS loaded the colours through the DAC: its writes went round to
  // entry 0, from red.
  EXPECT_EQ(pc::inportb(0x3C8), 0);
  EXPECT_EQ(pc::inportb(0x3C7), 0) << "the last access was a write";
  // No index is set first, on purpose: the values reach entry 0 as red, green, blue only if the
  // mode set also ended the half-written entry. A leftover component count would shift them.
  for (const std::uint8_t c : std::initializer_list<std::uint8_t>{1, 2, 3}) pc::outportb(0x3C9, c);
  const auto written = Dac();
  EXPECT_EQ(std::vector<int>(written.begin(), written.begin() + 3), (std::vector<int>{1, 2, 3}));

  // Without bit 7 the frame is cleared even though the machine is already in this mode.
  pc::BiosSetMode(0x13);
  EXPECT_EQ(pc::BiosGetMode(), 0x13);
  EXPECT_TRUE(std::all_of(std::begin(pc::vram), std::end(pc::vram), [](int c) { return c == 0; }));

  pc::BiosSetMode(0x07);
  EXPECT_EQ(pc::BiosGetMode(), 0x07);
  // The log keeps the bytes as they were requested, bit 7 included, in call order.
  EXPECT_EQ(ModeHistory(), (std::vector<std::uint8_t>{0x13, 0x93, 0x13, 0x07}));
}

TEST_F(VideoTest, UnknownModeChangesNothing) {
  pc::BiosSetMode(0x13);
  pc::vram[100] = 7;
  const auto dac = Dac();
  pc::BiosSetMode(0x55);
  EXPECT_EQ(pc::BiosGetMode(), 0x13);
  EXPECT_EQ(pc::vram[100], 7);
  EXPECT_EQ(Dac(), dac);
  // The log records requests, not successful changes, so a refused mode still appears in it.
  EXPECT_EQ(ModeHistory().back(), 0x55);
}

// The BIOS knows the text and CGA modes 0-7, the EGA/VGA modes 0Dh-13h and
// nothing else; bit 7 (keep the frame) picks the same mode. Each known mode
// loads the colours of its family: the 64 EGA colours (rgbRGB, each bit a
// third or two thirds of full), the four greys of the monochrome modes, or the
// mode-13h table.
TEST_F(VideoTest, EachKnownModeLoadsTheColoursOfItsFamily) {
  // Modes 0 to 13h: E EGA, M monochrome, V mode 13h, - unknown.
  constexpr std::string_view kFamilies = "EEEEEEEM-----EEMEEEV";
  // One row gives the expected colour of one DAC entry under each family; a grey needs a single
  // number, used for all three components.
  struct Entry {
    int index;
    int ega[3], mono, vga[3];
  };
  // In the EGA column, index 0x14 is 010100 in binary: g adds 21 to green and R adds 42 to red,
  // giving 42, 21, 0. In the grey column bit 3 adds 42 and bit 4 adds 21, so 0x18 gives 63. Rows
  // 0x40 and 0xFF lie past the 64 loaded entries.
  const Entry entries[] = {
      {0x00, {0, 0, 0}, 0, {0, 0, 0}},      {0x01, {0, 0, 42}, 0, {0, 0, 42}},
      {0x02, {0, 42, 0}, 0, {0, 42, 0}},     {0x04, {42, 0, 0}, 0, {42, 0, 0}},
      {0x07, {42, 42, 42}, 0, {42, 42, 42}}, {0x08, {0, 0, 21}, 42, {21, 21, 21}},
      {0x10, {0, 21, 0}, 21, {0, 0, 0}},     {0x14, {42, 21, 0}, 21, {14, 14, 14}},
      {0x18, {0, 21, 21}, 63, {28, 28, 28}}, {0x20, {21, 0, 0}, 0, {0, 0, 63}},
      {0x26, {63, 42, 0}, 0, {63, 0, 31}},   {0x38, {21, 21, 21}, 63, {31, 31, 63}},
      {0x3B, {21, 63, 63}, 63, {55, 31, 63}}, {0x3F, {63, 63, 63}, 63, {63, 31, 39}},
      {0x40, {0, 0, 0}, 0, {63, 31, 31}},    {0xFF, {0, 0, 0}, 0, {0, 0, 0}},
  };
  for (int mode = 0; mode < 0x100; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // Bit 7 is masked off before the lookup, so 0x8F is treated as 0x0F, monochrome. Masked
    // numbers from 0x14 up lie beyond the string and count as unknown.
    const char family = (mode & 0x7F) < static_cast<int>(kFamilies.size()) ? kFamilies[mode & 0x7F] : '-';
    // SetUp runs once for the whole test, so each round resets the machine itself, then enters
    // mode 13h with a marked DAC. A refused mode must leave exactly that state.
    pc::testing::Reset();
    pc::BiosSetMode(0x13);
    pc::outportb(0x3C8, 0);
    for (int i = 0; i < 768; ++i) pc::outportb(0x3C9, 33);
    const auto before = Dac();
    pc::BiosSetMode(static_cast<std::uint8_t>(mode));
    if (family == '-') {
      EXPECT_EQ(pc::BiosGetMode(), 0x13);
      EXPECT_EQ(Dac(), before);
      continue;
    }
    EXPECT_EQ(pc::BiosGetMode(), mode);
    const auto dac = Dac();
    for (const Entry& e : entries) {
      const int mono[3] = {e.mono, e.mono, e.mono};
      // Unknown modes have already left the loop body, so the last choice can only be mode 13h.
      const int* rgb = family == 'E' ? e.ega : family == 'M' ? mono : e.vga;
      EXPECT_EQ((std::vector<int>{dac[3 * e.index], dac[3 * e.index + 1], dac[3 * e.index + 2]}),
                (std::vector<int>{rgb[0], rgb[1], rgb[2]}))
          << "entry " << e.index << ", family " << family;
    }
    // The 33s written above must have been replaced by black from component 192 on.
    if (family != 'V') {
      EXPECT_TRUE(std::all_of(dac.begin() + 3 * 64, dac.end(), [](int c) { return c == 0; }))
          << "64 entries, the rest black";
    }
  }
}

TEST_F(VideoTest, DisplayShowsTheFrameThroughTheDacInMode13hOnly) {
  pc::BiosSetMode(0x13);
  pc::outportb(0x3C8, 200);
  for (const std::uint8_t c : std::initializer_list<std::uint8_t>{63, 32, 1}) pc::outportb(0x3C9, c);
  // Row 5, column 7 is byte 1607 of the frame; at three bytes a pixel its colour starts at 4821 in
  // the screenshot.
  pc::vram[5 * 320 + 7] = 200;
  auto picture = pc::testing::Screenshot();
  ASSERT_EQ(picture.rgb.size(), 320u * 200 * 3);
  const std::size_t at = (5 * 320 + 7) * 3;
  EXPECT_EQ(picture.rgb[at], 255);
  EXPECT_EQ(picture.rgb[at + 1], pc::detail::Expand6To8(32));
  EXPECT_EQ(picture.rgb[at + 2], pc::detail::Expand6To8(1));
  EXPECT_EQ(picture.rgb[at + 3], 0) << "its neighbour shows entry 0, black";

  // Because bit 7 keeps the frame, pixel 200 is still in memory, and the black picture comes from
  // the mode rather than from an erased frame.
  pc::BiosSetMode(0x83);  // text mode, frame kept
  picture = pc::testing::Screenshot();
  EXPECT_TRUE(std::all_of(picture.rgb.begin(), picture.rgb.end(), [](int c) { return c == 0; }));
}

// The nearest 8-bit value to c * 255 / 63 (never a tie): within half a step.
TEST(Expand6To8, EveryValueIsTheNearestEightBitLevel) {
  for (unsigned c = 0; c < 64; ++c) {
    const unsigned got = pc::detail::Expand6To8(c);
    // Both bounds are multiplied by 126 to stay in whole numbers, and the half step is added
    // rather than subtracted so that unsigned values cannot wrap at c = 0. For c = 32 the level
    // 130 passes: 16380 <= 16383. 129 fails the lower bound, since 16317 < 16320.
    EXPECT_LE(2 * got * 63, 2 * c * 255 + 63) << c;
    EXPECT_GE(2 * got * 63 + 63, 2 * c * 255) << c;
  }
  EXPECT_EQ(pc::detail::Expand6To8(0), 0);
  EXPECT_EQ(pc::detail::Expand6To8(63), 255);
}

}  // namespace
