/*
 * Does the window arithmetic in plain integers, without calling SDL. FitFrame places the 4:3
 * picture in the output, and ScreenPointOf runs the same layout backwards to turn a window point
 * into a screen pixel, so drawing and mouse agree. For opening a window, a scale read by
 * WindowScaleFromText can be handed to ChooseWindowScale, and CentredWindow then places the
 * resulting size. The functions keep no state.
 */
#include "platform/sdl_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/backend.h"

namespace pc::detail {

// For 1920 x 1080 the height limits: w = (1080 * 320 + 120) / 240 = 1440, h = 1080, x = 240, y =
// 0. A size of zero or less gives the empty layout.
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
  // Rounded down, so the enlarged frame does not exceed the destination; at least 1 where the
  // window is smaller than the screen.
  layout.scale_x = std::max(1, layout.w / kScreenWidth);
  layout.scale_y = std::max(1, layout.h / kScreenHeight);
  return layout;
}

std::optional<ScreenPoint> ScreenPointOf(int x, int y, int window_w, int window_h, int output_w,
                                         int output_h) {
  const FrameLayout layout = FitFrame(output_w, output_h);
  // Each of these is a divisor below or marks a frame that is not shown, so zero must leave here.
  if (window_w <= 0 || window_h <= 0 || layout.w <= 0 || layout.h <= 0) return std::nullopt;
  const auto screen = [](int point, int window, int output, int start, int length, int pixels) {
    // Scales points to output pixels before taking off the bar; 64 bits keep the products from
    // overflowing. With 960 points over 1920 pixels and the layout x = 240, w = 1440, point 480
    // gives 720 and then pixel 160, while point 0 gives -240 and then -53.
    const std::int64_t drawn = std::int64_t{point} * output / window - start;
    return static_cast<int>(drawn * pixels / length);
  };
  return ScreenPoint{screen(x, window_w, output_w, layout.x, layout.w, kScreenWidth),
                     screen(y, window_h, output_h, layout.y, layout.h, kScreenHeight)};
}

std::optional<int> WindowScaleFromText(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* end = text + std::strlen(text);
  int scale = 0;
  const auto [rest, error] = std::from_chars(text, end, scale);
  // The whole text must be the number: "2x" stops short of end, and empty text, a leading space or
  // a plus sign is an error, as is a value too large for int.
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
  // Without a wish the search starts at the largest scale and steps down to the first that fits.
  // For a height of 1080 without borders, 4 fails (96000 > 86400) and 3 passes (72000).
  int scale = asked.value_or(kMaxWindowScale);
  if (!asked) {
    while (scale > 1 && framed_height(scale) * 100 > desktop.height * kDefaultHeightPercent) --scale;
  }
  // Holds for an asked scale too, and adds the width, which the default's share of the height does
  // not look at.
  while (scale > 1 && (framed_width(scale) > desktop.width || framed_height(scale) > desktop.height)) {
    --scale;
  }
  return scale;
}

ScreenPoint CentredWindow(const Area& usable, const Borders& frame, int width, int height) {
  const int outer_width = width + frame.left + frame.right;
  const int outer_height = height + frame.top + frame.bottom;
  // Half the spare room, or none where the framed window is larger, then past the border to the
  // drawable area. A 720 high window with a 30 pixel title bar on 1080 gets y = 165 + 30 = 195.
  return {usable.x + std::max(0, (usable.w - outer_width) / 2) + frame.left,
          usable.y + std::max(0, (usable.h - outer_height) / 2) + frame.top};
}

}  // namespace pc::detail
