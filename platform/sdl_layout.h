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

// The screen pixel under a point of a window of window_w x window_h points
// whose drawable area has output_w x output_h pixels (more than points on a
// high-density display), through the frame's layout. Beside the frame the
// pixel lies off the screen (the mouse driver holds it at the edge);
// nothing while the window shows no frame.
struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};
std::optional<ScreenPoint> ScreenPointOf(int x, int y, int window_w, int window_h, int output_w,
                                         int output_h);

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

// An area of the desktop, in pixels.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where a window whose drawable area is width x height goes: centred with
// its frame in the usable area, or at its top left corner where it is
// larger. The place is that of the drawable area's corner, as SDL takes it.
ScreenPoint CentredWindow(const Area& usable, const Borders& frame, int width, int height);

}  // namespace pc::detail
