// The application as its main program leaves it before the selection loop,
// on a fresh headless machine, and the loop's promise between passes.
#pragma once

#include "platform/testing.h"
#include "app/app.h"
#include "filebox/filebox.h"
#include "tests/support/screen_promise.h"

#include <cstring>
#include <vector>

namespace hostile {

// A fresh machine with the keyboard routine on INT 9 (the global Key put it
// on the machine that static initialisation built), mode 13h, a picture in
// the background frame and on the screen, its colours in the DAC and in
// palette, the interface colours searched, and every global of the
// application at its start value.
inline void StartApplication(std::vector<unsigned char>& background) {
  pc::testing::Reset();
  SetInterrupt();
  keyValue = 0;  // no key pressed yet, whatever an earlier run left
  background.assign(pc::kFrameBytes, 0);
  for (int i = 0; i < pc::kFrameBytes; ++i) background[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i % 320 + i / 320 * 3);
  backgrdScr = background.data();
  for (int i = 0; i < 256; ++i) {
    Scr.SetRGB(static_cast<std::uint8_t>(i), static_cast<std::int8_t>(i / 4), static_cast<std::int8_t>(i % 64),
               static_cast<std::int8_t>(63 - i / 4), 1);
  }
  Scr.SetMode(0x13);
  Scr.SetPalette(palette, 0, 256);
  Pcx.Copy(backgrdScr, currentScr);
  app::SearchColors();
  app::x1 = app::y1 = app::ox1 = app::oy1 = 0;
  app::x2 = app::ox2 = app::dx = 15;
  app::y2 = app::oy2 = app::dy = 31;
  app::y = app::oy = 180;
  app::xSize = app::ySize = 16;
  app::step = 1;
  startNum = crntNum = 1;  // the chooser's place, kept from call to call
  app::pictureWidth = 320;
  app::pictureHeight = 200;
  std::memset(app::infile, 0, sizeof app::infile);
}

inline void StopApplication() {
  PopInterrupt();
  backgrdScr = pc::vram;
}

}  // namespace hostile
