// SCREEN: the Screen class, base of the kit's classes. Video modes, frame
// buffers, the DAC colour table and its effects, drawing primitives and image
// blocks. Most members act on the globals below and on the buffers passed to
// them, not on the object.
#pragma once

#include <cstdint>

#include "platform/pc.h"

// Frame pointers. All start on the VGA frame.
extern unsigned char* currentScr;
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

  std::uint8_t GetMode();
  void SetMode(std::uint8_t mode);
  void ResetMode();

  void GetPalette(std::int8_t* pal, int start, int len);
  void SetPalette(const std::int8_t* pal, int start, int len);
  void GetRGB(std::uint8_t color, std::int8_t* r, std::int8_t* g, std::int8_t* b);
  void SetRGB(std::uint8_t color, std::int8_t r, std::int8_t g, std::int8_t b, std::int8_t set);
  void FillRGB(int start, int len, std::int8_t r, std::int8_t g, std::int8_t b, std::int8_t set);
  void FadeOut(int delay);
  void FadeIn(int delay);
  std::uint8_t ColorSearch(std::int8_t r, std::int8_t g, std::int8_t b);
  void Clear(std::uint8_t col, unsigned char* screen);
  void Copy(const unsigned char* src, unsigned char* dest);
  void OverLap(int delay);

  void FillColor(std::uint8_t color, int start, int len, std::int8_t set);
  void Rotate(int start, int end, std::int8_t reverse);
  void Gray(int delay, int set);

  void Line(int x1, int y1, int x2, int y2, std::int8_t color, std::int8_t put);
  void Box(int x1, int y1, int x2, int y2, std::int8_t color, std::int8_t put);
  void Bar(int x1, int y1, int x2, int y2, std::int8_t color);
  int ColorCount(int x1, int y1, int x2, int y2, const unsigned char* screen);
  void ColorChange(std::int8_t c1, std::int8_t c2, int x1, int y1, int x2, int y2,
                   unsigned char* screen);

  void PutImage(int xx, int yy, int xl, int yl, const unsigned char* data, unsigned char* screen);
  void GetImage(int xx, int yy, int xl, int yl, unsigned char* data, const unsigned char* screen);
  void PutImageClip(int xx, int yy, int xl, int yl, const unsigned char* data,
                    unsigned char* screen);
  void GetImageClip(int xx, int yy, int xl, int yl, unsigned char* data,
                    const unsigned char* screen);

  std::uint8_t oldMode;   // the mode found when the object was made
  std::uint8_t crntMode;  // the mode this object last selected
};
