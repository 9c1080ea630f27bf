// Line, Box, Bar, ColorCount and ColorChange, on a frame between guard bytes
// that no drawing may touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "platform/testing.h"
#include "screen/screen.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/machine.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Checks the drawing methods of Screen by pointing the global currentScr at a guarded frame,
// drawing, and comparing the frame with pixels worked out independently in the test. Line also
// works through the global pen, crntX and crntY, which the tests set or read directly. Expected
// results come from a fixed table, from the same line moved inside the frame, from counting
// outline steps, or from plain coordinate comparisons. Shapes that reach beyond the frame must
// draw their inside part and leave the guard bytes alone.
class DrawTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine;
  Screen scr{0x13};
  test_support::GuardedFrame frame;
  // Members are initialised in the order they are declared, so this reads the pointer after scr
  // has been built and before the constructor body redirects it.
  unsigned char* saved = currentScr;

  DrawTest() { currentScr = Frame(); }
  // The body runs before the members are destroyed, so the global stops pointing into frame while
  // frame still exists.
  ~DrawTest() override { currentScr = saved; }

  unsigned char* Frame() { return frame.Frame(); }
  unsigned char& At(int x, int y) { return frame.At(x, y); }
  std::vector<unsigned char> Snapshot() { return frame.Snapshot(); }

  // A picture with every byte different from its neighbours.
  void Scribble() {
    // A step to the right adds 7, or 8 across a row end. A step down adds 320 * 7 + 1 = 2241,
    // which is 193 modulo 256, so neither neighbour can be equal.
    for (int i = 0; i < pc::kFrameBytes; ++i) Frame()[i] = static_cast<unsigned char>(i * 7 + i / 320);
  }
  // Finds drawn pixels only on a frame that was zero before, and only for a colour other than 0.
  Pixels NonZero() {
    Pixels found;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (At(x, y) != 0) found.insert({x, y});
      }
    }
    return found;
  }
  void ExpectGuardsIntact() { EXPECT_TRUE(frame.GuardsIntact()); }
};

// ---- Line ------------------------------------------------------------------

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<std::pair<int, int>> pixels;
};

// Each line has one pixel per step along its longer axis and leaves out its end point: 0,0 to 4,2
// gives four. The lists cannot be recomputed by rounding the exact line: from 0,0 to 10,5 the
// exact height at x = 6 is 3, but the pixel is at 4.
const LineCase kLines[] = {
    {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
    {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
    {0, 0, 10, 5, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {9, 5}}},
    {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {2, 4}}},
    {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
    {3, 5, 0, 5, {{3, 5}, {2, 5}, {1, 5}}},
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
    {5, 5, 5, 5, {}},
    {7, 9, 8, 9, {{7, 9}}},  // horizontal neighbours: only the first
    // Steps of opposite signs: the rows above mirrored top to bottom.
    {0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
    {4, 0, 0, 2, {{4, 0}, {3, 1}, {2, 1}, {1, 2}}},
    {0, 5, 2, 0, {{0, 5}, {0, 4}, {1, 3}, {2, 2}, {2, 1}}},
    {2, 0, 0, 5, {{2, 0}, {2, 1}, {1, 2}, {0, 3}, {0, 4}}},
};

TEST_F(DrawTest, LineDrawsTheTablePixelsAndLeavesThePenAtTheEnd) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    frame.Fill(0);
    // Shifted into the frame's middle, so that the table's pixels are inside.
    constexpr int kDx = 100, kDy = 100;
    // A last argument of 1 sets pixels to the colour; 0 and 2 XOR it in, as the next test shows.
    scr.Line(c.x1 + kDx, c.y1 + kDy, c.x2 + kDx, c.y2 + kDy, 5, 1);
    Pixels want;
    for (const auto& [x, y] : c.pixels) want.insert({x + kDx, y + kDy});
    EXPECT_EQ(NonZero(), want);
    // The pen rests on the end point, which is not drawn, so a line continued from the pen begins
    // with that pixel.
    EXPECT_EQ(crntX, c.x2 + kDx);
    EXPECT_EQ(crntY, c.y2 + kDy);
  }
}

TEST_F(DrawTest, XorLineTwiceRestoresTheFrame) {
  Scribble();
  const auto before = Snapshot();
  for (const std::int8_t put : std::initializer_list<std::int8_t>{0, 2}) {
    scr.Line(3, 190, 300, 7, 0x3C, put);
    // Without this check a Line that drew nothing would pass the restore check below.
    EXPECT_NE(Snapshot(), before);
    scr.Line(3, 190, 300, 7, 0x3C, put);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(DrawTest, TwoPointLineStartsAtThePen) {
  crntX = 10;
  crntY = 20;
  // The offset from the pen is 4,2, so the pixels are those of the table's first line, moved by
  // 10,20.
  scr.Line(14, 22, 9, 1);
  EXPECT_EQ(NonZero(), (Pixels{{10, 20}, {11, 21}, {12, 21}, {13, 22}}));
  EXPECT_EQ(crntX, 14);
  EXPECT_EQ(crntY, 22);
}

TEST_F(DrawTest, LineBeyondTheFrameDrawsOnlyItsPixelsInside) {
  // A line's pixels depend only on its offsets: the same line moved wholly
  // into the frame shows all of them.
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{-30, -7, 40, 20}, {330, 150, 250, 210}, {100, -50, 120, 140},
                        {-5, 199, 300, 180}, {400, 10, 500, 90}, {10, 205, 10, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    // Moves the smaller coordinate of each axis to 0. The line from -30,-7 to 40,20 becomes 0,0 to
    // 70,27, which fits the frame.
    const int sx = -std::min(c.x1, c.x2), sy = -std::min(c.y1, c.y2);
    scr.Line(c.x1 + sx, c.y1 + sy, c.x2 + sx, c.y2 + sy, 9, 1);
    Pixels want;
    for (const auto& [x, y] : NonZero()) {
      // Moves each pixel back and keeps it if it lands in the frame; in the first case 0,0 returns
      // to -30,-7 and is dropped.
      if (x - sx >= 0 && x - sx < 320 && y - sy >= 0 && y - sy < 200) want.insert({x - sx, y - sy});
    }
    frame.Fill(0);
    // XOR on a zeroed frame gives the plain colour, but a pixel drawn twice would vanish, so this
    // also checks that clipping repeats none.
    scr.Line(c.x1, c.y1, c.x2, c.y2, 9, 0);
    EXPECT_EQ(NonZero(), want);
    // The pen takes the end point as given, even when it lies outside the frame.
    EXPECT_EQ(crntX, c.x2);
    EXPECT_EQ(crntY, c.y2);
    // The next round collects its reference pixels from this same frame, so it has to be empty
    // again.
    frame.Fill(0);
    ExpectGuardsIntact();
  }
  // A diagonal far beyond both ends: one pixel a row.
  scr.Line(-1000, -1000, 1000, 1000, 9, 1);
  Pixels diagonal;
  for (int t = 0; t < 200; ++t) diagonal.insert({t, t});
  EXPECT_EQ(NonZero(), diagonal);
  ExpectGuardsIntact();
}

// ---- Box -------------------------------------------------------------------

TEST_F(DrawTest, PlainBoxSetsItsOutline) {
  scr.Box(12, 12, 10, 10, 4, 1);
  EXPECT_EQ(NonZero(), (Pixels{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {12, 11}, {10, 12},
                               {11, 12}, {12, 12}}));
  EXPECT_EQ(At(10, 10), 4);
}

TEST_F(DrawTest, XorBoxOfZeroWidthOrHeight) {
  Scribble();
  const auto before = Snapshot();
  // With zero width both sides fall on column 50, and the second XOR undoes the first.
  scr.Box(50, 10, 50, 60, 0x11, 0);
  EXPECT_EQ(Snapshot(), before);

  scr.Box(20, 30, 25, 30, 0x11, 2);
  auto want = before;
  // With zero height each side touches its own end once, while top and bottom both cover columns
  // 21 to 24 and cancel there. Only the two ends change.
  want[30 * 320 + 20] ^= 0x11;
  want[30 * 320 + 25] ^= 0x11;
  EXPECT_EQ(Snapshot(), want);

  // Plain drawing draws a line in both cases.
  frame.Fill(0);
  scr.Box(50, 10, 50, 12, 3, 1);
  scr.Box(20, 30, 22, 30, 3, 1);
  EXPECT_EQ(NonZero(), (Pixels{{50, 10}, {50, 11}, {50, 12}, {20, 30}, {21, 30}, {22, 30}}));
}

// How many times the outline steps touch each frame pixel, for any corners
// (the steps as given for the frame, counted only where they land inside).
std::vector<int> OutlineTouches(int x1, int y1, int x2, int y2, bool plain) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  std::vector<int> touches(pc::kFrameBytes, 0);
  const auto touch = [&](long long x, long long y) {
    if (x >= 0 && x < 320 && y >= 0 && y < 200) ++touches[y * 320 + x];
  };
  // Limits the loops to just past the frame, so that a box from INT_MIN to INT_MAX takes a few
  // hundred steps. Columns -2 and 321 are still outside, so touch ignores them.
  const long long xa = std::max(x1, -2), xb = std::min(x2, 321);  // beyond: no effect
  const long long ya = std::max(y1, -2), yb = std::min(y2, 201);
  if (plain) {
    // Corners and flat boxes may be counted more than once here, which does no harm: plain drawing
    // only asks whether a count is above 0.
    for (long long x = xa; x <= xb; ++x) touch(x, y1), touch(x, y2);
    for (long long y = std::max(ya, y1 + 1LL); y <= std::min(yb, y2 - 1LL); ++y) touch(x1, y), touch(x2, y);
  } else {
    for (long long y = ya; y <= yb; ++y) touch(x1, y), touch(x2, y);
    // The sides already hold the corners, so the rows skip them; otherwise an XOR corner would
    // cancel itself. The LL constants keep x1 + 1 from overflowing when x1 is INT_MAX.
    for (long long x = std::max(xa, x1 + 1LL); x <= std::min(xb, x2 - 1LL); ++x) touch(x, y1), touch(x, y2);
  }
  return touches;
}

struct Corners {
  int x1, y1, x2, y2;
};

// The box from -5,-5 to 324,204 surrounds the frame: its outline shows nothing, while a Bar with
// the same corners fills every pixel.
const Corners kBoxes[] = {
    {10, 20, 100, 80},     {100, 80, 10, 20},    {-20, 50, 40, 90},   {280, 50, 340, 90},
    {30, -10, 90, 40},     {30, 150, 90, 230},   {-5, -5, 324, 204},  {-50, -50, -1, 30},
    {320, 0, 400, 199},    {0, 200, 319, 250},   {0, 0, 319, 199},    {-3, 40, 0, 40},
    {319, 199, 319, 199},  {INT_MIN, INT_MIN, INT_MAX, INT_MAX},      {INT_MIN, 5, 10, INT_MAX},
    {INT_MAX, 0, INT_MAX, 199},
};

TEST_F(DrawTest, XorBoxTwiceRestoresTheFrameAndTouchesEachPixelOnce) {
  for (const Corners& c : kBoxes) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " .. " << c.x2 << "," << c.y2);
    Scribble();
    const auto before = Snapshot();
    scr.Box(c.x1, c.y1, c.x2, c.y2, 0x24, 0);
    ExpectGuardsIntact();  // the second XOR would hide a stray write
    const auto touches = OutlineTouches(c.x1, c.y1, c.x2, c.y2, false);
    const auto after = Snapshot();
    for (int i = 0; i < pc::kFrameBytes; ++i) {
      // An even number of XORs leaves the pixel as it was. The one-pixel box at 319,199 is touched
      // by both sides, so it changes nothing.
      const unsigned char want = touches[i] % 2 == 1 ? before[i] ^ 0x24 : before[i];
      ASSERT_EQ(after[i], want) << "pixel " << i % 320 << "," << i / 320;
    }
    scr.Box(c.x1, c.y1, c.x2, c.y2, 0x24, 0);
    EXPECT_EQ(Snapshot(), before);
    ExpectGuardsIntact();
  }
}

TEST_F(DrawTest, PlainBoxBeyondTheFrameDrawsItsPixelsInside) {
  for (const Corners& c : kBoxes) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " .. " << c.x2 << "," << c.y2);
    Scribble();
    const auto before = Snapshot();
    scr.Box(c.x1, c.y1, c.x2, c.y2, 0x24, 1);
    const auto touches = OutlineTouches(c.x1, c.y1, c.x2, c.y2, true);
    const auto after = Snapshot();
    for (int i = 0; i < pc::kFrameBytes; ++i) {
      ASSERT_EQ(after[i], touches[i] > 0 ? 0x24 : before[i]) << "pixel " << i % 320 << "," << i / 320;
    }
    ExpectGuardsIntact();
  }
}

// ---- Bar -------------------------------------------------------------------

TEST_F(DrawTest, BarFillsTheRectangleWithCornersInAnyOrder) {
  scr.Bar(10, 10, 5, 5, 6);
  Pixels want;
  for (int y = 5; y <= 10; ++y) {
    for (int x = 5; x <= 10; ++x) want.insert({x, y});
  }
  EXPECT_EQ(NonZero(), want);
}

TEST_F(DrawTest, BarBeyondTheFrameFillsOnlyItsPartInside) {
  for (const Corners& c : kBoxes) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " .. " << c.x2 << "," << c.y2);
    frame.Fill(0);
    scr.Bar(c.x1, c.y1, c.x2, c.y2, 1);
    // std::minmax returns references to its arguments. They stay valid here because c refers to an
    // element of kBoxes; temporaries would be gone after this statement.
    const auto [xa, xb] = std::minmax(c.x1, c.x2);
    const auto [ya, yb] = std::minmax(c.y1, c.y2);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(At(x, y), x >= xa && x <= xb && y >= ya && y <= yb ? 1 : 0) << x << "," << y;
      }
    }
    ExpectGuardsIntact();
  }
}

// ---- Colour count and change -------------------------------------------------

TEST_F(DrawTest, ColorCountCountsDistinctNonZeroColours) {
  EXPECT_EQ(scr.ColorCount(0, 0, 319, 199, Frame()), 0);
  At(40, 30) = 0;
  At(41, 30) = 3;
  At(40, 31) = 3;
  At(41, 31) = 7;
  At(42, 31) = 8;  // outside the rectangle
  // The corners come in reverse order, and the rectangle holds 0, 3, 3 and 7: two distinct colours
  // once 0 is left out.
  EXPECT_EQ(scr.ColorCount(41, 31, 40, 30, Frame()), 2);
  for (int i = 0; i < pc::kFrameBytes; ++i) Frame()[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(scr.ColorCount(0, 0, 319, 199, Frame()), 255);
  // A rectangle beyond the frame counts its part inside.
  EXPECT_EQ(scr.ColorCount(-100, -100, 2, 0, Frame()), 2);
  EXPECT_EQ(scr.ColorCount(320, 0, 500, 199, Frame()), 0);
  // Row 0 from column 250 on: 250..255 and 1..63; column 0 from row 195 on:
  // 192, 0, 64, 128, 192.
  EXPECT_EQ(scr.ColorCount(250, 0, 400, 0, Frame()), 69);
  EXPECT_EQ(scr.ColorCount(0, 195, 0, 205, Frame()), 3);
}

TEST_F(DrawTest, ColorChangeReplacesTheFirstColourInsideTheRectangle) {
  Scribble();
  const auto before = Snapshot();
  // Replacing a colour by itself must leave the frame as it was.
  scr.ColorChange(0x20, 0x20, 0, 0, 319, 199, Frame());
  EXPECT_EQ(Snapshot(), before);

  std::fill_n(Frame(), pc::kFrameBytes, 3);
  At(5, 5) = 4;
  // The new colour -1 ends up in a byte as 0xFF. The pixel at 5,5 lies inside the rectangle but
  // has another colour, so it must stay 4.
  scr.ColorChange(3, -1, 9, 9, 4, 4, Frame());
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 4 && x <= 9 && y >= 4 && y <= 9;
      const unsigned char want = x == 5 && y == 5 ? 4 : inside ? 0xFF : 3;
      ASSERT_EQ(At(x, y), want) << x << "," << y;
    }
  }
  // Only rows 195 to 199 of this rectangle are in the frame; row 194 just above must keep its 3.
  scr.ColorChange(3, 1, -10, 195, 330, 230, Frame());
  EXPECT_EQ(At(0, 199), 1);
  EXPECT_EQ(At(319, 195), 1);
  EXPECT_EQ(At(0, 194), 3);
  ExpectGuardsIntact();
}

// One-column, one-row and one-pixel rectangles: corners are inclusive.
TEST_F(DrawTest, ColorChangeOfAThinRectangle) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (const Case c : {Case{7, 2, 7, 6}, Case{2, 7, 6, 7}, Case{7, 7, 7, 7}, Case{319, 199, 319, 199}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    std::fill_n(Frame(), pc::kFrameBytes, 3);
    scr.ColorChange(3, 9, c.x1, c.y1, c.x2, c.y2, Frame());
    int changed = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(At(x, y), inside ? 9 : 3) << x << "," << y;
        changed += inside;
      }
    }
    // Inclusive corners make the column from 7,2 to 7,6 five pixels, 1 * 5, and a rectangle with
    // equal corners one pixel.
    EXPECT_EQ(changed, (c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1));
    // The rectangle now holds only colour 9, so a count of 1 shows that ColorCount takes the same
    // corners as inclusive.
    EXPECT_EQ(scr.ColorCount(c.x1, c.y1, c.x2, c.y2, Frame()), 1);
  }
  ExpectGuardsIntact();
}

}  // namespace
