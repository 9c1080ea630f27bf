// CLIPPING: runs and image blocks against the clip rectangle (clipXMin ..
// clipXMax, clipYMin .. clipYMax), and the proportional routines for sources
// drawn at another size.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kFrameWidth = 320;
inline constexpr int kFrameHeight = 200;

// Block bytes to skip after each copied row: the clipped-away columns.
extern int dataYInc;

// The visible part of a run of pixels; start has no meaning when len is 0.
struct VisibleRun {
  int start;
  int len;
};

// A run of len pixels from start; runs of no pixels (len < 1) are invisible.
VisibleRun ClippingY(int start, int len);
VisibleRun ClippingX(int start, int len);

// Clips an xl x yl block placed at (xx, yy): rows first, then columns. On
// return the arguments describe the visible part, dataStart is the offset of
// its first byte in the block and dataYInc the skip after each row. False
// when nothing is visible.
bool ClipBlock(int& xx, int& yy, int& xl, int& yl, std::ptrdiff_t& dataStart);

// True when an xl x yl block at (xx, yy), xl and yl at least 1, lies wholly
// inside the 320 x 200 frame.
bool BlockInFrame(int xx, int yy, int xl, int yl);

// A source c units long drawn b units long from row (column) s, s at most
// the clip minimum: how much of the source lies before the clip minimum.
// Unsigned 16-bit arithmetic with a 32-bit product; b must not be 0.
std::uint16_t GetDataStartY(std::int16_t s, std::uint16_t b, std::uint16_t c);
std::uint16_t GetDataStartX(std::int16_t s, std::uint16_t b, std::uint16_t c);

// When a of the b drawn units show: the source length that remains (len)
// and the amount cut away (cut), len + cut = c.
struct DataLen {
  std::uint16_t len;
  std::uint16_t cut;
};
DataLen GetDataLen(std::uint16_t a, std::uint16_t b, std::uint16_t c);
