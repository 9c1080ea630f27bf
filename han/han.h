// HAN: the Hangul class. Korean (Johab) and English text from bitmap fonts
// held in memory: fonts and text state, glyph composition and effects, text
// output and a one-line editor. Korean texts in the source are written as
// u8"..."_johab literals (han/johab.h).
#pragma once

#include <cstdint>
#include <span>

#include "screen/screen.h"

// Spacing and cell sizes.
extern std::int16_t hanDx;
extern std::int16_t hanDy;
extern std::int16_t engDx;
extern std::int16_t engDy;
extern std::int16_t xHsize;
extern std::int16_t yHsize;
extern std::int16_t xEsize;
extern std::int16_t yEsize;

// The frame all glyphs are written into: the VGA frame.
extern unsigned char* hangulScr;

// Scratch cells in which one glyph is assembled.
extern unsigned char han_mem[32];
extern unsigned char eng_mem[16];

// Font tables (built-in designs, replaceable by the loaders).
extern unsigned char english[4096];
extern unsigned char hangul[11520];
extern unsigned char* first;     // initial part, 8 sets x 20 cells
extern unsigned char* mid;       // medial part, 4 sets x 22 cells
extern unsigned char* endtable;  // final part, 4 sets x 28 cells

// Johab field value -> glyph index, and glyph-set choice by medial index.
extern const std::int8_t hantable[3][32];
extern const std::int8_t cho_tb_no[22];
extern const std::int8_t cho_tb_yes[22];
extern const std::int8_t jong_tb[22];

// Glyph composition and drawing. Cells are written into hangulScr without
// clipping (only set pixels), and every glyph advances crntX, crntY by its
// kind's pen advance. f selects an effect: 1 inverse, 2 outline, 3 shadow.
void HanPutXy(std::int8_t cho, std::int8_t jung, std::int8_t jong, std::int16_t x, std::int16_t y,
              std::uint8_t color, std::int16_t f);
void EngPutXy(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t color, std::int16_t f);
void PutFont16(const unsigned char* cell, std::int16_t x, std::int16_t y, std::uint16_t color);
void PutFont8(const unsigned char* cell, std::int16_t x, std::int16_t y, std::uint16_t color);
void OrImage(const unsigned char* src, unsigned char* dest, int lens);
void Inverse(unsigned char* dest, int chars);
void OutLine(unsigned char* dest, int chars);
void Shadow(unsigned char* dest, int chars);

class Hangul : public Screen {
 public:
  Hangul() : Screen(0x13) { Init(); }

  void Init();
  // Font files replace the built-in tables; the known names also set the
  // spacing. A missing file prints "Font file not found" and changes nothing.
  void HanFont(const char* font);
  void EngFont(const char* font);
  void SetHMove(std::int16_t dx, std::int16_t dy);
  void SetEMove(std::int16_t dx, std::int16_t dy);
  void Out(const char* st, std::int16_t x, std::int16_t y, std::uint8_t color, std::int16_t f);
  void Out(std::uint8_t ch, std::int16_t x, std::int16_t y, std::uint8_t color, std::int16_t f);
  // A key the editor leaves to its caller: each press lets `edit` rewrite the
  // text (keeping it to len bytes), which is then shown like a typed text,
  // the cursor at its end.
  struct EditKey {
    std::uint8_t key;
    void (*edit)(char* text, std::int16_t len);
  };
  // Edits the text in `in` (a buffer of at least len + 2 bytes holding at
  // most len bytes of text, and never more than 127) at (x, y) until Enter
  // (0, the edited text) or Esc (-1, the proposed text restored).
  std::int16_t In(char* in, std::int16_t len, std::int16_t x, std::int16_t y,
                  std::uint8_t charColor, std::uint8_t backColor, std::int8_t cur,
                  std::int8_t del, std::span<const EditKey> keys = {});
};
