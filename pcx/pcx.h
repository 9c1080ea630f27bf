// PCX: the Pcx256 class. 256-colour PCX pictures between files, frame
// buffers and the DAC.
#pragma once

#include <cstdint>

#include "screen/screen.h"

#pragma pack(push, 1)
struct PCXHEADER {
  std::int8_t maker;      // 0x0A
  std::int8_t version;
  std::int8_t code;       // 1 = run-length
  std::int8_t bpp;        // bits per pixel in a plane
  std::int16_t x1, y1, x2, y2;  // picture window, inclusive
  std::int16_t hres, vres;
  std::int8_t pal[48];
  std::int8_t vmode;
  std::int8_t nplanes;
  std::int16_t bpl;       // bytes per line of a plane
  std::int16_t palinfo;
  std::int16_t shres, svres;
  std::int8_t unused[54];
};
struct PCXFOOTER {
  std::int8_t id;         // 0x0C
  std::int8_t pal[768];   // 8-bit R, G, B
};
#pragma pack(pop)
static_assert(sizeof(PCXHEADER) == 128);
static_assert(sizeof(PCXFOOTER) == 769);

class Pcx256 : public Screen {
 public:
  using Screen::Screen;

  int ReadHeader(const char* filename);
  int ReadFooter(const char* filename, int set);
  int Load(const char* filename, unsigned char* screen, int set);
  int Save(const char* filename, int x1, int y1, int x2, int y2, const unsigned char* screen);
  void MakeHeader(int x1, int y1, int x2, int y2);
  void MakeFooter();

  PCXHEADER header;
  PCXFOOTER footer;
};
