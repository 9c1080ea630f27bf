// CLIPPING: runs and image blocks against the clip rectangle, and the
// proportional routines.
#include "screen/clipping.h"

#include "screen/screen.h"

int dataYInc = 0;

namespace {

// The visible part of the run start .. start + len - 1 within min .. max.
// Formed in 64 bits, so that no start and length overflow.
VisibleRun Clip(int start, int len, int min, int max) {
  const long long last = static_cast<long long>(start) + len - 1;
  if (len < 1 || last < min || start > max) return {start, 0};
  long long visible = len;
  if (last > max) visible -= last - max;
  if (start >= min) return {start, static_cast<int>(visible)};
  visible -= static_cast<long long>(min) - start;
  return {min, static_cast<int>(visible)};
}

// amount x c / b: unsigned 16 x 16-bit product, 32 / 16-bit division.
std::uint16_t Scale(std::uint16_t amount, std::uint16_t b, std::uint16_t c) {
  const std::uint32_t product = static_cast<std::uint32_t>(amount) * c;
  return static_cast<std::uint16_t>(product / b);
}

}  // namespace

VisibleRun ClippingY(int start, int len) { return Clip(start, len, clipYMin, clipYMax); }

VisibleRun ClippingX(int start, int len) { return Clip(start, len, clipXMin, clipXMax); }

bool ClipBlock(int& xx, int& yy, int& xl, int& yl, std::ptrdiff_t& dataStart) {
  dataStart = 0;
  const VisibleRun rows = ClippingY(yy, yl);
  if (rows.len == 0) return false;
  yl = rows.len;
  if (rows.start != yy) {
    // Rows come off before columns: the skip uses the block's full width.
    dataStart += static_cast<std::ptrdiff_t>(rows.start - yy) * xl;
    yy = rows.start;
  }
  const VisibleRun columns = ClippingX(xx, xl);
  if (columns.len == 0) return false;
  if (columns.len != xl) {
    dataYInc += xl - columns.len;
    xl = columns.len;
  }
  if (columns.start != xx) {
    dataStart += columns.start - xx;
    xx = columns.start;
  }
  return true;
}

bool BlockInFrame(int xx, int yy, int xl, int yl) {
  return xx >= 0 && yy >= 0 && xl >= 1 && yl >= 1 && xl <= kFrameWidth - xx &&
         yl <= kFrameHeight - yy;
}

std::uint16_t GetDataStartY(std::int16_t s, std::uint16_t b, std::uint16_t c) {
  return Scale(static_cast<std::uint16_t>(clipYMin - s), b, c);
}

std::uint16_t GetDataStartX(std::int16_t s, std::uint16_t b, std::uint16_t c) {
  return Scale(static_cast<std::uint16_t>(clipXMin - s), b, c);
}

DataLen GetDataLen(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const std::uint16_t cut = Scale(static_cast<std::uint16_t>(b - a), b, c);
  return {static_cast<std::uint16_t>(c - cut), cut};
}
