// The display's picture as a PNG file (libpng's simplified API: no time
// stamps, so the same picture always gives the same bytes).
#include "platform/png_writer.h"

#include <png.h>

namespace pc::detail {

bool WritePng(const Picture& picture, const std::string& host_path) {
  if (picture.rgb.size() != static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3) {
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, host_path.c_str(), 0, picture.rgb.data(),
                                         kScreenWidth * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace pc::detail
