// PNG files (snapshots, icons, rendered text) read back as RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

struct Image {
  int width = 0;
  int height = 0;
  bool alpha = false;             // the file has an alpha channel (dropped here)
  std::vector<std::uint8_t> rgb;  // RGB, row after row
  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t At(int x, int y) const {
    const auto* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  bool operator==(const Image&) const = default;
};

// The picture in the file; an empty Image when it cannot be read.
Image ReadPng(const std::filesystem::path& path);

}  // namespace test_support
