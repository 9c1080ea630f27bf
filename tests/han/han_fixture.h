// Shared set-up for the text tests: a fresh machine, a text frame between
// guard bytes, and the text state (font tables, spacing, pen, frame)
// restored after every test so that tests may load or replace fonts.
#pragma once

#include "han/han.h"
#include "han/johab.h"
#include "platform/testing.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace han_test {

// Johab code of one character, split into its two bytes.
struct Code {
  std::uint8_t b1;
  std::uint8_t b2;
};
inline Code Split(std::uint16_t code) {
  return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

// HanPutXy with the three fields of a Johab code, as Out takes them apart.
inline void PutCode(std::uint16_t code, int x, int y, std::uint8_t color, std::int16_t f = 0) {
  const Code c = Split(code);
  HanPutXy(static_cast<std::int8_t>((c.b1 & 0x7C) >> 2),
           static_cast<std::int8_t>((c.b1 & 0x03) << 3 | c.b2 >> 5),
           static_cast<std::int8_t>(c.b2 & 0x1F), static_cast<std::int16_t>(x),
           static_cast<std::int16_t>(y), color, f);
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedEnglish_.data(), english, sizeof english);
    std::memcpy(savedHangul_.data(), hangul, sizeof hangul);
    savedScr_ = hangulScr;
    ClearFrame();
    hangulScr = Frame();
    crntX = crntY = 0;
  }

  void TearDown() override {
    std::memcpy(english, savedEnglish_.data(), sizeof english);
    std::memcpy(hangul, savedHangul_.data(), sizeof hangul);
    hangulScr = savedScr_;
    hanDx = 16, hanDy = 0, engDx = 8, engDy = 0;
    xHsize = 16, yHsize = 16, xEsize = 8, yEsize = 8;
  }

  unsigned char* Frame() { return frame_.Frame(); }
  unsigned char& At(int x, int y) { return frame_.At(x, y); }
  std::vector<unsigned char> Snapshot() { return frame_.Snapshot(); }
  bool GuardsIntact() const { return frame_.GuardsIntact(); }
  void ClearFrame() { frame_.Fill(0); }

 private:
  // A fresh machine before any member of a derived fixture is made.
  test_support::FreshMachine machine_;
  test_support::GuardedFrame frame_;
  std::array<unsigned char, 4096> savedEnglish_{};
  std::array<unsigned char, 11520> savedHangul_{};
  unsigned char* savedScr_ = nullptr;
};

}  // namespace han_test
