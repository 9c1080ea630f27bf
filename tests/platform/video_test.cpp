// BIOS video modes, their default colours, and what the display shows.
#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>

namespace {

using pc::testing::Dac;
using pc::testing::ModeHistory;

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::Reset(); }
};

TEST_F(VideoTest, MachineStartsInTextMode3) {
  EXPECT_EQ(pc::BiosGetMode(), 3);
  EXPECT_TRUE(ModeHistory().empty());
  const auto picture = pc::testing::Screenshot();
  EXPECT_TRUE(std::all_of(picture.rgb.begin(), picture.rgb.end(), [](int c) { return c == 0; }));
}

// Spot checks across the VGA BIOS's mode-13h table: the 16 CGA/EGA colours,
// the 16 greys, the nine 24-entry hue rings, then black.
TEST_F(VideoTest, Mode13hLoadsTheStandardColours) {
  pc::outportb(0x3C8, 0);
  for (int i = 0; i < 768; ++i) pc::outportb(0x3C9, 33);
  pc::BiosSetMode(0x13);
  struct Entry {
    int index, r, g, b;
  };
  const Entry expected[] = {
      {0, 0, 0, 0},       {1, 0, 0, 42},      {6, 42, 21, 0},     {7, 42, 42, 42},
      {8, 21, 21, 21},    {9, 21, 21, 63},    {14, 63, 63, 21},   {15, 63, 63, 63},
      {16, 0, 0, 0},      {17, 5, 5, 5},      {24, 28, 28, 28},   {31, 63, 63, 63},
      {32, 0, 0, 63},     {33, 16, 0, 63},    {36, 63, 0, 63},    {40, 63, 0, 0},
      {41, 63, 16, 0},    {44, 63, 63, 0},    {48, 0, 63, 0},     {52, 0, 63, 63},
      {55, 0, 16, 63},    {56, 31, 31, 63},   {80, 45, 45, 63},   {104, 0, 0, 28},
      {112, 28, 0, 0},    {128, 14, 14, 28},  {152, 20, 20, 28},  {176, 0, 0, 16},
      {200, 8, 8, 16},    {224, 11, 11, 16},  {247, 11, 12, 16},  {248, 0, 0, 0},
      {255, 0, 0, 0}};
  const auto dac = Dac();
  for (const Entry& e : expected) {
    EXPECT_EQ(dac[3 * e.index], e.r) << "entry " << e.index;
    EXPECT_EQ(dac[3 * e.index + 1], e.g) << "entry " << e.index;
    EXPECT_EQ(dac[3 * e.index + 2], e.b) << "entry " << e.index;
  }
  EXPECT_TRUE(std::all_of(dac.begin() + 3 * 248, dac.end(), [](int c) { return c == 0; }));
}

TEST_F(VideoTest, ModeSetClearsTheFrameUnlessBit7IsSet) {
  pc::BiosSetMode(0x13);
  std::memset(pc::vram, 0x5A, sizeof pc::vram);
  pc::outportb(0x3C8, 0);
  pc::outportb(0x3C9, 9);
  pc::outportb(0x3C9, 9);
  pc::outportb(0x3C9, 9);

  pc::BiosSetMode(0x93);
  EXPECT_EQ(pc::BiosGetMode(), 0x93);
  EXPECT_TRUE(std::all_of(std::begin(pc::vram), std::end(pc::vram), [](int c) { return c == 0x5A; }));
  EXPECT_EQ(Dac()[0], 0) << "default colours are loaded also with bit 7";

  pc::BiosSetMode(0x13);
  EXPECT_EQ(pc::BiosGetMode(), 0x13);
  EXPECT_TRUE(std::all_of(std::begin(pc::vram), std::end(pc::vram), [](int c) { return c == 0; }));

  pc::BiosSetMode(0x07);
  EXPECT_EQ(pc::BiosGetMode(), 0x07);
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
  EXPECT_EQ(ModeHistory().back(), 0x55);
}

TEST_F(VideoTest, DisplayShowsTheFrameThroughTheDacInMode13hOnly) {
  pc::BiosSetMode(0x13);
  pc::outportb(0x3C8, 200);
  for (const std::uint8_t c : std::initializer_list<std::uint8_t>{63, 32, 1}) pc::outportb(0x3C9, c);
  pc::vram[5 * 320 + 7] = 200;
  auto picture = pc::testing::Screenshot();
  ASSERT_EQ(picture.rgb.size(), 320u * 200 * 3);
  const std::size_t at = (5 * 320 + 7) * 3;
  EXPECT_EQ(picture.rgb[at], 255);
  EXPECT_EQ(picture.rgb[at + 1], pc::detail::Expand6To8(32));
  EXPECT_EQ(picture.rgb[at + 2], pc::detail::Expand6To8(1));
  EXPECT_EQ(picture.rgb[at + 3], 0) << "its neighbour shows entry 0, black";

  pc::BiosSetMode(0x83);  // text mode, frame kept
  picture = pc::testing::Screenshot();
  EXPECT_TRUE(std::all_of(picture.rgb.begin(), picture.rgb.end(), [](int c) { return c == 0; }));
}

// The nearest 8-bit value to c * 255 / 63 (never a tie): within half a step.
TEST(Expand6To8, EveryValueIsTheNearestEightBitLevel) {
  for (unsigned c = 0; c < 64; ++c) {
    const unsigned got = pc::detail::Expand6To8(c);
    EXPECT_LE(2 * got * 63, 2 * c * 255 + 63) << c;
    EXPECT_GE(2 * got * 63 + 63, 2 * c * 255) << c;
  }
  EXPECT_EQ(pc::detail::Expand6To8(0), 0);
  EXPECT_EQ(pc::detail::Expand6To8(63), 255);
}

}  // namespace
