// Where the 320 x 200 frame lands in a window of any size.
//
// A VGA monitor shows mode 13h at 4:3, so its pixels are 1.2 times taller
// than wide: the frame fills a 320 x 240 shape, fitted into the window and
// centred between black bars. To stay crisp it is first enlarged by whole
// numbers with nearest-neighbour sampling, then smoothly to the final size,
// so that no row is doubled more often than its neighbours.
#pragma once

#include <optional>

namespace pc::detail {

// The monitor's 4:3 shape, in frame pixels.
inline constexpr int kShapeWidth = 320;
inline constexpr int kShapeHeight = 240;

inline constexpr int kDefaultWindowScale = 3;  // 960 x 720
inline constexpr int kMaxWindowScale = 64;

struct FrameLayout {
  int x = 0, y = 0, w = 0, h = 0;  // destination in output pixels; empty when w or h is 0
  int scale_x = 1, scale_y = 1;    // whole-number enlargement of the frame
};

// The layout for an output (window drawable) of width x height pixels.
FrameLayout FitFrame(int width, int height);

// The window scale that a GAWI_SCALE value asks for: kDefaultWindowScale
// without a value, nothing unless the value is a whole number from 1 to
// kMaxWindowScale.
std::optional<int> WindowScaleFromText(const char* text);

}  // namespace pc::detail
