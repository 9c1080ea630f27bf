#include "platform/sdl_layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/backend.h"

namespace pc::detail {

FrameLayout FitFrame(int width, int height) {
  FrameLayout layout;
  if (width <= 0 || height <= 0) return layout;
  // Whichever side limits a 4:3 shape keeps its full length; the other is
  // rounded to the nearest pixel, which never exceeds the window.
  if (width * kShapeHeight <= height * kShapeWidth) {
    layout.w = width;
    layout.h = (width * kShapeHeight + kShapeWidth / 2) / kShapeWidth;
  } else {
    layout.w = (height * kShapeWidth + kShapeHeight / 2) / kShapeHeight;
    layout.h = height;
  }
  layout.x = (width - layout.w) / 2;
  layout.y = (height - layout.h) / 2;
  layout.scale_x = std::max(1, layout.w / kScreenWidth);
  layout.scale_y = std::max(1, layout.h / kScreenHeight);
  return layout;
}

std::optional<int> WindowScaleFromText(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  int scale = 0;
  const auto [rest, error] = std::from_chars(text, end, scale);
  if (error != std::errc() || rest != end || scale < 1 || scale > kMaxWindowScale) {
    return std::nullopt;
  }
  return scale;
}

int ChooseWindowScale(const Desktop& desktop, std::optional<int> asked) {
  const Borders& frame = desktop.borders;
  const auto framed_width = [&](int scale) { return kShapeWidth * scale + frame.left + frame.right; };
  const auto framed_height = [&](int scale) {
    return kShapeHeight * scale + frame.top + frame.bottom;
  };
  int scale = asked.value_or(kMaxWindowScale);
  if (!asked) {
    while (scale > 1 && framed_height(scale) * 100 > desktop.height * kDefaultHeightPercent) --scale;
  }
  while (scale > 1 && (framed_width(scale) > desktop.width || framed_height(scale) > desktop.height)) {
    --scale;
  }
  return scale;
}

}  // namespace pc::detail
