// Pictures for the end-to-end tests: PCX files written and read back with
// the kit's own writer and loader on an in-process machine, and the checks
// that compare what gawi saved or showed with them.
#pragma once

#include "platform/pc.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcx/pcx.h"
#include "platform/testing.h"
#include "tests/support/gawi_run.h"
#include "tests/support/host_files.h"

namespace e2e {

namespace fs = std::filesystem;

// A picture as it stands in a PCX file: the window's size, the pixels and
// the 6-bit palette.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height
  std::array<std::uint8_t, 768> palette{};
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Loads a picture with the kit's own loader on an in-process machine.
Picture LoadPicture(const fs::path& path);

// Writes a width x height picture whose pixel (x, y) is pixel(x, y), with
// colour entry i = (r, g, b) of colour(i), through the kit's own writer.
template <typename PixelFn, typename ColourFn>
void WritePicture(const fs::path& path, int width, int height, PixelFn pixel, ColourFn colour) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  for (int i = 0; i < 256; ++i) {
    const auto [r, g, b] = colour(i);
    pcx.SetRGB(static_cast<std::uint8_t>(i), static_cast<std::int8_t>(r), static_cast<std::int8_t>(g),
               static_cast<std::int8_t>(b), 1);
  }
  std::vector<unsigned char> frame(pc::kFrameBytes, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame[y * 320 + x] = static_cast<unsigned char>(pixel(x, y));
  }
  ASSERT_EQ(pcx.Save(test_support::DosPath(path).c_str(), 0, 0, width - 1, height - 1, frame.data()), 0);
}

// The colour of entry index as a snapshot shows it.
std::uint32_t Rgb(const Picture& picture, int index);
// The entry nearest to (r, g, b) as the program searches it.
int Nearest(const Picture& picture, int r, int g, int b);
// Every pixel of the saved picture equals the source's pixel at the region.
void ExpectRegion(const Picture& saved, const Picture& source, int left, int top);
PCXHEADER Header(const fs::path& path);
int CountTones(const test_support::Run& run, unsigned hz);

}  // namespace e2e
