// HAN: composing Johab syllables from jamo cells, the glyph effects, and
// writing cells into the text frame.
#include "han/han.h"

#include <cstring>

// Johab field value -> glyph index in its part of the Korean font (0 = none).
const std::int8_t hantable[3][32] = {
    // initial: 1 = fill, 2-20 = ㄱ ... ㅎ
    {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    // medial: 2 = fill, 3-7, 10-15, 18-23, 26-29 = ㅏ ... ㅣ
    {0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 6, 7, 8, 9, 10, 11,
     0, 0, 12, 13, 14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0, 0},
    // final: 1 = fill, 2-17, 19-29 = ㄱ ... ㅎ
    {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
     0, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0, 0},
};

// Glyph sets by medial glyph index (0 = no vowel, 1-21 = ㅏ ... ㅣ).
const std::int8_t cho_tb_no[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3,
                                   3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
const std::int8_t cho_tb_yes[22] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7,
                                    7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};
const std::int8_t jong_tb[22] = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0,
                                 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};

namespace {

constexpr int kRowBytes = 320;
constexpr int kCellRows = 16;

// Cells per glyph set in the initial, medial and final parts.
constexpr int kFirstCells = 20;
constexpr int kMidCells = 22;
constexpr int kEndCells = 28;

// Glyph indices of the initials whose vowels are shaped around a down-stroke.
constexpr int kGiyeok = 1;
constexpr int kKieuk = 16;

void ApplyEffect(unsigned char* cell, int chars, std::int16_t f) {
  switch (f) {
    case 1:
      Inverse(cell, chars);
      break;
    case 2:
      OutLine(cell, chars);
      break;
    case 3:
      Shadow(cell, chars);
      break;
    default:
      break;
  }
}

// Colours the set pixels of a cell of 16 rows of rowBytes bytes at (x, y).
void PutCell(const unsigned char* cell, int rowBytes, std::int16_t x, std::int16_t y,
             std::uint16_t color) {
  unsigned char* line = hangulScr + y * kRowBytes + x;
  const auto index = static_cast<unsigned char>(color & 0xFF);
  for (int r = 0; r < kCellRows; ++r, line += kRowBytes) {
    for (int k = 0; k < rowBytes * 8; ++k) {
      if ((cell[r * rowBytes + k / 8] & (0x80 >> (k % 8))) != 0) line[k] = index;
    }
  }
}

}  // namespace

void HanPutXy(std::int8_t cho, std::int8_t jung, std::int8_t jong, std::int16_t x, std::int16_t y,
              std::uint8_t color, std::int16_t f) {
  const int h1 = hantable[0][cho];
  const int h2 = hantable[1][jung];
  const int h3 = hantable[2][jong];
  const int t1 = h3 != 0 ? cho_tb_yes[h2] : cho_tb_no[h2];
  const int t2 = (h1 == 0 || h1 == kGiyeok || h1 == kKieuk ? 0 : 1) + (h3 != 0 ? 2 : 0);
  const int t3 = jong_tb[h2];

  if (h1 != 0) {
    std::memcpy(han_mem, first + (t1 * kFirstCells + h1) * 32, 32);
  } else {
    std::memset(han_mem, 0, 32);
  }
  if (h2 != 0) OrImage(mid + (t2 * kMidCells + h2) * 32, han_mem, 32);
  if (h3 != 0) OrImage(endtable + (t3 * kEndCells + h3) * 32, han_mem, 32);
  ApplyEffect(han_mem, 32, f);
  PutFont16(han_mem, x, y, color);
}

void EngPutXy(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t color, std::int16_t f) {
  std::memcpy(eng_mem, english + ch * 16, 16);
  ApplyEffect(eng_mem, 16, f);
  PutFont8(eng_mem, x, y, color);
}

void PutFont16(const unsigned char* cell, std::int16_t x, std::int16_t y, std::uint16_t color) {
  PutCell(cell, 2, x, y, color);
  crntX += hanDx;
  crntY += hanDy;
}

void PutFont8(const unsigned char* cell, std::int16_t x, std::int16_t y, std::uint16_t color) {
  PutCell(cell, 1, x, y, color);
  crntX += engDx;
  crntY += engDy;
}

void OrImage(const unsigned char* src, unsigned char* dest, int lens) {
  for (int i = 0; i < lens; ++i) dest[i] |= src[i];
}

void Inverse(unsigned char* dest, int chars) {
  for (int i = 0; i < chars; ++i) dest[i] = static_cast<unsigned char>(~dest[i]);
}

// OutLine and Shadow spread each glyph pixel inside its own byte and its own
// cell, then take the glyph itself away again. A cell row is chars / 16
// bytes, so the same byte of the row above lies that many bytes earlier.

void OutLine(unsigned char* dest, int chars) {
  unsigned char t[32];
  std::memcpy(t, dest, chars);
  const int row = chars / kCellRows;
  for (int i = 0; i < chars; ++i) dest[i] |= static_cast<unsigned char>(t[i] >> 1 | t[i] << 1);
  for (int i = row; i < chars; ++i) dest[i] |= t[i - row];
  for (int i = 0; i < chars - row; ++i) dest[i] |= t[i + row];
  for (int i = 0; i < chars; ++i) dest[i] ^= t[i];
}

void Shadow(unsigned char* dest, int chars) {
  unsigned char t[32];
  std::memcpy(t, dest, chars);
  const int row = chars / kCellRows;
  for (int i = 0; i < chars; ++i) dest[i] |= static_cast<unsigned char>(t[i] >> 1);
  for (int i = row; i < chars; ++i) dest[i] |= t[i - row];
  for (int i = 0; i < chars; ++i) dest[i] ^= t[i];
}
