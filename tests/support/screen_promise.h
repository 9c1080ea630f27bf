// The selection loop's promise between passes, checked by the hostile tests
// and the selection fuzz target alike (both link the application).
#pragma once

#include "app/app.h"

#include <cstring>
#include <vector>

namespace test_support {

// True when the screen is the background frame with the size read-out and
// the XOR box drawn on it.
inline bool ScreenAsPromised() {
  static std::vector<unsigned char> expected(pc::kFrameBytes);
  std::memcpy(expected.data(), backgrdScr, pc::kFrameBytes);
  unsigned char* const screen = currentScr;
  unsigned char* const text = hangulScr;
  currentScr = hangulScr = expected.data();
  app::PutData();
  Pcx.Box(app::ox1, app::oy1, app::ox2, app::oy2, app::boxColor, 0);
  currentScr = screen;
  hangulScr = text;
  return std::memcmp(expected.data(), pc::vram, pc::kFrameBytes) == 0;
}

}  // namespace test_support
