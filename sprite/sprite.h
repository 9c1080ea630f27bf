// SPRITE: the Sprite class. Sprite files (one block of equally sized images)
// and image blocks drawn with a transparent colour.
#pragma once

#include <cstdint>

#include "screen/screen.h"

// The transparent colour of PutSpr and PutSprClip.
extern std::int8_t keyColor;

// Sprite file ("qib"), little-endian:
//   0   32 bytes not read
//   32  id (210), numImage, xLen, yLen, imageSize: signed 16-bit each
//   42  startColor, endColor, numColor: signed 8-bit each
//   45  startFrame, 19 bytes
//   64  pal, 192 bytes
//   256 numImage x imageSize bytes of pixels (65534 at most), image after image
class Sprite : public Screen {
 public:
  // Both select mode 13h as their Screen part and start from Init; the
  // second then loads the sprite file named file.
  Sprite();
  Sprite(const char* file, std::int8_t set);

  // No position, no size, no image.
  void Init();
  // An xl x yl block with its top-left pixel at (xx, yy); bytes equal to
  // keyColor leave the frame alone. PutSpr draws nothing unless the block
  // lies wholly inside the frame; PutSprClip draws the part inside the clip
  // rectangle.
  void PutSpr(int xx, int yy, int xl, int yl, const std::int8_t* data, unsigned char* screen);
  void PutSprClip(int xx, int yy, int xl, int yl, const std::int8_t* data,
                  unsigned char* screen);
  // Reads file, with its extension made "qib", into the header members and a
  // new far-heap block in image (never released here). On any failure prints
  // its message on the standard output and ends the program with status 0.
  // set has no effect.
  void LoadSpr(const char* file, std::int8_t set);

  std::int8_t* image = nullptr;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t id = 0;
  std::int16_t numImage = 0;
  std::int16_t xLen = 0;
  std::int16_t yLen = 0;
  std::int16_t imageSize = 0;
  std::int8_t startColor = 0;
  std::int8_t endColor = 0;
  std::int8_t numColor = 0;
  std::int8_t startFrame[19] = {};
  std::int8_t pal[192] = {};
};
