// The region selection loop (app::SelectionPass) with its three commands,
// driven by arbitrary key-event streams on the headless machine.
//
// Set up as the main program leaves things before the loop: a background
// frame holding a picture, its colours on display and in palette, the
// interface colours searched; the working directory holds pictures, a broken
// one and a subdirectory, and a help picture lies beside. The input may also
// start the box anywhere a user could have driven it. After every pass the
// screen must equal the background frame with the size read-out and the XOR
// box drawn on it. The commands write and delete for real, so the target
// runs with the file system read-only but for its scratch tree.
#include "fuzz/fuzz_support.h"
#include "app/app.h"
#include "filebox/filebox.h"
#include "tests/support/screen_promise.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// A w x h PCX picture, pixel (x, y) = pixel(x, y), entry i = (i, 255 - i, 4i).
template <typename PixelFn>
Bytes MakePcx(int w, int h, PixelFn pixel) {
  Bytes file(128, 0);
  file[0] = 0x0A;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  file[8] = static_cast<std::uint8_t>((w - 1) & 0xFF);
  file[9] = static_cast<std::uint8_t>((w - 1) >> 8);
  file[10] = static_cast<std::uint8_t>((h - 1) & 0xFF);
  file[11] = static_cast<std::uint8_t>((h - 1) >> 8);
  file[65] = 1;
  file[66] = static_cast<std::uint8_t>(w & 0xFF);
  file[67] = static_cast<std::uint8_t>(w >> 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint8_t>(pixel(x, y));
      if (v >= 0xC0) file.push_back(0xC1);
      file.push_back(v);
    }
  }
  file.push_back(0x0C);
  for (int i = 0; i < 256; ++i) {
    file.push_back(static_cast<std::uint8_t>(i));
    file.push_back(static_cast<std::uint8_t>(255 - i));
    file.push_back(static_cast<std::uint8_t>(4 * i));
  }
  return file;
}

Bytes picture;  // 320 x 200
Bytes small;    // 40 x 30
Bytes help;     // the help picture
fs::path helpPath;

void Layout() {
  fuzz::ClearScratch();
  const fs::path& root = fuzz::Scratch();
  fuzz::WriteFile(root / "BIG.PCX", picture);
  fuzz::WriteFile(root / "small.pcx", small);
  fuzz::WriteFile(root / "BROKEN.PCX", Bytes(small.begin(), small.begin() + 300));
  fs::create_directory(root / "SUB");
  fuzz::WriteFile(root / "SUB" / "IN.PCX", small);
  fuzz::WriteFile(helpPath, help);
}

// The loop, pass by pass: after each the screen must be the background with
// the read-out and the box drawn on it, as the loop promises.
void RunLoop() {
  app::StartSelectionLoop();
  while (app::SelectionPass()) {
    if (!test_support::ScreenAsPromised()) {
      fuzz::Fail("the screen is not the background, the read-out and the box");
    }
  }
}

// The application's state as the main program and its static data leave it.
void StartState(fuzz::Input& input) {
  app::x1 = app::y1 = 0;
  app::x2 = 15;
  app::y2 = 31;
  app::dx = 15;
  app::dy = 31;
  if ((input.Byte() & 1) != 0) {
    // A box the user drove anywhere (holding the keys long enough): its
    // second corner and offset, up to millions of pixels off the screen.
    app::x2 = input.Signed24();
    app::y2 = input.Signed24();
    app::dx = input.Signed24();
    app::dy = input.Signed24();
    app::x1 = app::x2 - app::dx;
    app::y1 = app::y2 - app::dy;
  }
  app::ox1 = app::x1;
  app::oy1 = app::y1;
  app::ox2 = app::x2;
  app::oy2 = app::y2;
  app::y = app::oy = 180;
  app::xSize = app::ySize = 16;
  app::step = 1;
  std::memset(app::infile, 0, sizeof app::infile);
  startNum = crntNum = 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kEverywhere);
  picture = MakePcx(320, 200, [](int x, int y) { return (x + 3 * y) & 0xFF; });
  small = MakePcx(40, 30, [](int x, int y) { return (x * y) & 0xFF; });
  help = MakePcx(320, 200, [](int x, int y) { return (x ^ y) & 0xFF; });
  helpPath = fuzz::Scratch().parent_path() / "help.pcx";
  app::help = fuzz::Dos(helpPath);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  Layout();
  fuzz::EnterScratch();
  pc::testing::Reset();
  StartState(input);

  // Start-up, as the main program does it.
  SetInterrupt();
  backgrdScr = static_cast<unsigned char*>(pc::farmalloc(pc::kFrameBytes));
  Scr.SetMode(0x13);
  Pcx.Load(fuzz::Dos(fuzz::Scratch() / "BIG.PCX").c_str(), backgrdScr, 1);
  Pcx.Copy(backgrdScr, currentScr);
  app::SearchColors();

  fuzz::ScheduleKeyStream(input, 10, 4);
  RunLoop();

  PopInterrupt();
  pc::farfree(backgrdScr);
  backgrdScr = pc::vram;
  fuzz::EnterScratch();
  return 0;
}
