// hanprint: a text file of more lines than 200 rows hold, rendered to a PNG
// through the built-in fonts.
#include "han_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace han_test {
namespace {

struct Gray {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Gray ReadPng(const std::string& path) {
  Gray image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return image;
  png.format = PNG_FORMAT_GRAY;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) return {};
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

using HanprintTest = TextTest;

TEST_F(HanprintTest, DrawsEveryLineBelowTheLastInATallerImage) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gawihp.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string text = (dir / "in.txt").string();
  const std::string png = (dir / "out.png").string();
  {
    std::ofstream out(text, std::ios::binary);
    for (int i = 0; i < 11; ++i) out << "line\n";
    out << "A\xea\xb0\x80\n";  // A, then 가
  }
  const std::string command = std::string(GAWI_HANPRINT) + " " + text + " " + png;
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Gray image = ReadPng(png);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 12 * 20 + 4);

  // The last line, drawn as the kit draws it.
  EngPutXy('A', 2, 0, 1, 0);
  PutCode(0x8861, 10, 0, 1);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool glyph = y < 16 && At(x, y) != 0;
      ASSERT_EQ(image.At(x, 11 * 20 + 2 + y), glyph ? 0 : 255) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace han_test
