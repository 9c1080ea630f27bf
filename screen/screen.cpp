// SCREEN: video modes, frame buffers, the DAC colour table and its effects,
// drawing primitives and image blocks.
//
//   3C7h (W)   DAC read index
//   3C8h (W)   DAC write index
//   3C9h (RW)  R, G, B of one entry; the DAC moves on to the next by itself
#include "screen/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "screen/clipping.h"

// Draws into 320 x 200 frames of one byte per pixel and programs the DAC through its ports. Line,
// Box and Bar write through currentScr, while the image, count and colour-change routines work on
// the buffer passed in. The palette array is a copy of the colour table that the fades, Gray and
// Rotate start from; the DAC can differ from it, since several calls update the copy only on
// request. That is how FadeOut can blacken the DAC and FadeIn bring the same colours back.
unsigned char* currentScr = pc::vram;
unsigned char* displayScr = pc::vram;
unsigned char* processScr = pc::vram;
unsigned char* backgrdScr = pc::vram;

// Inclusive bounds of the rectangle that ClipBlock cuts to. PutImageClip and GetImageClip make no
// further check against the frame, so the bounds must stay within 0 .. 319 and 0 .. 199. Line, Box
// and Bar ignore the rectangle and cut to the frame.
int clipXMin = 0;
int clipYMin = 0;
int clipXMax = 319;
int clipYMax = 199;

// End point of the last Line, where the Line overload without a start point begins; it is kept
// even when it lies outside the frame.
int crntX = 0;
int crntY = 0;
int crntColor = 0;

// Entry i starts at 3 * i: red, green, blue. SetPalette sends colours without storing them here,
// so a later FadeIn still goes to whatever this array holds.
std::int8_t palette[768] = {};

namespace {

constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

// A DAC component is at most 63, so 64 passes that move it one level each are enough to reach any
// target.
constexpr int kSteps = 64;  // fade and grey steps: one per intensity level

// Needs the write index set beforehand. The DAC changes an entry when its blue arrives, so the
// three writes belong together and in this order.
void SendRGB(std::int8_t r, std::int8_t g, std::int8_t b) {
  pc::outportb(kDacData, static_cast<std::uint8_t>(r));
  pc::outportb(kDacData, static_cast<std::uint8_t>(g));
  pc::outportb(kDacData, static_cast<std::uint8_t>(b));
}

// The DAC returns 0 .. 63, so the signed type loses nothing.
std::int8_t ReceiveComponent() { return static_cast<std::int8_t>(pc::inportb(kDacData)); }

// first .. last cut to the frame's 0 .. size - 1; empty when first > last.
struct Span {
  int first;
  int last;
};

// A range wholly outside comes out empty: for size 320, -5 .. -2 becomes 0 .. -1 and 400 .. 500
// becomes 320 .. 319.
Span Cut(long long first, long long last, int size) {
  return {static_cast<int>(std::clamp(first, 0LL, static_cast<long long>(size))),
          static_cast<int>(std::clamp(last, -1LL, size - 1LL))};
}

Span Columns(long long first, long long last) { return Cut(first, last, kFrameWidth); }
Span Rows(long long first, long long last) { return Cut(first, last, kFrameHeight); }

bool InsideX(long long x) { return x >= 0 && x < kFrameWidth; }
bool InsideY(long long y) { return y >= 0 && y < kFrameHeight; }

// No bounds check: callers must have cut x and y to the frame.
unsigned char* Pixel(unsigned char* screen, int x, int y) { return screen + y * kFrameWidth + x; }

// A Line pixel: plain when put is 1, else XOR; left out beyond the frame.
void LinePixel(long long x, long long y, std::int8_t color, std::int8_t put) {
  if (!InsideX(x) || !InsideY(y)) return;
  unsigned char& pixel = *Pixel(currentScr, static_cast<int>(x), static_cast<int>(y));
  const auto value = static_cast<unsigned char>(color);
  // With XOR, drawing the same line a second time restores the pixels beneath it.
  pixel = put == 1 ? value : static_cast<unsigned char>(pixel ^ value);
}

// Row y from x1 to x2 (x1 <= x2) filled with color, the part in the frame.
void FillRow(int y, int x1, int x2, std::int8_t color) {
  if (!InsideY(y)) return;
  const Span columns = Columns(x1, x2);
  if (columns.first > columns.last) return;
  std::memset(Pixel(currentScr, columns.first, y), static_cast<unsigned char>(color),
              static_cast<std::size_t>(columns.last - columns.first + 1));
}

// The steps are the distances between row starts, so a packed block can be copied to or from
// 320-byte frame rows. The two areas must not overlap, as memcpy does not allow it.
void CopyRows(const unsigned char* from, int fromStep, unsigned char* to, int toStep, int xl,
              int yl) {
  for (int row = 0; row < yl; ++row) {
    std::memcpy(to, from, static_cast<std::size_t>(xl));
    from += fromStep;
    to += toStep;
  }
}

// Frame offset of (xx, yy), by shifts: yy x 256 + yy x 64 + xx.
int FrameOffset(int xx, int yy) { return (yy << 8) + (yy << 6) + xx; }

}  // namespace

// ---- Modes -----------------------------------------------------------------

std::uint8_t Screen::GetMode() { return pc::BiosGetMode() & 0x7F; }

void Screen::ResetMode() {
  // A mode set reloads the DAC and can clear video memory, so it is skipped when oldMode is
  // already current.
  if (crntMode != oldMode) SetMode(oldMode);
}

// crntMode keeps the byte as passed, including bit 7, which makes the BIOS leave video memory
// uncleared. The BIOS loads the mode's default colours into the DAC, but palette is not refreshed
// here.
void Screen::SetMode(std::uint8_t mode) {
  crntMode = mode;
  pc::BiosSetMode(mode);
}

void Screen::SetColor(std::int8_t color) { crntColor = color; }

// ---- DAC -------------------------------------------------------------------

void Screen::GetPalette(std::int8_t* pal, int start, int len) {
  pc::outportb(kDacReadIndex, static_cast<std::uint8_t>(start));
  // pal is the base of a whole table, not of the range: start 16 and len 2 fill its bytes 48 ..
  // 53.
  pc::inportsb(kDacData, reinterpret_cast<std::uint8_t*>(pal + 3 * start), 3 * static_cast<unsigned>(std::max(len, 0)));
}

void Screen::SetPalette(const std::int8_t* pal, int start, int len) {
  pc::outportb(kDacWriteIndex, static_cast<std::uint8_t>(start));
  // The max turns a negative len into 0; cast to unsigned as it is, it would become a huge count.
  pc::outportsb(kDacData, reinterpret_cast<const std::uint8_t*>(pal + 3 * start), 3 * static_cast<unsigned>(std::max(len, 0)));
}

void Screen::FillColor(std::uint8_t color, int start, int len, std::int8_t set) {
  std::int8_t r, g, b;
  GetRGB(color, &r, &g, &b);
  // The 0 leaves the refresh to the test below, which takes any nonzero set, where SetRGB and
  // FillRGB want exactly 1.
  FillRGB(start, len, r, g, b, 0);
  if (set != 0) GetPalette(palette, 0, 256);
}

void Screen::GetRGB(std::uint8_t color, std::int8_t* r, std::int8_t* g, std::int8_t* b) {
  pc::outportb(kDacReadIndex, color);
  *r = ReceiveComponent();
  *g = ReceiveComponent();
  *b = ReceiveComponent();
}

void Screen::SetRGB(std::uint8_t color, std::int8_t r, std::int8_t g, std::int8_t b,
                    std::int8_t set) {
  pc::outportb(kDacWriteIndex, color);
  SendRGB(r, g, b);
  if (set == 1) {
    palette[3 * color] = r;
    palette[3 * color + 1] = g;
    palette[3 * color + 2] = b;
  }
}

void Screen::FillRGB(int start, int len, std::int8_t r, std::int8_t g, std::int8_t b,
                     std::int8_t set) {
  pc::outportb(kDacWriteIndex, static_cast<std::uint8_t>(start));
  // The DAC index moves on by itself and wraps after 255: start 250 and len 10 set entries 250 ..
  // 255 and then 0 .. 3.
  for (int i = 0; i < len; ++i) SendRGB(r, g, b);
  // Reads back the whole table, so earlier DAC changes that were not stored in palette are picked
  // up too.
  if (set == 1) GetPalette(palette, 0, 256);
}

void Screen::FadeOut(int delay) {
  if (delay == 0) {
    FillRGB(0, 256, 0, 0, 0, 0);
    return;
  }
  std::int8_t work[768];
  // The steps count down a copy, which leaves palette intact as FadeIn's target. They start from
  // palette, so a DAC that differs from it jumps to those colours in the first pass.
  std::memcpy(work, palette, sizeof work);
  for (int step = 0; step < kSteps; ++step) {
    for (int i = 0; i < 256; ++i) {
      std::int8_t* entry = work + 3 * i;
      for (int k = 0; k < 3; ++k) {
        if (entry[k] > 0) --entry[k];
      }
      // Runs once per entry, so a whole fade waits 64 x 256 = 16384 times.
      pc::BusyWait(delay);
      pc::outportb(kDacWriteIndex, static_cast<std::uint8_t>(i));
      SendRGB(entry[0], entry[1], entry[2]);
    }
  }
}

void Screen::FadeIn(int delay) {
  if (delay == 0) {
    SetPalette(palette, 0, 256);
    return;
  }
  std::int8_t work[768] = {};
  // A component rises only while its target is above the level, so all of
  // them arrive together in the last step.
  for (int level = kSteps - 1; level >= 0; --level) {
    for (int i = 0; i < 256; ++i) {
      std::int8_t* entry = work + 3 * i;
      const std::int8_t* target = palette + 3 * i;
      for (int k = 0; k < 3; ++k) {
        // A target of 10 first rises at level 9 and gains one per pass, reaching 10 at level 0; a
        // target of 63 already starts at level 62.
        if (entry[k] < target[k] && target[k] > level) ++entry[k];
      }
      pc::BusyWait(delay);
      pc::outportb(kDacWriteIndex, static_cast<std::uint8_t>(i));
      SendRGB(entry[0], entry[1], entry[2]);
    }
  }
}

void Screen::Rotate(int start, int end, std::int8_t reverse) {
  // An end below start would turn the byte count below into a huge size_t, and indexes outside 0
  // .. 255 would leave the table.
  if (start < 0 || start > end || end > 255) return;
  std::int8_t* first = palette + 3 * start;
  std::int8_t* last = palette + 3 * end;
  const std::size_t moved = static_cast<std::size_t>(3 * (end - start));
  std::int8_t saved[3];
  // With reverse 0, entries A B C D become B C D A; otherwise they become D A B C.
  if (reverse == 0) {
    std::memcpy(saved, first, 3);
    std::memmove(first, first + 3, moved);
    std::memcpy(last, saved, 3);
  } else {
    std::memcpy(saved, last, 3);
    std::memmove(first + 3, first, moved);
    std::memcpy(first, saved, 3);
  }
  SetPalette(palette, start, end - start + 1);
}

void Screen::Gray(int delay, int set) {
  unsigned char work[768];
  std::memcpy(work, palette, sizeof work);
  unsigned char grey[256];
  for (int i = 0; i < 256; ++i) {
    const unsigned char* entry = work + 3 * i;
    // The weights add up to 100, so the grey stays in the range of the components: pure red 63, 0,
    // 0 gives 1890 / 100 = 18.
    grey[i] = static_cast<unsigned char>((30 * entry[0] + 59 * entry[1] + 11 * entry[2]) / 100);
  }
  for (int step = 0; step < kSteps; ++step) {
    // One index per pass is enough, as the 256 entries follow in order and the DAC advances after
    // each blue.
    pc::outportb(kDacWriteIndex, 0);
    for (int i = 0; i < 256; ++i) {
      unsigned char* entry = work + 3 * i;
      for (int k = 0; k < 3; ++k) {
        if (entry[k] > grey[i]) --entry[k];
        else if (entry[k] < grey[i]) ++entry[k];
      }
      pc::BusyWait(delay);
      SendRGB(static_cast<std::int8_t>(entry[0]), static_cast<std::int8_t>(entry[1]),
              static_cast<std::int8_t>(entry[2]));
    }
  }
  // Makes the greys the new reference colours. Without it palette keeps the old colours, and a
  // later FadeIn brings them back.
  if (set == 1) GetPalette(palette, 0, 256);
}

void Screen::OverLap(int /*delay*/) {}

// ---- Frames ----------------------------------------------------------------

void Screen::Clear(std::uint8_t col, unsigned char* screen) {
  std::memset(screen, col, pc::kFrameBytes);
}

void Screen::Copy(const unsigned char* src, unsigned char* dest) {
  std::copy_n(src, pc::kFrameBytes, dest);
}

// ---- Image blocks ----------------------------------------------------------

void Screen::PutImage(int xx, int yy, int xl, int yl, const unsigned char* data,
                      unsigned char* screen) {
  // All or nothing: a block that is partly outside the frame is not drawn at all.
  if (data == nullptr || !BlockInFrame(xx, yy, xl, yl)) return;
  CopyRows(data, xl, screen + FrameOffset(xx, yy), kFrameWidth, xl, yl);
}

void Screen::PutImageClip(int xx, int yy, int xl, int yl, const unsigned char* data,
                          unsigned char* screen) {
  // ClipBlock adds the clipped-away columns to dataYInc, so it has to start from 0.
  dataYInc = 0;
  if (data == nullptr) return;
  std::ptrdiff_t dataStart;
  if (!ClipBlock(xx, yy, xl, yl, dataStart)) return;
  // xl + dataYInc is the full block width again. With the clip rectangle at the whole frame, a
  // 10-wide block at xx = -3 gives dataStart 3, xl 7 and dataYInc 3, so the source still advances
  // 10 bytes per row.
  CopyRows(data + dataStart, xl + dataYInc, screen + FrameOffset(xx, yy), kFrameWidth, xl, yl);
}

void Screen::GetImage(int xx, int yy, int xl, int yl, unsigned char* data,
                      const unsigned char* screen) {
  if (data == nullptr || !BlockInFrame(xx, yy, xl, yl)) return;
  CopyRows(screen + FrameOffset(xx, yy), kFrameWidth, data, xl, xl, yl);
}

void Screen::GetImageClip(int xx, int yy, int xl, int yl, unsigned char* data,
                          const unsigned char* screen) {
  dataYInc = 0;
  if (data == nullptr) return;
  std::ptrdiff_t dataStart;
  if (!ClipBlock(xx, yy, xl, yl, dataStart)) return;
  // data keeps the layout of the unclipped block; bytes that belong to clipped-away pixels are
  // left as they were.
  CopyRows(screen + FrameOffset(xx, yy), kFrameWidth, data + dataStart, xl + dataYInc, xl, yl);
}

// ---- Drawing ---------------------------------------------------------------

void Screen::Line(int x1, int y1, int x2, int y2, std::int8_t color, std::int8_t put) {
  // 64-bit terms: any two int points keep their distances and error terms.
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = std::llabs(static_cast<long long>(y2) - y1);
  const int xStep = x2 > x1 ? 1 : -1;
  const int yStep = y2 > y1 ? 1 : -1;
  long long x = x1;
  long long y = y1;
  if (dx > dy) {
    // The longer axis moves on every pass, the other one when error has fallen to 0 or below. From
    // (0, 0) to (4, 2) error starts at 0 and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
    long long error = dx - 2 * dy;
    // The end point itself is not drawn, so chained XOR lines do not hit their shared point twice,
    // and a line of no length draws nothing.
    while (x != x2) {
      LinePixel(x, y, color, put);
      if (error <= 0) {
        error += dx;
        y += yStep;
      }
      // The extra 1 still keeps a flat line flat: with dx 10 and dy 0 the tests above see 10 down
      // to 1, so y never moves.
      error -= dy + 1;
      x += xStep;
    }
  } else {
    // Equal distances come here too, with y as the leading axis.
    long long error = dy - 2 * dx;
    while (y != y2) {
      LinePixel(x, y, color, put);
      if (error <= 0) {
        error += dy;
        x += xStep;
      }
      error -= dx + 1;
      y += yStep;
    }
  }
  crntX = x2;
  crntY = y2;
}

void Screen::Line(int x, int y, std::int8_t color, std::int8_t put) {
  Line(crntX, crntY, x, y, color, put);
}

void Screen::Box(int x1, int y1, int x2, int y2, std::int8_t color, std::int8_t put) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const auto value = static_cast<unsigned char>(color);
  const bool left = InsideX(x1);
  const bool right = InsideX(x2);
  if (put == 1) {
    FillRow(y1, x1, x2, color);
    FillRow(y2, x1, x2, color);
    // The top and bottom rows are already filled, so the edges cover just the rows between.
    // Widening first keeps the + 1 and - 1 from overflowing at the ends of int.
    const Span rows = Rows(static_cast<long long>(y1) + 1, static_cast<long long>(y2) - 1);
    for (int y = rows.first; y <= rows.last; ++y) {
      if (left) *Pixel(currentScr, x1, y) = value;
      if (right) *Pixel(currentScr, x2, y) = value;
    }
    return;
  }
  // Every outline pixel once: the corners go with the vertical edges.
  const Span rows = Rows(y1, y2);
  for (int y = rows.first; y <= rows.last; ++y) {
    if (left) *Pixel(currentScr, x1, y) ^= value;
    if (right) *Pixel(currentScr, x2, y) ^= value;
  }
  const bool top = InsideY(y1);
  const bool bottom = InsideY(y2);
  const Span columns = Columns(static_cast<long long>(x1) + 1, static_cast<long long>(x2) - 1);
  for (int x = columns.first; x <= columns.last; ++x) {
    if (top) *Pixel(currentScr, x, y1) ^= value;
    if (bottom) *Pixel(currentScr, x, y2) ^= value;
  }
}

void Screen::Bar(int x1, int y1, int x2, int y2, std::int8_t color) {
  // Rows and FillRow need ordered ends; reversed ones would give an empty span.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Span rows = Rows(y1, y2);
  for (int y = rows.first; y <= rows.last; ++y) FillRow(y, x1, x2, color);
}

int Screen::ColorCount(int x1, int y1, int x2, int y2, const unsigned char* screen) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  unsigned char seen[256];
  std::uint8_t n = 0;  // colour 0 is never counted, so 255 at most
  const Span rows = Rows(y1, y2);
  const Span columns = Columns(x1, x2);
  for (int y = rows.first; y <= rows.last; ++y) {
    for (int x = columns.first; x <= columns.last; ++x) {
      const unsigned char v = screen[y * kFrameWidth + x];
      if (v == 0) continue;
      // The search covers just the n values stored so far, so seen needs no initial contents.
      if (std::find(seen, seen + n, v) == seen + n) seen[n++] = v;
    }
  }
  return n;
}

void Screen::ColorChange(std::int8_t c1, std::int8_t c2, int x1, int y1, int x2, int y2,
                         unsigned char* screen) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Span rows = Rows(y1, y2);
  const Span columns = Columns(x1, x2);
  if (columns.first > columns.last) return;
  // Pixels are unsigned, so a colour above 127, negative as int8_t, must be converted before
  // comparing: -1 matches pixel 255.
  const auto from = static_cast<unsigned char>(c1);
  const auto to = static_cast<unsigned char>(c2);
  for (int y = rows.first; y <= rows.last; ++y) {
    unsigned char* row = Pixel(screen, columns.first, y);
    std::replace(row, row + (columns.last - columns.first + 1), from, to);
  }
}

std::uint8_t Screen::ColorSearch(std::int8_t r, std::int8_t g, std::int8_t b) {
  // With components of 0 .. 63 a distance can reach 189, but 100 or more is not accepted; when no
  // entry comes nearer, the result is 0.
  int best = 100;
  std::uint8_t result = 0;
  for (int i = 0; i < 256; ++i) {
    std::int8_t rr, gg, bb;
    // Compares with what the DAC holds now, which can differ from palette.
    GetRGB(static_cast<std::uint8_t>(i), &rr, &gg, &bb);
    const int distance = std::abs(rr - r) + std::abs(gg - g) + std::abs(bb - b);
    // The strict test keeps the lowest index among equally near entries.
    if (distance < best) {
      result = static_cast<std::uint8_t>(i);
      best = distance;
    }
  }
  return result;
}

std::uint8_t Screen::FarthestColor(std::uint8_t color) {
  std::int8_t r, g, b;
  GetRGB(color, &r, &g, &b);
  // Starting at -1 lets entry 0 count even at distance 0, so a table of one single colour gives 0.
  // Ties again go to the lowest index.
  int best = -1;
  std::uint8_t result = color;
  for (int i = 0; i < 256; ++i) {
    std::int8_t rr, gg, bb;
    GetRGB(static_cast<std::uint8_t>(i), &rr, &gg, &bb);
    const int distance = std::abs(rr - r) + std::abs(gg - g) + std::abs(bb - b);
    if (distance > best) {
      result = static_cast<std::uint8_t>(i);
      best = distance;
    }
  }
  return result;
}
