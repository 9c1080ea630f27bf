// Hangul::In driven by arbitrary key-event streams on the headless machine.
//
// Input: the limit `len`, the proposed text (any bytes, Korean included),
// the field's geometry and colours, then key events; Esc ends every run. The
// text buffer is exactly as large as the editor asks (len + 2 bytes, at
// least 13), allocated alone so that a byte past its end is seen. Checked:
// Esc gives -1 and the proposed text, Enter 0 and at most len bytes, and
// nothing is drawn outside the field.
#include "fuzz/fuzz_support.h"
#include "han/han.h"
#include "key/key.h"
#include "tests/support/machine.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kPicture = 0x33;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const int len = 1 + input.Below(24);
  std::string proposed;
  for (int n = input.Below(len + 1); n > 0; --n) {
    if (const char c = static_cast<char>(input.Byte()); c != '\0') proposed += c;
  }
  // Where the field may lie: its text and cursor (len + 1 cells of 8 pixels,
  // one Korean glyph 8 pixels beyond) and its cleared area stay on the screen.
  const int fieldWidth = (len + 2) * 8;
  const int x = input.Below(320 - fieldWidth);
  const int y = 2 + input.Below(200 - 2 - 20);
  const auto cur = static_cast<std::int8_t>(input.Below(15) - 2);
  const auto del = static_cast<std::int8_t>(input.Below(7) - 2);
  const std::uint8_t charColor = input.Byte();
  const std::uint8_t backColor = input.Byte();

  pc::testing::Reset();
  pc::BiosSetMode(0x13);
  test_support::SetDac(15, 63, 63, 63);
  static const std::vector<unsigned char> picture(pc::kFrameBytes, kPicture);
  std::copy(picture.begin(), picture.end(), pc::vram);
  Key key;
  Hangul han;
  fuzz::ScheduleKeyStream(input, 10, 1);

  const std::size_t bytes = std::max<std::size_t>(static_cast<std::size_t>(len) + 2, 13);
  const auto buffer = std::make_unique<char[]>(bytes);
  std::fill_n(buffer.get(), bytes, '\x5A');
  std::copy(proposed.begin(), proposed.end(), buffer.get());
  buffer[proposed.size()] = '\0';

  const int result = han.In(buffer.get(), static_cast<std::int16_t>(len), static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), charColor, backColor, cur, del);
  if (result == -1) {
    if (buffer.get() != proposed) fuzz::Fail("Esc did not give the proposed text back");
  } else if (result == 0) {
    if (std::strlen(buffer.get()) > static_cast<std::size_t>(len)) fuzz::Fail("the text outgrew len");
  } else {
    fuzz::Fail("In returned neither 0 nor -1");
  }

  const int top = y + std::min({0, int{cur}, int{del}});
  const int bottom = y + std::max({15, cur + 1, del + yEsize + 2});
  if (!fuzz::SameOutside(pc::vram, picture.data(), x, top, x + fieldWidth - 1, bottom)) {
    fuzz::Fail("drawn outside the field");
  }
  return 0;
}
