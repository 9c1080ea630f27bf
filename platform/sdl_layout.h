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

inline constexpr int kMaxWindowScale = 64;

struct FrameLayout {
  int x = 0, y = 0, w = 0, h = 0;  // destination in output pixels; empty when w or h is 0
  int scale_x = 1, scale_y = 1;    // whole-number enlargement of the frame
};

// The layout for an output (window drawable) of width x height pixels.
FrameLayout FitFrame(int width, int height);

// A GAWI_SCALE value: a whole number from 1 to kMaxWindowScale, else nothing.
std::optional<int> WindowScaleFromText(const char* text);

// The window manager's frame around a window's drawable area, in pixels.
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The desktop that a window opens on: the usable area (the screen less
// panels and docks) and the frame the window manager adds.
struct Desktop {
  int width = 0, height = 0;
  Borders borders;
};

// The default window takes, frame included, at most this share of the
// desktop's usable height: big enough to read on a large screen, leaving
// room around it on a small one.
inline constexpr int kDefaultHeightPercent = 80;

// The window scale (a window of 320N x 240N): the one asked for, or by
// default the largest whose framed window fits kDefaultHeightPercent of the
// usable height; then made smaller while the framed window does not fit the
// usable area. Never below 1, however small the desktop.
int ChooseWindowScale(const Desktop& desktop, std::optional<int> asked);

}  // namespace pc::detail
