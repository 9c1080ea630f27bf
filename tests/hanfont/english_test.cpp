// The built-in English font: characters that a reader could take for one
// another must differ clearly, and the zero carries a mark that no O has.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <string>

#include "han/han.h"

namespace {

// The 8 x 8 design of a character, row-major, bit 63 - (8r + k) for (r, k).
std::bitset<64> Glyph(unsigned char c) {
  std::bitset<64> g;
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) g[63 - (8 * r + k)] = (english[16 * c + r] >> (7 - k) & 1) != 0;
  }
  return g;
}

bool Pixel(unsigned char c, int r, int k) { return (english[16 * c + r] >> (7 - k) & 1) != 0; }

// Four pixels apart is the least that still reads apart at one pixel per
// pixel (0/O, 1/l/I, 5/S, 8/B were one to three apart); only a comma and a
// semicolon are their full stop and colon with a tail.
TEST(EnglishFont, PrintableCharactersDifferInFourPixels) {
  std::string faults;
  for (int a = 0x21; a < 0x7F; ++a) {
    for (int b = a + 1; b < 0x7F; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      if (pair == ",." || pair == ":;") continue;
      const std::size_t apart = (Glyph(static_cast<unsigned char>(a)) ^
                                 Glyph(static_cast<unsigned char>(b))).count();
      if (apart < 4) faults += " " + pair + "(" + std::to_string(apart) + ")";
    }
  }
  EXPECT_TRUE(faults.empty()) << "too close:" << faults;
}

// A zero is an O with a mark inside: between its two-pixel walls every row
// keeps a clear pixel (a filled middle row reads as 8 or 6), and some row
// holds a pixel of the mark.
TEST(EnglishFont, ZeroHasAnOpenCounterWithAMark) {
  bool marked = false;
  for (int r = 1; r <= 5; ++r) {
    int left = 8, right = -1;
    for (int k = 0; k < 8; ++k) {
      if (Pixel('0', r, k)) {
        left = std::min(left, k);
        right = std::max(right, k);
      }
    }
    bool open = false;
    for (int k = left + 2; k <= right - 2; ++k) {
      open = open || !Pixel('0', r, k);
      marked = marked || Pixel('0', r, k);
    }
    EXPECT_TRUE(open) << "row " << r << " of the zero is filled";
  }
  EXPECT_TRUE(marked) << "the zero has no mark inside";
}

// Columns 0-7 of a character that hold a pixel, column k as bit 7 - k.
unsigned Columns(unsigned char c) {
  unsigned used = 0;
  for (int r = 0; r < 8; ++r) used |= english[16 * c + r];
  return used;
}

// r and n side by side keep two clear columns between them, while m has no
// clear column inside, so that "rn" does not read as "m".
TEST(EnglishFont, RnStaysApartFromM) {
  const int rRight = 7 - std::countr_zero(Columns('r'));
  const int nLeft = 8 + std::countl_zero(Columns('n') << 24);
  EXPECT_GE(nLeft - rRight - 1, 2);
  const unsigned m = Columns('m') >> std::countr_zero(Columns('m'));
  EXPECT_EQ(m & (m + 1), 0u) << "m leaves a clear column inside";
}

}  // namespace
