// SCREEN: the Screen class, base of the kit's classes. Video modes, frame
// buffers, the DAC colour table and its effects, drawing primitives and image
// blocks. Most members act on the globals below and on the buffers passed to
// them, not on the object.
#pragma once

#include <cstdint>

#include "platform/pc.h"

// Frame pointers. All start on the VGA frame.
extern unsigned char* currentScr;  // where Line, Box and Bar draw
extern unsigned char* displayScr;
extern unsigned char* processScr;
extern unsigned char* backgrdScr;

// Clip rectangle, inclusive; never changed by the system.
extern int clipXMin;
extern int clipYMin;
extern int clipXMax;
extern int clipYMax;

// Pen position and current colour.
extern int crntX;
extern int crntY;
extern int crntColor;

// The saved palette: 256 entries of R, G, B, 6-bit intensities.
extern std::int8_t palette[768];

// Flags named `set` and `put` act only when exactly 1 (FillColor's `set`:
// any non-zero value). Fade and Gray delays are busy-wait counts per entry.
class Screen {
 public:
  explicit Screen(std::uint8_t mode) {
    oldMode = crntMode = GetMode();
    if (crntMode != mode) {
      SetMode(mode);
      GetPalette(palette, 0, 256);
    }
  }
  ~Screen() { ResetMode(); }

  // The BIOS mode without bit 7.
  std::uint8_t GetMode();
  // Back to the mode found at construction, if this object changed it.
  void ResetMode();
  void SetMode(std::uint8_t mode);
  // Makes color the current colour (crntColor).
  void SetColor(std::int8_t color);

  // DAC runs: entries start .. start + len - 1 at their own places in pal.
  void GetPalette(std::int8_t* pal, int start, int len);
  void SetPalette(const std::int8_t* pal, int start, int len);
  void FillColor(std::uint8_t color, int start, int len, std::int8_t set);
  void GetRGB(std::uint8_t color, std::int8_t* r, std::int8_t* g, std::int8_t* b);
  void SetRGB(std::uint8_t color, std::int8_t r, std::int8_t g, std::int8_t b, std::int8_t set);
  void FillRGB(int start, int len, std::int8_t r, std::int8_t g, std::int8_t b, std::int8_t set);
  // DAC from palette to black and back, 64 steps; delay 0 at once.
  void FadeOut(int delay);
  void FadeIn(int delay);
  void Rotate(int start, int end, std::int8_t reverse);
  void Gray(int delay, int set);
  void OverLap(int delay);

  // Whole 64000-byte frames.
  void Clear(std::uint8_t col, unsigned char* screen);
  void Copy(const unsigned char* src, unsigned char* dest);

  // Image blocks of xl x yl bytes at frame position (xx, yy). The plain
  // copies do nothing unless the block lies wholly inside the frame; the
  // clipped ones copy the part inside the clip rectangle.
  void PutImage(int xx, int yy, int xl, int yl, const unsigned char* data, unsigned char* screen);
  void PutImageClip(int xx, int yy, int xl, int yl, const unsigned char* data,
                    unsigned char* screen);
  void GetImage(int xx, int yy, int xl, int yl, unsigned char* data, const unsigned char* screen);
  void GetImageClip(int xx, int yy, int xl, int yl, unsigned char* data,
                    const unsigned char* screen);

  // Drawing into currentScr; whatever lies outside the frame is left out.
  // Line leaves out its end point and leaves the pen there.
  void Line(int x1, int y1, int x2, int y2, std::int8_t color, std::int8_t put);
  // Line from the pen position (crntX, crntY) to (x, y).
  void Line(int x, int y, std::int8_t color, std::int8_t put);
  // Rectangles are inclusive, corners in any order.
  void Box(int x1, int y1, int x2, int y2, std::int8_t color, std::int8_t put);
  void Bar(int x1, int y1, int x2, int y2, std::int8_t color);
  // Distinct non-zero colours in the rectangle (the part inside the frame).
  int ColorCount(int x1, int y1, int x2, int y2, const unsigned char* screen);
  // c1 becomes c2 in the rectangle (the part inside the frame).
  void ColorChange(std::int8_t c1, std::int8_t c2, int x1, int y1, int x2, int y2,
                   unsigned char* screen);
  // The DAC entry nearest to (r, g, b), 0 when none is nearer than 100.
  std::uint8_t ColorSearch(std::int8_t r, std::int8_t g, std::int8_t b);
  // The entry whose colour in the DAC lies farthest from that of `color`
  // (the same distance as ColorSearch; ties to the lowest entry): a colour
  // that shows on `color` when a search found nothing near what it wanted.
  std::uint8_t FarthestColor(std::uint8_t color);

  std::uint8_t oldMode;   // the mode found when the object was made
  std::uint8_t crntMode;  // the mode this object last selected
};
