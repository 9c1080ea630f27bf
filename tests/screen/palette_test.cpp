// Screen modes and the DAC: the primitives, fills, fades, colour search,
// cycling and grey levels, on the headless machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/testing.h"
#include "screen/screen.h"
#include "tests/support/machine.h"

namespace {

using Rgb = std::array<int, 3>;

// The globals as the program finds them, taken before any test runs.
const struct StartValues {
  // The four frame pointers are copied as pointers and not the pixels behind them, so the start
  // test compares which frame each one named, whatever later tests draw there.
  unsigned char* current = currentScr;
  unsigned char* display = displayScr;
  unsigned char* process = processScr;
  unsigned char* backgrd = backgrdScr;
  std::array<int, 4> clip{clipXMin, clipYMin, clipXMax, clipYMax};
  std::array<int, 3> pen{crntX, crntY, crntColor};
  // Two pointers in braces pick the vector's range constructor, since a pointer does not convert
  // to std::int8_t. All 768 bytes (256 entries of 3) are therefore copied, and later writes to
  // palette do not show here.
  std::vector<std::int8_t> saved{palette, palette + 768};
} kAtStart;

// A plain TEST without the fixture: it reads nothing but the snapshot, so neither the order of the
// tests nor what they leave in the globals can change its result.
TEST(ScreenGlobalsTest, StartOnTheVgaFrameWithTheWholeClipAndNoColours) {
  EXPECT_EQ(kAtStart.current, pc::vram);
  EXPECT_EQ(kAtStart.display, pc::vram);
  EXPECT_EQ(kAtStart.process, pc::vram);
  EXPECT_EQ(kAtStart.backgrd, pc::vram);
  EXPECT_EQ(kAtStart.clip, (std::array<int, 4>{0, 0, 319, 199}));
  EXPECT_EQ(kAtStart.pen, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(kAtStart.saved, std::vector<std::int8_t>(768, 0));
}

// GoogleTest builds a new fixture for each test, so the mode history and the clock start afresh.
// The helpers keep two sets of colours apart: the DAC, which is what shows, and the global
// palette, which is what is saved. Most tests set one of them, run a Screen method and check both.
class PaletteTest : public ::testing::Test {
 protected:
  // Members are built in the order they stand and destroyed in reverse. The machine must stay
  // above scr: the Screen constructor switches the mode on it, and the destructor may still switch
  // the mode back.
  test_support::FreshMachine machine;
  Screen scr{0x13};

  static Rgb DacEntry(const std::vector<std::uint8_t>& dac, int i) {
    return {dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
  }
  // Asks for the DAC anew on each call, so it gives the colours of this moment. For a snapshot
  // taken during a fade, pass the snapshot to the form with two arguments.
  static Rgb DacEntry(int i) { return DacEntry(pc::testing::Dac(), i); }
  // An all-black DAC with these entries.
  void BlackDacWith(const std::vector<std::pair<int, Rgb>>& entries) {
    // Set is 0 here, so the saved palette stays as the test left it and only the DAC turns black.
    scr.FillRGB(0, 256, 0, 0, 0, 0);
    for (const auto& [i, rgb] : entries) {
      test_support::SetDac(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(rgb[0]),
                           static_cast<std::uint8_t>(rgb[1]), static_cast<std::uint8_t>(rgb[2]));
    }
  }
  // The saved bytes are signed: a component stored as 200 comes back as -56, so it compares equal
  // to the -56 a test gave to Save and not to what the DAC shows.
  static Rgb Saved(int i) { return {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]}; }
  // A refresh takes all 256 entries, the first and the last among them.
  static void ExpectSavedAsDac() {
    // A failing ASSERT leaves this helper but not the test that called it, so the checks after the
    // call still run.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Saved(i), DacEntry(i)) << i;
  }
  // Changes the saved palette alone. Nothing reaches the DAC until the test calls a fade, Gray or
  // another method that transfers it.
  static void Save(int i, Rgb c) {
    for (int k = 0; k < 3; ++k) palette[3 * i + k] = static_cast<std::int8_t>(c[k]);
  }
  // A fade delay of 64 counts an entry makes each step last 5 ms; the clock
  // reaches the step's end in the wait before its last entry (255).
  static constexpr int kFiveMsSteps = 64;
  // The DAC at the end of each step while action runs: entries 0 .. 254.
  static std::vector<std::vector<std::uint8_t>> DacPerStep(const std::function<void()>& action) {
    // The scheduled lambdas hold a reference to this local vector, so action must carry the clock
    // 320 ms forward (64 steps of 5 ms) before the function returns. Callers check for 64
    // snapshots, which also shows that every one was taken.
    std::vector<std::vector<std::uint8_t>> seen;
    const std::uint64_t start = pc::testing::NowMs();
    for (std::uint64_t step = 1; step <= 64; ++step) {
      // Times count from the clock at entry, not from 0, so a second fade in the same test is
      // sampled at its own step ends: one that starts at 320 ms is first read at 325 ms.
      pc::testing::ScheduleAction(start + 5 * step, [&seen] { seen.push_back(pc::testing::Dac()); });
    }
    action();
    return seen;
  }
};

// ---- Modes -----------------------------------------------------------------

TEST_F(PaletteTest, ObjectsSwitchOnlyWhenTheModeDiffersAndRestoreOnlyTheirOwn) {
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13}));
  EXPECT_EQ(scr.oldMode, 3);
  // A marker: had the second object loaded the palette again, the byte checked after the block
  // would no longer be 9.
  std::memset(palette, 9, sizeof palette);
  {
    Screen same(0x13);
    EXPECT_EQ(same.oldMode, 0x13);
    EXPECT_EQ(same.crntMode, 0x13);
  }
  // Checked after the block, so it covers the destructor too: an object that found its mode
  // already showing neither sets it nor restores it.
  EXPECT_EQ(pc::testing::ModeHistory().size(), 1u);
  EXPECT_EQ(palette[100], 9);

  {
    Screen mono(7);
    EXPECT_EQ(pc::testing::ModeHistory().back(), 7);
    // The palette holds what the BIOS loaded for mode 7.
    const auto dac = pc::testing::Dac();
    for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], dac[i]) << i;
    // Leaves mode 7 by hand before the object dies. Its destructor then finds another mode than
    // its own showing and switches nothing, so the history ends with a single 0x13 after the 7.
    mono.SetMode(0x13);
  }
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13, 7, 0x13}));

  // An object that switched the mode and still shows its own puts it back.
  { Screen text(3); }
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13, 7, 0x13, 3, 0x13}));
}

TEST_F(PaletteTest, GetModeClearsBit7) {
  // 0x93 is 0x13 with bit 7 (0x80) set.
  pc::BiosSetMode(0x93);
  EXPECT_EQ(scr.GetMode(), 0x13);
}

TEST_F(PaletteTest, SetColorMakesTheCurrentColour) {
  crntColor = 0;
  scr.SetColor(9);
  EXPECT_EQ(crntColor, 9);
  scr.SetColor(-3);
  EXPECT_EQ(crntColor, -3);
}

TEST_F(PaletteTest, ResetModeTwiceSwitchesOnce) {
  scr.ResetMode();
  scr.ResetMode();
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13, 3}));
  EXPECT_EQ(scr.crntMode, 3);
}

// ---- DAC primitives ----------------------------------------------------------

TEST_F(PaletteTest, PaletteRunsUseTheEntriesOwnPlaces) {
  // A background colour unlike the two entries set next, so a run that starts early or ends late
  // would be seen in entries 9 and 12.
  scr.FillRGB(0, 256, 1, 2, 3, 0);
  scr.SetRGB(10, 40, 41, 42, 0);
  scr.SetRGB(11, 50, 51, 52, 0);
  std::int8_t pal[768];
  std::memset(pal, 99, sizeof pal);
  scr.GetPalette(pal, 10, 2);
  for (int i = 0; i < 768; ++i) {
    // Entry 10 starts at byte 3 x 10 = 30, and two entries end at byte 35. Byte 34, for example,
    // is the green of entry 11: 50 + 34 - 33 = 51. Bytes outside the run must keep the 99.
    const int want = i >= 30 && i <= 35 ? (i < 33 ? 40 + i - 30 : 50 + i - 33) : 99;
    ASSERT_EQ(pal[i], want) << i;
  }

  // SetPalette takes bytes 30..35 only: any other byte would show as 63.
  std::memset(pal, 0x7F, sizeof pal);
  const std::int8_t run[6] = {5, 6, 7, 8, 9, 10};
  std::memcpy(pal + 30, run, sizeof run);
  scr.SetPalette(pal, 10, 2);
  const auto dac = pc::testing::Dac();
  EXPECT_EQ(DacEntry(dac, 10), (Rgb{5, 6, 7}));
  EXPECT_EQ(DacEntry(dac, 11), (Rgb{8, 9, 10}));
  EXPECT_EQ(DacEntry(dac, 9), (Rgb{1, 2, 3}));
  EXPECT_EQ(DacEntry(dac, 12), (Rgb{1, 2, 3}));

  std::int8_t r, g, b;
  scr.GetRGB(11, &r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{8, 9, 10}));
}

// The value 2 shows that SetRGB compares set with 1 and does not merely test for non-zero;
// FillColor below behaves differently.
TEST_F(PaletteTest, SetRgbSavesOnlyWhenSetIsOne) {
  for (const std::int8_t set : std::initializer_list<std::int8_t>{0, 1, 2}) {
    SCOPED_TRACE(set);
    std::memset(palette, 0, sizeof palette);
    scr.SetRGB(5, 10, 20, 30, set);
    EXPECT_EQ(DacEntry(5), (Rgb{10, 20, 30}));
    EXPECT_EQ(Saved(5), set == 1 ? (Rgb{10, 20, 30}) : (Rgb{0, 0, 0}));
    EXPECT_EQ(Saved(4), (Rgb{0, 0, 0}));
    EXPECT_EQ(Saved(6), (Rgb{0, 0, 0}));
  }
  // Saved unreduced, shown in 6 bits.
  scr.SetRGB(1, 100, 64, 63, 1);
  EXPECT_EQ(Saved(1), (Rgb{100, 64, 63}));
  // The DAC keeps the low six bits: 100 & 63 = 36 and 64 & 63 = 0, while 63 fits unchanged.
  EXPECT_EQ(DacEntry(1), (Rgb{36, 0, 63}));
}

TEST_F(PaletteTest, FillRgbFillsTheRunAndRefreshesOnlyForSetOne) {
  scr.FillRGB(0, 256, 0, 0, 0, 0);
  std::memset(palette, 0, sizeof palette);
  // Set is 2, so the DAC changes but the saved palette must still read 0 at entry 21.
  scr.FillRGB(20, 3, 7, 8, 9, 2);
  EXPECT_EQ(DacEntry(19), (Rgb{0, 0, 0}));
  EXPECT_EQ(DacEntry(20), (Rgb{7, 8, 9}));
  EXPECT_EQ(DacEntry(22), (Rgb{7, 8, 9}));
  EXPECT_EQ(DacEntry(23), (Rgb{0, 0, 0}));
  EXPECT_EQ(Saved(21), (Rgb{0, 0, 0}));
  // Entries 0 and 255 change behind the saved palette's back and lie outside the run at 20, so a
  // refresh of the run alone would fail the last check.
  test_support::SetDac(0, 4, 5, 6);
  test_support::SetDac(255, 6, 5, 4);
  scr.FillRGB(20, 0, 1, 1, 1, 1);  // transfers nothing, still refreshes
  EXPECT_EQ(Saved(21), (Rgb{7, 8, 9}));
  EXPECT_EQ(DacEntry(20), (Rgb{7, 8, 9}));
  ExpectSavedAsDac();
}

TEST_F(PaletteTest, FillColorCopiesOneEntryAndRefreshesForAnyNonZeroSet) {
  for (int i = 0; i < 256; ++i) scr.SetRGB(static_cast<std::uint8_t>(i), 1, 2, 3, 0);
  scr.SetRGB(7, 30, 40, 50, 0);
  std::memset(palette, 0, sizeof palette);
  // The source, entry 7, lies inside the target run 0 .. 15, so the fill must go on with the same
  // colour after passing over its own source.
  scr.FillColor(7, 0, 16, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(DacEntry(i), (Rgb{30, 40, 50})) << i;
  EXPECT_EQ(DacEntry(16), (Rgb{1, 2, 3}));
  EXPECT_EQ(Saved(0), (Rgb{0, 0, 0}));
  // Unlike FillRGB, a set of 2 refreshes here. Entry 16 was never filled by this call, yet its
  // saved colour follows the DAC, since the refresh is not limited to the run.
  scr.FillColor(7, 100, 1, 2);
  EXPECT_EQ(Saved(100), (Rgb{30, 40, 50}));
  EXPECT_EQ(Saved(16), (Rgb{1, 2, 3}));
  ExpectSavedAsDac();
}

// ---- Fades -------------------------------------------------------------------

TEST_F(PaletteTest, ImmediateFades) {
  // Values stay within 0 .. 63, so the DAC shows them unreduced and can be compared with them
  // directly.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::int8_t>(i % 64);
  scr.FadeOut(0);
  for (const auto c : pc::testing::Dac()) ASSERT_EQ(c, 0);
  EXPECT_EQ(palette[700], 700 % 64);
  scr.FadeIn(0);
  const auto dac = pc::testing::Dac();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], i % 64) << i;
  EXPECT_EQ(pc::testing::NowMs(), 0u);
}

// Components to follow: 63, 1, 30, 0 and 2.
constexpr Rgb kFirst{63, 1, 30};
constexpr Rgb kSecond{0, 2, 63};

TEST_F(PaletteTest, FadeOutLowersEveryComponentByOneAStep) {
  Save(0, kFirst);
  // Entry 200 lies far from entry 0, so a step that handled just the first entries would be
  // noticed.
  Save(200, kSecond);
  const auto seen = DacPerStep([&] { scr.FadeOut(kFiveMsSteps); });
  ASSERT_EQ(seen.size(), 64u);
  for (int s = 1; s <= 64; ++s) {
    for (int k = 0; k < 3; ++k) {
      // Snapshot s - 1 holds the end of step s. A component of 30 reads 20 after step 10, reaches
      // 0 in step 30 and must stay there instead of wrapping.
      ASSERT_EQ(DacEntry(seen[s - 1], 0)[k], std::max(kFirst[k] - s, 0)) << s;
      ASSERT_EQ(DacEntry(seen[s - 1], 200)[k], std::max(kSecond[k] - s, 0)) << s;
    }
  }
  for (const auto c : pc::testing::Dac()) ASSERT_EQ(c, 0);
  EXPECT_EQ(Saved(0), kFirst);
}

TEST_F(PaletteTest, FadeInRaisesEachComponentInItsLastSteps) {
  std::memset(palette, 0, sizeof palette);
  Save(0, kFirst);
  Save(200, kSecond);
  const auto seen = DacPerStep([&] { scr.FadeIn(kFiveMsSteps); });
  ASSERT_EQ(seen.size(), 64u);
  for (int s = 1; s <= 64; ++s) {
    for (int k = 0; k < 3; ++k) {
      // A component c stays 0 until step 65 - c and then rises by one a step, so all of them
      // arrive together in step 64. For 30, step 34 still shows 0, step 35 shows 1 and step 64
      // shows 30.
      ASSERT_EQ(DacEntry(seen[s - 1], 0)[k], std::max(kFirst[k] + s - 64, 0)) << s;
      ASSERT_EQ(DacEntry(seen[s - 1], 200)[k], std::max(kSecond[k] + s - 64, 0)) << s;
    }
  }
  // Target 63 first rises in step 2, target 1 only in step 64.
  EXPECT_EQ(DacEntry(seen[0], 0)[0], 0);
  EXPECT_EQ(DacEntry(seen[1], 0)[0], 1);
  EXPECT_EQ(DacEntry(seen[62], 0)[1], 0);
  EXPECT_EQ(DacEntry(seen[63], 0)[1], 1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(DacEntry(i), Saved(i)) << i;
}

// Every component of every entry on its own course: no step of one entry
// reaches into its neighbour's.
TEST_F(PaletteTest, EachComponentFadesOnItsOwn) {
  // 37 is odd, so any 64 bytes in a row take all the values 0 .. 63 and neighbouring bytes always
  // differ. A component that followed its neighbour's course would be caught.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::int8_t>((i * 37) % 64);
  // Each fade starts with the DAC's write index left elsewhere (at entry 10).
  test_support::SetDac(9, 0, 0, 0);
  const auto out = DacPerStep([&] { scr.FadeOut(kFiveMsSteps); });
  EXPECT_EQ(pc::testing::NowMs(), 320u) << "64 steps of 5 ms";
  test_support::SetDac(9, 0, 0, 0);
  const auto in = DacPerStep([&] { scr.FadeIn(kFiveMsSteps); });
  EXPECT_EQ(pc::testing::NowMs(), 640u);
  ASSERT_EQ(out.size(), 64u);
  ASSERT_EQ(in.size(), 64u);
  for (int s = 1; s <= 64; ++s) {
    // Entry 255 is left out: the snapshot is taken in the wait just before that entry is written,
    // so it still shows the step before.
    for (int i = 0; i < 255 * 3; ++i) {
      ASSERT_EQ(out[s - 1][i], std::max(palette[i] - s, 0)) << "out, step " << s << ", byte " << i;
      ASSERT_EQ(in[s - 1][i], std::max(palette[i] + s - 64, 0)) << "in, step " << s << ", byte " << i;
    }
  }
}

// Components are compared as signed values: one saved below 0 is never above
// 0 for the fade-out nor above the level for the fade-in, at any step.
TEST_F(PaletteTest, StepsOfTheFadesLeaveNegativeComponentsAlone) {
  std::memset(palette, 0, sizeof palette);
  Save(3, {-56, 20, -1});  // shown in 6 bits as 8 and 63
  const auto out = DacPerStep([&] { scr.FadeOut(kFiveMsSteps); });
  // The fade-out leaves entry 3 showing 8 and 63, yet 0 is expected there from the first step on,
  // so the fade-in has to start from black by itself.
  const auto in = DacPerStep([&] { scr.FadeIn(kFiveMsSteps); });
  ASSERT_EQ(out.size(), 64u);
  ASSERT_EQ(in.size(), 64u);
  for (int s = 1; s <= 64; ++s) {
    ASSERT_EQ(DacEntry(out[s - 1], 3), (Rgb{8, std::max(20 - s, 0), 63})) << "out, step " << s;
    ASSERT_EQ(DacEntry(in[s - 1], 3), (Rgb{0, std::max(20 + s - 64, 0), 0})) << "in, step " << s;
  }
}

TEST_F(PaletteTest, GrayMovesEachComponentOneLevelAStep) {
  std::memset(palette, 0, sizeof palette);
  Save(1, {63, 0, 0});    // grey 18
  Save(2, {0, 63, 0});    // grey 37
  Save(3, {0, 0, 63});    // grey 6
  Save(4, {10, 50, 30});  // grey 35
  // The weights are 30, 59 and 11 hundredths, with the fraction dropped: 63 x 30 = 1890 gives 18,
  // 63 x 59 = 3717 gives 37 and 63 x 11 = 693 gives 6.
  const int grey[] = {0, 18, 37, 6, 35};
  scr.SetRGB(9, 0, 0, 0, 0);  // leaves the DAC's write index at entry 10
  const auto seen = DacPerStep([&] { scr.Gray(kFiveMsSteps, 0); });
  ASSERT_EQ(seen.size(), 64u) << "64 steps, each waiting before every entry";
  for (int s = 1; s <= 64; ++s) {
    for (int i = 0; i < 5; ++i) {
      for (int k = 0; k < 3; ++k) {
        const int from = Saved(i)[k];
        // Each component moves towards the grey from its own side and stops there. Entry 4 (10,
        // 50, 30) with grey 35 shows 20, 40, 35 after step 10: the blue has already arrived and
        // must not overshoot.
        const int shown = from > grey[i] ? std::max(from - s, grey[i]) : std::min(from + s, grey[i]);
        ASSERT_EQ(DacEntry(seen[s - 1], i)[k], shown) << "step " << s << ", entry " << i;
      }
    }
  }
  EXPECT_EQ(pc::testing::NowMs(), 320u);
}

TEST_F(PaletteTest, FadeInWithDelay200TakesASecond) {
  // A delay of 64 gives steps of 5 ms, so 200 gives 200 / 64 x 5 = 15.625 ms, and 64 such steps
  // make 1000 ms. The tolerance leaves room for rounding.
  scr.FadeIn(200);
  EXPECT_NEAR(static_cast<double>(pc::testing::NowMs()), 1000.0, 20.0);
}

TEST_F(PaletteTest, FadeOutThenFadeInShowsThePaletteAgain) {
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::int8_t>((i * 7) % 64);
  scr.FadeOut(3);
  scr.FadeIn(3);
  const auto dac = pc::testing::Dac();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], palette[i]) << i;
}

TEST_F(PaletteTest, NegativeDelayRunsTheStepsWithoutWaiting) {
  // A saved component of -56 (200) is never "above 0": the stepped fade-out
  // leaves it showing in 6 bits, the immediate one would blacken it.
  std::memset(palette, 0, sizeof palette);
  Save(3, {-56, 20, 0});
  // A negative delay is not the immediate case: all 64 steps run, which is enough to bring the 20
  // down to 0, but the clock does not move.
  scr.FadeOut(-1);
  EXPECT_EQ(DacEntry(3), (Rgb{200 & 63, 0, 0}));
  // The stepped fade-in never rises towards it; the immediate one shows it.
  scr.FadeIn(-5);
  EXPECT_EQ(DacEntry(3), (Rgb{0, 20, 0}));
  EXPECT_EQ(pc::testing::NowMs(), 0u);
}

// ---- Colour search -----------------------------------------------------------

TEST_F(PaletteTest, ColorSearchFindsTheNearestLowestEntryBelow100) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Rgb>> entries;  // on an all-black DAC
    Rgb wanted;
    int found;
  };
  // The distance is the sum of the three absolute differences. White against an all-black DAC is
  // 192 away, too far for a match, so the result falls back to 0. In the 64 case entry 2 is 2 away
  // and entry 1 is 8 away; were 64 cut to six bits it would become 0 and the black entry 0 would
  // win.
  const Case cases[] = {
      {"all black, white wanted", {}, {64, 64, 64}, 0},
      {"lowest white", {{9, {63, 63, 63}}, {7, {63, 63, 63}}}, {64, 64, 64}, 7},
      {"tie goes to the lower entry", {{5, {10, 10, 12}}, {3, {10, 12, 10}}}, {10, 10, 10}, 3},
      {"64 finds what 63 finds", {{1, {60, 60, 0}}, {2, {63, 63, 0}}}, {64, 64, 0}, 2},
      {"each component against its own", {{1, {20, 10, 30}}, {2, {10, 30, 20}}, {3, {10, 20, 32}}},
       {10, 20, 30}, 3},
      {"entry 0 as the nearest", {{0, {10, 20, 30}}, {1, {10, 20, 31}}}, {10, 20, 30}, 0},
      {"the last entry", {{255, {40, 41, 42}}}, {40, 41, 42}, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlackDacWith(c.entries);
    EXPECT_EQ(scr.ColorSearch(static_cast<std::int8_t>(c.wanted[0]),
                              static_cast<std::int8_t>(c.wanted[1]),
                              static_cast<std::int8_t>(c.wanted[2])),
              c.found);
  }
}

TEST_F(PaletteTest, ColorSearchTakesOnlyDistancesBelow100) {
  // Every other entry is 189 away from black.
  scr.FillRGB(0, 256, 63, 63, 63, 0);
  // 3 x 33 = 99 is just near enough. One more in blue makes 100, which no longer counts, and the
  // search returns 0 although entry 0 is no match either.
  scr.SetRGB(9, 33, 33, 33, 0);
  EXPECT_EQ(scr.ColorSearch(0, 0, 0), 9);
  scr.SetRGB(9, 33, 33, 34, 0);
  EXPECT_EQ(scr.ColorSearch(0, 0, 0), 0);
}

TEST_F(PaletteTest, FarthestColorTakesTheLowestEntryAtTheGreatestDistance) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Rgb>> entries;  // on an all-black DAC
    int color;
    int found;
  };
  // In the case measured from entry 2 (0, 0, 63), entry 9 is 189 away and entry 1 only 126. In the
  // case from entry 7 (30, 30, 30), entry 8 is 33 + 33 + 30 = 96 away and beats the black entries
  // at 90; this holds only if the blue difference is taken without its sign.
  const Case cases[] = {
      {"every entry alike: the lowest, not the colour itself", {}, 5, 0},
      {"white from black", {{200, {63, 63, 63}}}, 0, 200},
      {"black from the white entry itself", {{200, {63, 63, 63}}}, 200, 0},
      {"tie goes to the lower entry", {{40, {63, 63, 63}}, {30, {63, 63, 63}}}, 0, 30},
      {"the sum of the differences: 90 beats 63", {{3, {63, 0, 0}}, {4, {30, 30, 30}}}, 0, 4},
      {"measured from the colour's own entry",
       {{1, {63, 63, 63}}, {2, {0, 0, 63}}, {9, {63, 63, 0}}}, 2, 9},
      {"a component below counts as much as one above",
       {{7, {30, 30, 30}}, {8, {63, 63, 0}}}, 7, 8},
      {"the last entry", {{255, {1, 0, 0}}}, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlackDacWith(c.entries);
    EXPECT_EQ(scr.FarthestColor(static_cast<std::uint8_t>(c.color)), c.found);
  }
}

// ---- Cycling and grey levels ---------------------------------------------------

TEST_F(PaletteTest, RotateCyclesTheSavedRangeBothWays) {
  const Rgb a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9};
  for (const std::int8_t reverse : std::initializer_list<std::int8_t>{0, 1}) {
    SCOPED_TRACE(reverse);
    std::memset(palette, 0, sizeof palette);
    Save(10, a);
    Save(11, b);
    Save(12, c);
    scr.FillRGB(0, 256, 0, 0, 0, 0);
    scr.Rotate(10, 12, reverse);
    // With reverse 0 each entry takes the colour of the one above it and the first colour goes to
    // the end; otherwise each takes the one below and the last colour goes to the start.
    const std::array<Rgb, 3> want = reverse == 0 ? std::array{b, c, a} : std::array{c, a, b};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Saved(10 + i), want[i]);
      EXPECT_EQ(DacEntry(10 + i), want[i]);
    }
    EXPECT_EQ(Saved(9), (Rgb{0, 0, 0}));
    EXPECT_EQ(Saved(13), (Rgb{0, 0, 0}));
  }
}

// Ranges at both ends of the palette and the whole of it: each colour moves
// one entry, the end one goes round, and only the range reaches the DAC.
TEST_F(PaletteTest, RotateReachesBothEndsOfThePalette) {
  struct Case {
    int start, end;
  };
  // Low six bits in red, the top two in green: entry 200 becomes (8, 3, 5). Every component fits
  // in six bits, and the constant 5 keeps each colour apart from the black DAC.
  const auto colour = [](int i) { return Rgb{i & 63, i >> 6, 5}; };  // all 256 differ
  for (const Case c : {Case{0, 2}, Case{253, 255}, Case{0, 255}, Case{0, 1}}) {
    for (const std::int8_t reverse : std::initializer_list<std::int8_t>{0, 1}) {
      SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end << " reverse " << int{reverse});
      for (int i = 0; i < 256; ++i) Save(i, colour(i));
      scr.FillRGB(0, 256, 0, 0, 0, 0);
      scr.Rotate(c.start, c.end, reverse);
      for (int i = 0; i < 256; ++i) {
        const bool inside = i >= c.start && i <= c.end;
        int from = i;
        // from is the entry whose colour should now stand at i. For 253 .. 255, entry 253 takes
        // 254's colour and 255 takes 253's; reversed, 253 takes 255's.
        if (inside && reverse == 0) from = i == c.end ? c.start : i + 1;
        if (inside && reverse != 0) from = i == c.start ? c.end : i - 1;
        ASSERT_EQ(Saved(i), colour(from)) << i;
        ASSERT_EQ(DacEntry(i), inside ? colour(from) : (Rgb{0, 0, 0})) << i;
      }
    }
  }
}

TEST_F(PaletteTest, RunsOfNoEntriesTransferNothing) {
  for (int i = 0; i < 256; ++i) scr.SetRGB(static_cast<std::uint8_t>(i), 1, 2, 3, 0);
  std::int8_t pal[768];
  for (const int len : {0, -1, -300}) {
    SCOPED_TRACE(len);
    // 40 differs from the 1, 2, 3 in the DAC, so a transfer in either direction would show, be it
    // into pal or out of it.
    std::memset(pal, 40, sizeof pal);
    scr.GetPalette(pal, 10, len);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pal[i], 40) << i;
    scr.SetPalette(pal, 10, len);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(DacEntry(i), (Rgb{1, 2, 3})) << i;
  }
}

TEST_F(PaletteTest, RotateOfOneEntryRewritesOnlyThatEntry) {
  for (const std::int8_t reverse : std::initializer_list<std::int8_t>{0, 1}) {
    SCOPED_TRACE(reverse);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::int8_t>(i % 64);
    scr.FillRGB(0, 256, 0, 0, 0, 0);
    scr.Rotate(5, 5, reverse);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], i % 64) << i;
    for (int i = 0; i < 256; ++i) {
      // The saved colours cannot tell a rewrite from no action at all, but the DAC was black:
      // entry 5 now showing its saved colour proves that it was sent.
      EXPECT_EQ(DacEntry(i), i == 5 ? Saved(5) : (Rgb{0, 0, 0})) << i;
    }
  }
}

TEST_F(PaletteTest, RotateOutsideItsRangeChangesNothing) {
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::int8_t>(i % 64);
  scr.FillRGB(0, 256, 0, 0, 0, 0);
  // One case for each limit: start after end, start below 0, and end past 255.
  for (const auto& [start, end] : {std::pair{12, 10}, {-1, 5}, {250, 256}}) {
    scr.Rotate(start, end, 0);
    scr.Rotate(start, end, 1);
  }
  for (int i = 0; i < 768; ++i) ASSERT_EQ(palette[i], i % 64) << i;
  for (const auto c : pc::testing::Dac()) ASSERT_EQ(c, 0);
}

TEST_F(PaletteTest, GrayTurnsEveryEntryToItsGreyLevel) {
  std::memset(palette, 0, sizeof palette);
  Save(0, {0, 63, 0});
  Save(1, {63, 0, 0});
  Save(2, {0, 63, 0});
  Save(3, {0, 0, 63});
  Save(4, {10, 50, 30});  // (300 + 2950 + 330) / 100 = 35
  Save(255, {63, 0, 0});
  // A component saved as -56 counts as 200: grey (30 x 200) / 100 = 60, and
  // in 64 steps red comes down only to 136 (8 in 6 bits).
  Save(5, {-56, 0, 0});
  // Kept to compare against, because Gray may change the saved palette only when its second
  // argument is 1.
  std::int8_t before[768];
  std::memcpy(before, palette, sizeof before);

  scr.Gray(0, 0);
  const Rgb grey[] = {{37, 37, 37}, {18, 18, 18}, {37, 37, 37}, {6, 6, 6}, {35, 35, 35}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(DacEntry(i), grey[i]) << i;
  EXPECT_EQ(DacEntry(255), (Rgb{18, 18, 18}));
  // Red goes down from 200 by 64 to 136, and 136 & 63 = 8. Green and blue climb from 0 and reach
  // 60 in time.
  EXPECT_EQ(DacEntry(5), (Rgb{8, 60, 60}));
  EXPECT_EQ(std::memcmp(palette, before, sizeof before), 0);

  scr.Gray(0, 2);
  EXPECT_EQ(std::memcmp(palette, before, sizeof before), 0);

  // This run starts from the same saved colours as the earlier ones, so it ends on the same greys,
  // and the refresh then copies them from the DAC into the palette.
  scr.Gray(0, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Saved(i), grey[i]) << i;
  ExpectSavedAsDac();
}

// ---- Frames --------------------------------------------------------------------

TEST_F(PaletteTest, OverLapChangesNothing) {
  std::vector<unsigned char> frame(pc::kFrameBytes);
  for (int i = 0; i < pc::kFrameBytes; ++i) frame[i] = static_cast<unsigned char>(i * 7);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::int8_t>(i % 61);
  scr.SetRGB(3, 1, 2, 3, 0);
  std::memcpy(pc::vram, frame.data(), frame.size());
  crntX = 12, crntY = 34, crntColor = 5;
  // Snapshots are taken after all the setup, so any difference found later comes from the OverLap
  // calls.
  const auto dac = pc::testing::Dac();
  std::int8_t saved[768];
  std::memcpy(saved, palette, sizeof saved);
  const auto ms = pc::testing::NowMs();
  for (const int delay : {0, 1, 200, -1}) scr.OverLap(delay);
  EXPECT_EQ(std::memcmp(pc::vram, frame.data(), frame.size()), 0);
  EXPECT_EQ(pc::testing::Dac(), dac);
  EXPECT_EQ(std::memcmp(palette, saved, sizeof saved), 0);
  EXPECT_EQ(crntX, 12);
  EXPECT_EQ(crntY, 34);
  EXPECT_EQ(crntColor, 5);
  EXPECT_EQ(pc::testing::NowMs(), ms) << "no waiting either";
}

TEST_F(PaletteTest, ClearAndCopyWholeFrames) {
  std::vector<unsigned char> a(pc::kFrameBytes), b(pc::kFrameBytes);
  scr.Clear(0xAB, a.data());
  EXPECT_EQ(a, std::vector<unsigned char>(pc::kFrameBytes, 0xAB));
  // 31 is odd, so the bytes run through all 256 values before repeating, and a copy shifted by a
  // few bytes would not match.
  for (int i = 0; i < pc::kFrameBytes; ++i) b[i] = static_cast<unsigned char>(i * 31);
  const auto original = b;
  // The first argument is the source. The check on b makes sure that the copy did not run the
  // other way and that the source survives it.
  scr.Copy(b.data(), a.data());
  EXPECT_EQ(a, original);
  EXPECT_EQ(b, original);
}

}  // namespace
