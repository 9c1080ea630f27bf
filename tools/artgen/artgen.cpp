// artgen: draws gawi's start-up picture, a sunset over the sea, and writes it
// as a 256-colour PCX file with the kit's own writer.
//
//   artgen HOST_PATH      (run with GAWI_BACKEND=headless)
//
// The picture is made to be cut up: smooth dithered gradients (sky, sea,
// sun), sharp shapes (sail, kite, mountains), one-pixel lines (rainbow rings,
// rigging, kite string), a perspective checker terrace, stars, and a swatch
// window that shows every palette entry.
#include "pcx/pcx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kHorizon = 120;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;  // 0..1
};

// Palette layout: one ramp per part of the scene, 256 entries in all.
struct Ramp {
  int start;
  int size;
};
constexpr Ramp kSky{0, 64};
constexpr Ramp kSea{64, 64};
constexpr Ramp kFarLand{128, 24};
constexpr Ramp kNearLand{152, 24};
constexpr Ramp kSun{176, 32};
constexpr Ramp kGrey{208, 24};
constexpr Ramp kHue{232, 24};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Fully saturated colour of hue h (0..1).
Rgb Hue(double h) {
  const double k = h * 6.0;
  const auto channel = [k](double n) {
    const double m = std::fmod(n + k, 6.0);
    return 1.0 - std::clamp(std::min(m, 4.0 - m), 0.0, 1.0);
  };
  return {channel(5.0), channel(3.0), channel(1.0)};
}

// 4 x 4 ordered-dither thresholds, 0..1.
double Bayer(int x, int y) {
  static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

class Art {
 public:
  Art() : frame_(pc::kFrameBytes, 0) {}

  void Draw() {
    MakePalette();
    Sky();
    Stars();
    Rainbow();
    Sun();
    Mountains();
    Sea();
    Terrace();
    Boat(96, 160);
    Kite(150, 38);
    Swatches(282, 4);
  }

  const std::int8_t* Palette() const { return palette_.data(); }
  const unsigned char* Frame() const { return frame_.data(); }

 private:
  void SetEntry(int i, Rgb c) {
    const auto six = [](double v) { return static_cast<std::int8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 63.0)); };
    palette_[3 * i] = six(c.r);
    palette_[3 * i + 1] = six(c.g);
    palette_[3 * i + 2] = six(c.b);
  }

  // Fills a ramp from colour stops spread evenly over it.
  void FillRamp(Ramp ramp, const std::vector<Rgb>& stops) {
    for (int i = 0; i < ramp.size; ++i) {
      const double t = static_cast<double>(i) / (ramp.size - 1) * static_cast<double>(stops.size() - 1);
      const auto k = std::min(static_cast<std::size_t>(t), stops.size() - 2);
      SetEntry(ramp.start + i, Mix(stops[k], stops[k + 1], t - static_cast<double>(k)));
    }
  }

  void MakePalette() {
    FillRamp(kSky, {{0.02, 0.02, 0.16}, {0.16, 0.10, 0.42}, {0.55, 0.22, 0.55}, {0.95, 0.45, 0.35},
                    {1.00, 0.72, 0.35}, {1.00, 0.92, 0.70}});
    FillRamp(kSea, {{0.00, 0.04, 0.10}, {0.02, 0.18, 0.30}, {0.10, 0.40, 0.52}, {0.55, 0.62, 0.70},
                    {0.95, 0.70, 0.55}});
    FillRamp(kFarLand, {{0.10, 0.06, 0.20}, {0.30, 0.22, 0.42}, {0.62, 0.48, 0.62}});
    FillRamp(kNearLand, {{0.02, 0.08, 0.03}, {0.10, 0.30, 0.10}, {0.45, 0.45, 0.15}, {0.70, 0.55, 0.30}});
    FillRamp(kSun, {{0.60, 0.05, 0.05}, {0.95, 0.35, 0.05}, {1.00, 0.75, 0.20}, {1.00, 1.00, 0.85}});
    FillRamp(kGrey, {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}});
    for (int i = 0; i < kHue.size; ++i) SetEntry(kHue.start + i, Hue(static_cast<double>(i) / kHue.size));
  }

  void Plot(int x, int y, int color) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) frame_[y * kWidth + x] = static_cast<unsigned char>(color);
  }

  // The entry of a ramp for position t (0..1), dithered at (x, y).
  static int Shade(Ramp ramp, double t, int x, int y) {
    const int step = static_cast<int>(std::clamp(t, 0.0, 1.0) * (ramp.size - 1) + Bayer(x, y));
    return ramp.start + std::clamp(step, 0, ramp.size - 1);
  }

  void Line(int x0, int y0, int x1, int y1, int color) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    for (int err = dx + dy;;) {
      Plot(x0, y0, color);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

  // Solid triangle; pixels whose centres lie inside or on an edge.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, int color) {
    const auto edge = [](double px, double py, double qx, double qy, double x, double y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const double area = edge(ax, ay, bx, by, cx, cy);
    const int left = static_cast<int>(std::floor(std::min({ax, bx, cx})));
    const int right = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    const int top = static_cast<int>(std::floor(std::min({ay, by, cy})));
    const int bottom = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const double w0 = edge(bx, by, cx, cy, x, y) * area;
        const double w1 = edge(cx, cy, ax, ay, x, y) * area;
        const double w2 = edge(ax, ay, bx, by, x, y) * area;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) Plot(x, y, color);
      }
    }
  }

  // Evening sky, brighter towards the horizon and around the sun.
  void Sky() {
    for (int y = 0; y < kHorizon; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - kSunX) / 90.0;
        const double dy = (y - kSunY) / 60.0;
        const double glow = 0.22 * std::exp(-(dx * dx + dy * dy));
        const double t = std::pow(static_cast<double>(y) / (kHorizon - 1), 1.4) + glow;
        Plot(x, y, Shade(kSky, t, x, y));
      }
    }
  }

  void Stars() {
    std::uint32_t seed = 0x9E3779B9u;
    const auto next = [&seed](int range) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 90; ++i) {
      const int x = next(kWidth);
      const int y = next(48);
      const int level = 10 + next(kGrey.size - 10);
      Plot(x, y, kGrey.start + level);
      if (level > 20) {  // the brightest stars get a small cross
        for (const auto& [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          Plot(x + ox, y + oy, kGrey.start + level - 8);
        }
      }
    }
  }

  // One-pixel rings, one hue each, standing on the horizon.
  void Rainbow() {
    constexpr int kCx = 70;
    constexpr int kCy = kHorizon + 10;
    constexpr int kInner = 66;
    for (int y = 0; y < kHorizon; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int ring = static_cast<int>(std::hypot(x - kCx, y - kCy)) - kInner;
        if (ring >= 0 && ring < kHue.size && (ring % 2 == 0 || ring > kHue.size / 2)) {
          Plot(x, y, kHue.start + ring);
        }
      }
    }
  }

  void Sun() {
    constexpr double kRadius = 24.0;
    for (int y = kSunY - 26; y <= kSunY + 26; ++y) {
      for (int x = kSunX - 26; x <= kSunX + 26; ++x) {
        const double d = std::hypot(x - kSunX, y - kSunY) / kRadius;
        if (d <= 1.0) Plot(x, y, Shade(kSun, 1.0 - d * d, x, y));
      }
    }
  }

  // Two ridges: a hazy far one and a darker near one, lit from the sun's side.
  void Mountains() {
    for (int x = 0; x < kWidth; ++x) {
      const double far = 78 + 12 * std::sin(x * 0.031) + 7 * std::sin(x * 0.077 + 1.0) + 3 * std::sin(x * 0.21);
      for (int y = static_cast<int>(far); y < kHorizon; ++y) {
        const double t = 0.85 - (y - far) / (kHorizon - far + 1) * 0.7;
        Plot(x, y, Shade(kFarLand, t, x, y));
      }
      // The near ridge runs down into the sea towards the middle.
      const double near = 94 + 9 * std::sin(x * 0.045 + 2.0) + 4 * std::sin(x * 0.15) +
                          std::max(0.0, x - 100.0) * 0.45 - std::max(0.0, 40.0 - x) * 0.5;
      const double slope = 9 * 0.045 * std::cos(x * 0.045 + 2.0) + 4 * 0.15 * std::cos(x * 0.15);
      for (int y = static_cast<int>(near); y < kHorizon; ++y) {
        const double t = 0.55 + slope * 0.5 - (y - near) / 40.0;
        Plot(x, y, Shade(kNearLand, t, x, y));
      }
    }
  }

  // Sea darkening towards the viewer, with ripples and the sun's glitter.
  void Sea() {
    for (int y = kHorizon; y < kHeight; ++y) {
      const double depth = static_cast<double>(y - kHorizon) / (kHeight - kHorizon);
      for (int x = 0; x < kWidth; ++x) {
        const double ripple = 0.05 * std::sin(x * 0.35 + y * 1.3) * std::sin(y * 0.7);
        Plot(x, y, Shade(kSea, 0.92 - depth * 0.9 + ripple, x, y));
      }
      // Glitter: short dashes under the sun, wider with depth.
      const int spread = 6 + static_cast<int>(depth * 40);
      for (int x = kSunX - spread; x <= kSunX + spread; ++x) {
        if (std::sin(x * 0.9 + y * 2.1) + std::sin(y * 1.7) > 1.1 - depth) {
          Plot(x, y, kSun.start + kSun.size - 1 - static_cast<int>(depth * 12) - (x + y) % 3);
        }
      }
    }
  }

  // A checker terrace in perspective in the lower right corner.
  void Terrace() {
    for (int y = 150; y < kHeight; ++y) {
      const double z = 60.0 / (y - 138);  // distance of the row
      const int left = 300 - (y - 150) * 2;
      for (int x = left; x < kWidth; ++x) {
        const double u = (x - 330) * z / 18.0;
        const bool dark = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(z * 3))) & 1;
        const int level = dark ? 4 + static_cast<int>((1.0 - z / 5) * 5) : 16 + static_cast<int>((1.0 - z / 5) * 7);
        Plot(x, y, kGrey.start + std::clamp(level, 0, kGrey.size - 1));
      }
      Plot(left - 1, y, kGrey.start + kGrey.size - 1);  // the terrace's edge
    }
  }

  // A sailing boat: hull, mast, a hatched main sail, a plain jib and rigging.
  void Boat(int x, int y) {
    for (int row = 0; row < 6; ++row) {
      for (int col = -22 + row; col <= 20 - row / 2; ++col) {
        Plot(x + col, y + row, kNearLand.start + (row == 0 ? 20 : 6 - row));
      }
    }
    Line(x, y - 1, x, y - 44, kGrey.start + 3);
    Triangle(x + 2, y - 42, x + 2, y - 3, x + 22, y - 3, kGrey.start + 23);
    for (int row = y - 40; row < y - 3; row += 3) Line(x + 3, row, x + 2 + (row - (y - 42)) / 2, row, kGrey.start + 18);
    Triangle(x - 2, y - 38, x - 2, y - 3, x - 18, y - 3, kHue.start + 1);
    Line(x, y - 44, x - 22, y, kGrey.start + 12);
    Line(x, y - 44, x + 24, y, kGrey.start + 12);
    Plot(x, y - 45, kHue.start);  // pennant
    Plot(x + 1, y - 45, kHue.start);
    Plot(x + 2, y - 44, kHue.start);
  }

  // A diamond kite of four coloured panes with a string down to the terrace.
  void Kite(int x, int y) {
    const int colors[4] = {kHue.start + 4, kHue.start + 8, kHue.start + 14, kHue.start + 19};
    Triangle(x, y - 14, x, y, x - 9, y, colors[0]);
    Triangle(x, y - 14, x, y, x + 9, y, colors[1]);
    Triangle(x, y + 20, x, y, x - 9, y, colors[2]);
    Triangle(x, y + 20, x, y, x + 9, y, colors[3]);
    Line(x, y - 14, x, y + 20, kGrey.start);
    Line(x - 9, y, x + 9, y, kGrey.start);
    // The string sags: a parabola drawn as short straight pieces.
    int px = x;
    int py = y + 20;
    for (int i = 1; i <= 16; ++i) {
      const double t = i / 16.0;
      const int qx = x + static_cast<int>(t * 160);
      const int qy = y + 20 + static_cast<int>(t * 140 - 40 * std::sin(t * kPi));
      Line(px, py, qx, qy, kGrey.start + 6);
      px = qx;
      py = qy;
    }
    Line(x, y + 20, x - 22, y + 47, kGrey.start + 6);  // tail
    for (int i = 0; i < 4; ++i) {  // bows on the tail
      const int bx = x - (4 + i * 7) * 22 / 27;
      const int by = y + 24 + i * 7;
      Triangle(bx - 2, by - 2, bx + 2, by, bx - 2, by + 2, kHue.start + 2 * i);
    }
  }

  // A window of 16 x 16 panes of 2 x 2 pixels, one for each palette entry.
  void Swatches(int x, int y) {
    for (int k = 0; k < 256; ++k) {
      const int px = x + 1 + (k % 16) * 2;
      const int py = y + 1 + (k / 16) * 2;
      for (int i = 0; i < 4; ++i) Plot(px + i % 2, py + i / 2, k);
    }
    for (int i = 0; i <= 33; ++i) {
      Plot(x + i, y, kGrey.start + 20);
      Plot(x + i, y + 33, kGrey.start + 20);
      Plot(x, y + i, kGrey.start + 20);
      Plot(x + 33, y + i, kGrey.start + 20);
    }
  }

  static constexpr int kSunX = 232;
  static constexpr int kSunY = 80;
  std::array<std::int8_t, 768> palette_{};
  std::vector<unsigned char> frame_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen HOST_PATH\n");
    return 2;
  }
  Pcx256 pcx(0x13);
  Art art;
  art.Draw();
  pcx.SetPalette(art.Palette(), 0, 256);
  const std::string path = "C:" + std::filesystem::absolute(argv[1]).string();
  if (pcx.Save(path.c_str(), 0, 0, kWidth - 1, kHeight - 1, art.Frame()) == -1) {
    std::fprintf(stderr, "artgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
