// Image blocks: the plain and clipped copies in both directions, and the
// clipping routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/testing.h"
#include "screen/clipping.h"
#include "screen/screen.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/machine.h"

namespace {

class ImageTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine;
  Screen scr{0x13};
  test_support::GuardedFrame frame;

  unsigned char* Frame() { return frame.Frame(); }
  unsigned char& At(int x, int y) { return frame.At(x, y); }
  void ClearFrame() { frame.Fill(0); }
  bool GuardsIntact() const { return frame.GuardsIntact(); }
  // A block whose byte at (i, j) names its place: 1 + i + 40 j (mod 256).
  static std::vector<unsigned char> Block(int xl, int yl) {
    std::vector<unsigned char> block(static_cast<std::size_t>(xl * yl));
    for (int j = 0; j < yl; ++j) {
      for (int i = 0; i < xl; ++i) block[j * xl + i] = static_cast<unsigned char>(1 + i + 40 * j);
    }
    return block;
  }
  static unsigned char BlockByte(int i, int j) { return static_cast<unsigned char>(1 + i + 40 * j); }

  // Frame pixels set from the block: pixel (x, y) must hold block (x - dx,
  // y - dy) inside [x0, x1] x [y0, y1] and 0 elsewhere.
  void ExpectPlaced(int x0, int y0, int x1, int y1, int dx, int dy) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        ASSERT_EQ(At(x, y), inside ? BlockByte(x - dx, y - dy) : 0) << x << "," << y;
      }
    }
  }
};

TEST(ClippingTest, RunsAgainstTheClipRectangle) {
  struct Case {
    int start, len, visibleStart, visibleLen;
  };
  const Case cases[] = {
      {-3, 10, 0, 7},   {315, 10, 315, 5}, {0, 320, 0, 320},  {-10, 400, 0, 320},
      {319, 1, 319, 1}, {-1, 1, -1, 0},    {320, 5, 320, 0},  {100, 0, 100, 0},
      {100, -5, 100, 0}, {INT_MAX, INT_MAX, INT_MAX, 0}, {INT_MIN, INT_MAX, INT_MIN, 0},
      {-40, 40, -40, 0}, {-40, 41, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.len);
    const VisibleRun x = ClippingX(c.start, c.len);
    EXPECT_EQ(x.len, c.visibleLen);
    if (x.len > 0) {
      EXPECT_EQ(x.start, c.visibleStart);
    }
  }
  const VisibleRun y = ClippingY(190, 20);
  EXPECT_EQ(y.start, 190);
  EXPECT_EQ(y.len, 10);
  EXPECT_EQ(ClippingY(-5, 210).len, 200);
}

TEST(ClippingTest, ProportionalRoutines) {
  clipXMin = 10;
  clipYMin = 20;
  // A source of 50 drawn 100 long from 0: 10 (5 source units) lie before.
  EXPECT_EQ(GetDataStartX(0, 100, 50), 5);
  EXPECT_EQ(GetDataStartY(-30, 100, 50), 25);
  clipXMin = 0;
  clipYMin = 0;
  // The 16 x 16-bit product is kept to 32 bits.
  EXPECT_EQ(GetDataStartX(-1000, 2000, 60000), 30000);
  const DataLen len = GetDataLen(60, 100, 50);
  EXPECT_EQ(len.cut, 20);
  EXPECT_EQ(len.len, 30);
  EXPECT_EQ(GetDataLen(100, 100, 7).len, 7);
}

TEST_F(ImageTest, ClippedPutsCopyTheVisiblePart) {
  struct Case {
    const char* what;
    int xx, yy, xl, yl;
    int x0, y0, x1, y1;  // frame pixels written (inclusive)
    int skip;            // dataYInc afterwards
  };
  const Case cases[] = {
      {"over the left edge", -10, 50, 30, 10, 0, 50, 19, 59, 10},
      {"over the bottom right corner", 310, 195, 20, 10, 310, 195, 319, 199, 10},
      {"over the top", 5, -3, 4, 6, 5, 0, 8, 2, 0},
      {"over every edge", -1, -1, 322, 202, 0, 0, 319, 199, 2},
      {"inside", 100, 100, 7, 3, 100, 100, 106, 102, 0},
      {"one row showing at the bottom", 10, 199, 4, 3, 10, 199, 13, 199, 0},
      {"one row showing at the top", 10, -2, 4, 3, 10, 0, 13, 0, 0},
      {"one column showing at the left", -4, 20, 5, 2, 0, 20, 0, 21, 4},
      {"one column showing at the right", 319, 20, 5, 2, 319, 20, 319, 21, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearFrame();
    const auto block = Block(c.xl, c.yl);
    scr.PutImageClip(c.xx, c.yy, c.xl, c.yl, block.data(), Frame());
    ExpectPlaced(c.x0, c.y0, c.x1, c.y1, c.xx, c.yy);
    EXPECT_EQ(dataYInc, c.skip);
    EXPECT_TRUE(GuardsIntact());

    // Taken back from the same place, the visible part returns to its own
    // bytes of the block and the rest of the block is left alone.
    std::vector<unsigned char> back(block.size(), 0xEE);
    scr.GetImageClip(c.xx, c.yy, c.xl, c.yl, back.data(), Frame());
    for (int j = 0; j < c.yl; ++j) {
      for (int i = 0; i < c.xl; ++i) {
        const int x = c.xx + i, y = c.yy + j;
        const bool visible = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        ASSERT_EQ(back[j * c.xl + i], visible ? BlockByte(i, j) : 0xEE) << i << "," << j;
      }
    }
    EXPECT_EQ(dataYInc, c.skip);
  }
}

TEST_F(ImageTest, CopiesThatShowNothingWriteNothing) {
  struct Case {
    const char* what;
    int xx, yy, xl, yl;
  };
  const Case cases[] = {
      {"left of the frame", -40, 0, 40, 10}, {"right of the frame", 320, 0, 5, 5},
      {"below the frame", 0, 200, 5, 5},     {"no rows", 10, 10, 5, 0},
      {"no columns", 10, 10, 0, 5},          {"negative width", 10, 10, -5, 5},
      {"negative height", 10, 10, 5, -5},    {"far away", INT_MIN, INT_MAX, 5, 5},
      {"below, over the left edge", -3, 200, 5, 5}, {"above, over the right edge", 318, -5, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearFrame();
    std::vector<unsigned char> block(64, 0xEE);
    // No columns are cut from a block that shows nothing.
    scr.PutImageClip(c.xx, c.yy, c.xl, c.yl, block.data(), Frame());
    EXPECT_EQ(dataYInc, 0);
    scr.PutImage(c.xx, c.yy, c.xl, c.yl, block.data(), Frame());
    EXPECT_TRUE(frame.AllZero());
    EXPECT_TRUE(GuardsIntact());
    dataYInc = 7;
    scr.GetImageClip(c.xx, c.yy, c.xl, c.yl, block.data(), Frame());
    EXPECT_EQ(dataYInc, 0);
    scr.GetImage(c.xx, c.yy, c.xl, c.yl, block.data(), Frame());
    EXPECT_EQ(block, std::vector<unsigned char>(64, 0xEE));
  }
  // A null block changes nothing, even where the frame would take it.
  scr.PutImage(0, 0, 10, 10, nullptr, Frame());
  scr.PutImageClip(0, 0, 10, 10, nullptr, Frame());
  scr.GetImage(0, 0, 10, 10, nullptr, Frame());
  scr.GetImageClip(0, 0, 10, 10, nullptr, Frame());
  EXPECT_TRUE(frame.AllZero());
}

TEST_F(ImageTest, PlainCopiesOfBlocksInsideTheFrame) {
  const auto block = Block(20, 10);
  ClearFrame();
  scr.PutImage(300, 190, 20, 10, block.data(), Frame());
  ExpectPlaced(300, 190, 319, 199, 300, 190);
  std::vector<unsigned char> back(block.size());
  scr.GetImage(300, 190, 20, 10, back.data(), Frame());
  EXPECT_EQ(back, block);

  // One column too far: outside the contract, nothing happens.
  ClearFrame();
  scr.PutImage(301, 190, 20, 10, block.data(), Frame());
  scr.PutImage(300, 191, 20, 10, block.data(), Frame());
  EXPECT_TRUE(frame.AllZero());
  EXPECT_TRUE(GuardsIntact());
}

// The plain copies move a block only when all of it lies in the frame: every
// edge, one pixel in and one pixel out, and sizes that no frame holds.
TEST_F(ImageTest, PlainCopiesTakeOnlyBlocksWhollyInsideTheFrame) {
  struct Case {
    int xx, yy, xl, yl;
    bool inside;
  };
  const Case cases[] = {
      {0, 0, 1, 1, true},         {319, 199, 1, 1, true},    {0, 0, 320, 200, true},
      {300, 7, 20, 1, true},      {7, 190, 1, 10, true},     {301, 7, 20, 1, false},
      {7, 191, 1, 10, false},     {-1, 7, 1, 1, false},      {7, -1, 1, 1, false},
      {320, 7, 1, 1, false},      {7, 200, 1, 1, false},     {0, 0, 321, 1, false},
      {0, 0, 1, 201, false},      {7, 7, 0, 1, false},       {7, 7, 1, 0, false},
      {7, 7, -1, 5, false},       {7, 7, 5, -1, false},      {INT_MAX, 7, 1, 1, false},
      {7, INT_MAX, 1, 1, false},  {1, 7, INT_MAX, 1, false}, {7, 1, 1, INT_MAX, false},
      {INT_MIN, 7, 1, 1, false},
  };
  const std::vector<unsigned char> ones(pc::kFrameBytes, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xl << " x " << c.yl << " at " << c.xx << "," << c.yy);
    EXPECT_EQ(BlockInFrame(c.xx, c.yy, c.xl, c.yl), c.inside);
    ClearFrame();
    scr.PutImage(c.xx, c.yy, c.xl, c.yl, ones.data(), Frame());
    const long long area = c.inside ? static_cast<long long>(c.xl) * c.yl : 0;
    EXPECT_EQ(pc::kFrameBytes - std::count(Frame(), Frame() + pc::kFrameBytes, 0), area);
    if (c.inside) {
      EXPECT_EQ(At(c.xx, c.yy), 1);
      EXPECT_EQ(At(c.xx + c.xl - 1, c.yy + c.yl - 1), 1);
    }
    EXPECT_TRUE(GuardsIntact());
    std::vector<unsigned char> back(pc::kFrameBytes, 0xEE);
    scr.GetImage(c.xx, c.yy, c.xl, c.yl, back.data(), Frame());
    EXPECT_EQ(std::count(back.begin(), back.end(), 1), area);
  }
}

TEST_F(ImageTest, ClippedGetFillsOnlyTheVisiblePartOfTheBlock) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) At(x, y) = static_cast<unsigned char>(x + 3 * y);
  }
  // The 20 x 20 block and as much again behind it, which no copy may reach.
  std::vector<unsigned char> block(800, 0xEE);
  dataYInc = 7;  // as an earlier clipped copy may leave it
  scr.GetImageClip(-5, -5, 20, 20, block.data(), Frame());
  for (int j = 0; j < 40; ++j) {
    for (int i = 0; i < 20; ++i) {
      const unsigned char want =
          i >= 5 && j >= 5 && j < 20 ? static_cast<unsigned char>(i - 5 + 3 * (j - 5)) : 0xEE;
      ASSERT_EQ(block[j * 20 + i], want) << i << "," << j;
    }
  }
  EXPECT_EQ(dataYInc, 5);
}

}  // namespace
