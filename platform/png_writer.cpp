// Pictures as PNG files (libpng's simplified API: no time stamps, so the
// same picture always gives the same bytes).
#include "platform/testing.h"

#include <png.h>

namespace pc::testing {

bool WritePng(const detail::Picture& picture, const std::string& host_path) {
  if (picture.rgb.size() != static_cast<std::size_t>(detail::kScreenWidth) * detail::kScreenHeight * 3) {
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = detail::kScreenWidth;
  image.height = detail::kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, host_path.c_str(), 0, picture.rgb.data(),
                                         detail::kScreenWidth * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace pc::testing
