// HAN: text state, the font loaders and text output.
#include "han/han.h"

#include <cstdio>
#include <cstring>

std::int16_t hanDx = 16;
std::int16_t hanDy = 0;
std::int16_t engDx = 8;
std::int16_t engDy = 0;
std::int16_t xHsize = 16;
std::int16_t yHsize = 16;
std::int16_t xEsize = 8;  // the built-in English design is 8 x 8
std::int16_t yEsize = 8;

// currentScr is constant-initialised to the VGA frame, so this copy is made
// before any other start-up code can run and sees that value.
unsigned char* hangulScr = currentScr;

unsigned char han_mem[32];
unsigned char eng_mem[16];

unsigned char* first = hangul;
unsigned char* mid = hangul + 5120;
unsigned char* endtable = hangul + 7936;

namespace {

// A font file name that also sets the spacing and the cell size.
struct KnownFont {
  const char* name;
  std::int16_t dx;
  std::int16_t dy;
  std::int16_t xSize;
  std::int16_t ySize;
};

constexpr KnownFont kHanFonts[] = {
    {"han16x16.fnt", 16, 0, 16, 16},
    {"han12x12.fnt", 12, 0, 16, 16},  // 12 x 12 design in the 16 x 16 cell
};

constexpr KnownFont kEngFonts[] = {
    {"eng8x16.fnt", 8, 0, 8, 16}, {"eng5x12.fnt", 6, 0, 6, 12}, {"eng4x5.fnt", 5, 0, 5, 5},
    {"eng8x8.fnt", 8, 0, 8, 8},   {"eng8x14.fnt", 8, 0, 8, 14},
};

// The first entry whose name equals font exactly, or null.
template <std::size_t N>
const KnownFont* FindFont(const KnownFont (&table)[N], const char* font) {
  for (const KnownFont& known : table) {
    if (std::strcmp(known.name, font) == 0) return &known;
  }
  return nullptr;
}

void NotFound() { std::fputs("Font file not found\n", stdout); }

}  // namespace

void Hangul::Init() {}

void Hangul::HanFont(const char* font) {
  pc::FILE* fp = pc::fopen(font, "rb");
  if (fp == nullptr) {
    NotFound();
    return;
  }
  if (const KnownFont* known = FindFont(kHanFonts, font)) {
    SetHMove(known->dx, known->dy);
    xHsize = known->xSize;
    yHsize = known->ySize;
  }
  pc::fread(first, 1, 5120, fp);
  pc::fread(mid, 1, 2816, fp);
  pc::fread(endtable, 1, 3584, fp);
  pc::fclose(fp);
}

void Hangul::EngFont(const char* font) {
  pc::FILE* fp = pc::fopen(font, "rb");
  if (fp == nullptr) {
    NotFound();
    return;
  }
  if (const KnownFont* known = FindFont(kEngFonts, font)) {
    SetEMove(known->dx, known->dy);
    xEsize = known->xSize;
    yEsize = known->ySize;
  }
  pc::fread(english, 1, 4096, fp);
  pc::fclose(fp);
}

void Hangul::SetHMove(std::int16_t dx, std::int16_t dy) {
  hanDx = dx;
  hanDy = dy;
}

void Hangul::SetEMove(std::int16_t dx, std::int16_t dy) {
  engDx = dx;
  engDy = dy;
}

void Hangul::Out(const char* st, std::int16_t x, std::int16_t y, std::uint8_t color,
                 std::int16_t f) {
  crntX = x;
  crntY = y;
  const std::size_t length = std::strlen(st);
  for (std::size_t i = 0; i < length; ++i) {
    const auto b1 = static_cast<unsigned char>(st[i]);
    if (b1 > 0x7F) {
      // A lead byte at the very end takes the terminator as its second byte.
      ++i;
      const auto b2 = static_cast<unsigned char>(st[i]);
      HanPutXy(static_cast<std::int8_t>((b1 & 0x7C) >> 2),
               static_cast<std::int8_t>((b1 & 0x03) << 3 | b2 >> 5),
               static_cast<std::int8_t>(b2 & 0x1F), x, y, color, f);
      x = static_cast<std::int16_t>(x + hanDx);
      y = static_cast<std::int16_t>(y + hanDy);
    } else {
      EngPutXy(b1, x, y, color, f);
      x = static_cast<std::int16_t>(x + engDx);
      y = static_cast<std::int16_t>(y + engDy);
    }
  }
}

void Hangul::Out(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t color,
                 std::int16_t f) {
  EngPutXy(ch, x, y, color, f);
}
