// Pcx256::Load, ReadHeader and ReadFooter on arbitrary file contents.
//
// Whatever the file holds: nothing outside the destination frame is written,
// Load accepts exactly the files that ReadHeader and ReadFooter both accept,
// a refused file leaves frame, DAC and palette alone, an accepted one puts its
// trailer's colours into the DAC (and into palette when set is 1), and header
// and footer then hold the file's first 128 and last 769 bytes.
#include "fuzz/fuzz_support.h"
#include "pcx/pcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kGuard = 4096;
constexpr unsigned char kKept = 0x77;

// A DAC whose entries all differ from what any trailer gives, and a saved
// palette that differs from the DAC, so that every change shows.
void SetCanary(Pcx256& pcx) {
  for (int i = 0; i < 256; ++i) {
    pcx.SetRGB(static_cast<std::uint8_t>(i), static_cast<std::int8_t>(i % 64),
               static_cast<std::int8_t>(63 - i % 64), static_cast<std::int8_t>(i / 4), 0);
  }
  std::fill(palette, palette + 768, std::int8_t{-1});
}

bool SameAsPalette(const std::vector<std::uint8_t>& dac) { return std::memcmp(dac.data(), palette, 768) == 0; }

bool PaletteUntouched() {
  static const std::vector<std::int8_t> canary(768, -1);
  return std::memcmp(canary.data(), palette, 768) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  const auto host = fuzz::Scratch() / "in.pcx";
  fuzz::WriteFile(host, data, size);
  const std::string name = fuzz::Dos(host);
  // The set flag as callers pass it: mostly 1, sometimes another value.
  const int set = size % 4 == 3 ? static_cast<int>(size % 7) - 3 : 1;

  SetCanary(pcx);
  const std::vector<std::uint8_t> dacBefore = pc::testing::Dac();
  // The frame between guard bytes, all as they were before; compared with
  // memcmp, which keeps the target's own checks out of the coverage.
  static const std::vector<unsigned char> before(2 * kGuard + pc::kFrameBytes, kKept);
  static std::vector<unsigned char> memory;
  memory = before;
  unsigned char* const frame = memory.data() + kGuard;
  const auto untouched = [&](std::size_t from, std::size_t bytes) {
    return std::memcmp(memory.data() + from, before.data() + from, bytes) == 0;
  };

  const int loaded = pcx.Load(name.c_str(), frame, set);
  if (!untouched(0, kGuard) || !untouched(kGuard + pc::kFrameBytes, kGuard)) {
    fuzz::Fail("Load wrote outside the frame");
  }
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  const PCXHEADER header = pcx.header;
  const PCXFOOTER footer = pcx.footer;

  if (loaded != 0) {
    if (!untouched(0, memory.size())) fuzz::Fail("a refused file changed the frame");
    if (dac != dacBefore) fuzz::Fail("a refused file changed the DAC");
    if (!PaletteUntouched()) fuzz::Fail("a refused file changed the palette");
  } else {
    if (size < sizeof(PCXHEADER) || size < sizeof(PCXFOOTER)) fuzz::Fail("accepted a file too short for its parts");
    if (std::memcmp(&header, data, sizeof header) != 0) fuzz::Fail("header is not the file's first 128 bytes");
    if (std::memcmp(&footer, data + size - sizeof footer, sizeof footer) != 0) {
      fuzz::Fail("footer is not the file's last 769 bytes");
    }
    std::vector<std::uint8_t> colours(768);
    std::transform(footer.pal, footer.pal + 768, colours.begin(),
                   [](std::int8_t c) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) >> 2); });
    if (dac != colours) fuzz::Fail("the DAC does not hold the trailer's colours");
    if (set == 1 ? !SameAsPalette(dac) : !PaletteUntouched()) fuzz::Fail("palette does not follow the set flag");
    const int xSize = static_cast<std::int16_t>(header.x2 - header.x1 + 1);
    const int ySize = static_cast<std::int16_t>(header.y2 - header.y1 + 1);
    if ((xSize <= 0 || ySize <= 0) && !untouched(0, memory.size())) {
      fuzz::Fail("an empty window decoded pixels");
    }
  }

  // The two parts by themselves agree with Load.
  const int headerRead = pcx.ReadHeader(name.c_str());
  const int footerRead = pcx.ReadFooter(name.c_str(), 0);
  if ((loaded == 0) != (headerRead == 0 && footerRead == 0)) {
    fuzz::Fail("Load disagrees with ReadHeader and ReadFooter");
  }
  return 0;
}
