// hanprint: renders UTF-8 text with gawi's built-in fonts into a PNG.
//
//   hanprint TEXT_FILE OUT_PNG [--effect N]
//
// The text is converted to Johab and drawn glyph by glyph with the kit's own
// composition (HanPutXy, EngPutXy) and the default spacing: line i of the
// file with its top at row 20 * i + 2 and its left at column 2, glyph pixels
// black on white, in an image 320 pixels wide and 20 * lines + 4 rows high.
// N is the effect selector (1 inverse, 2 outline, 3 shadow). A line that is
// wider than the image is cut after its last whole character.
#include "han/han.h"
#include "han/johab.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kLineHeight = 20;
constexpr int kMargin = 2;
constexpr int kCellRows = 16;

std::vector<std::string> ReadLines(const char* path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Draws one Johab line into a frame of 320 x 16 pixels; false when it had to
// be cut.
bool DrawLine(const std::string& text, unsigned char* frame, std::int16_t effect) {
  hangulScr = frame;
  int x = kMargin;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b1 = static_cast<unsigned char>(text[i]);
    if (b1 > 0x7F) {
      if (x + 16 > kWidth) return false;
      const auto b2 = static_cast<unsigned char>(i + 1 < text.size() ? text[++i] : 0);
      HanPutXy(static_cast<std::int8_t>((b1 & 0x7C) >> 2),
               static_cast<std::int8_t>((b1 & 0x03) << 3 | b2 >> 5),
               static_cast<std::int8_t>(b2 & 0x1F), static_cast<std::int16_t>(x), 0, 1, effect);
      x += hanDx;
    } else {
      if (x + 8 > kWidth) return false;
      EngPutXy(b1, static_cast<std::int16_t>(x), 0, 1, effect);
      x += engDx;
    }
  }
  return true;
}

bool WritePng(const char* path, const std::vector<unsigned char>& gray, int height) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, gray.data() + static_cast<std::size_t>(y) * kWidth);
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

int Usage() {
  std::cerr << "usage: hanprint TEXT_FILE OUT_PNG [--effect N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::int16_t effect = 0;
  if (argc == 5 && std::string(argv[3]) == "--effect") {
    effect = static_cast<std::int16_t>(std::atoi(argv[4]));
  } else if (argc != 3) {
    return Usage();
  }
  bool ok = false;
  const std::vector<std::string> lines = ReadLines(argv[1], ok);
  if (!ok) {
    std::cerr << "hanprint: cannot read " << argv[1] << '\n';
    return 1;
  }

  const int height = kLineHeight * static_cast<int>(lines.size()) + 2 * kMargin;
  std::vector<unsigned char> gray(static_cast<std::size_t>(kWidth) * height, 255);
  std::vector<unsigned char> frame(kWidth * kCellRows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::fill(frame.begin(), frame.end(), 0);
    if (!DrawLine(Utf8ToJohab(lines[i]), frame.data(), effect)) {
      std::cerr << "hanprint: line " << i + 1 << " is wider than " << kWidth << " pixels, cut\n";
    }
    const std::size_t top = (kLineHeight * i + kMargin) * kWidth;
    for (std::size_t p = 0; p < frame.size(); ++p) {
      if (frame[p] != 0) gray[top + p] = 0;
    }
  }
  if (!WritePng(argv[2], gray, height)) {
    std::cerr << "hanprint: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
