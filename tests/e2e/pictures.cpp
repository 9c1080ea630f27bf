/*
 * Turns PCX files back into plain data that tests can assert on. LoadPicture decodes through the
 * emulated machine, resetting it first, and copies the result into a Picture that Rgb, Nearest and
 * ExpectRegion then read without the machine. Header bypasses the loader and takes the raw bytes.
 */
#include "tests/e2e/pictures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace e2e {

Picture LoadPicture(const fs::path& path) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  std::vector<unsigned char> frame(pc::kFrameBytes, 0);
  Picture picture;
  // A failed load yields a 0 x 0 picture.
  if (pcx.Load(test_support::DosPath(path).c_str(), frame.data(), 1) != 0) return picture;
  // Corners are inclusive: x1 = 32, x2 = 63 gives 32.
  picture.width = std::min(pcx.header.x2 - pcx.header.x1 + 1, 320);
  picture.height = std::min(pcx.header.y2 - pcx.header.y1 + 1, 200);
  for (int y = 0; y < picture.height; ++y) {
    // Frame rows are 320 apart, packed here to width.
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(frame[y * 320 + x]);
  }
  for (int i = 0; i < 768; ++i) picture.palette[i] = static_cast<std::uint8_t>(palette[i]);
  return picture;
}

std::uint32_t Rgb(const Picture& picture, int index) {
  const auto expand = [](unsigned c) { return static_cast<std::uint32_t>(pc::detail::Expand6To8(c)); };
  return expand(picture.palette[index * 3]) << 16 | expand(picture.palette[index * 3 + 1]) << 8 |
         expand(picture.palette[index * 3 + 2]);
}

int Nearest(const Picture& picture, int r, int g, int b) {
  // Entries 100 or more away never match, leaving 0; ties keep the lowest index.
  int best = 100, found = 0;
  for (int i = 0; i < 256; ++i) {
    const int d = std::abs(picture.palette[i * 3] - r) + std::abs(picture.palette[i * 3 + 1] - g) +
                  std::abs(picture.palette[i * 3 + 2] - b);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

// An empty saved picture passes, so check its size first.
void ExpectRegion(const Picture& saved, const Picture& source, int left, int top) {
  for (int y = 0; y < saved.height; ++y) {
    for (int x = 0; x < saved.width; ++x) {
      ASSERT_EQ(saved.At(x, y), source.At(left + x, top + y)) << "pixel " << x << "," << y;
    }
  }
}

PCXHEADER Header(const fs::path& path) {
  // Zeroed, so an unreadable file gives zeros.
  PCXHEADER header{};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(&header), sizeof header);
  return header;
}

int CountTones(const test_support::Run& run, unsigned hz) {
  int n = 0;
  for (const auto& tone : run.tones) n += tone.hz == hz;
  return n;
}

}  // namespace e2e
