/*
 * Decodes a PNG with libpng's simplified API: the first call reads the header, the caller picks
 * the output format, and the second call fills the buffer.
 */
#include "tests/support/png.h"

#include <png.h>

namespace test_support {

Image ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // Must come before the format is overwritten with plain RGB, which has no alpha flag.
  result.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGB;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return Image{};
  return result;
}

}  // namespace test_support
