// icongen: draws gawi's desktop icon, a small 256-colour picture with the
// selection box's dashed outline over it and a pair of scissors cutting
// along the box, in the colours of the VGA's default palette.
//
//   icongen DIR            writes DIR/NxN/apps/gawi.png for N = 16, 32, 48,
//                          64, 128, 256 and DIR/scalable/apps/gawi.svg (the
//                          hicolor layout)
//   icongen --source FILE  writes the window's icon as C++ (the RGBA bytes
//                          of platform/sdl_icon.h), built into the program
//
// The design lives in a 256 x 256 unit square. The picture is a mosaic of
// 40 x 25 cells, so that at the large sizes it shows the blocky pixels of a
// low-resolution VGA picture; its frame and the selection box are snapped to
// whole pixels at every size, the scissors are smooth.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kUnits = 256.0;  // side of the design square
constexpr double kPi = 3.14159265358979323846;
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// A DAC colour: three 6-bit intensities, expanded to 8 bits as the display does.
constexpr std::uint8_t Expand(int c) { return static_cast<std::uint8_t>((c * 255 + 31) / 63); }
constexpr Rgba Vga(int r, int g, int b, std::uint8_t alpha = 255) {
  return {Expand(r), Expand(g), Expand(b), alpha};
}

constexpr Rgba kBlack = Vga(0, 0, 0);
constexpr Rgba kWhite = Vga(63, 63, 63);

struct Point {
  double x, y;
};

// ---- The design ------------------------------------------------------------

// The picture: cells of solid colour inside a black frame.
struct Mosaic {
  double x0, y0, x1, y1;  // the picture's edges, frame outside them
  int cols, rows;
  std::vector<Rgba> cells;  // row after row
};
// The selection box: a one-line outline in alternating white and black dashes.
struct DashedBox {
  double x0, y0, x1, y1;
};
struct Polygon {
  std::vector<Point> points;
  Rgba colour;
};
// A disc (inner 0) or a ring.
struct Ring {
  Point centre;
  double outer, inner;
  Rgba colour;
};
using Shape = std::variant<Mosaic, DashedBox, Polygon, Ring>;

constexpr int kCols = 40;
constexpr int kRows = 25;
// The picture's edges in units; its height keeps the 320 x 200 shape.
constexpr double kLeft = 8;
constexpr double kTop = 16;
constexpr double kRight = 248;

// The little landscape of the picture, cell by cell: a banded evening sky, a
// sun, far and near hills and a meadow.
Rgba LandscapeCell(int col, int row) {
  const double x = col + 0.5;
  const double y = row + 0.5;
  const double meadow = 21.0 + 0.8 * std::sin(x * 0.45);
  const double nearHill = 17.5 + 2.5 * std::sin(x * 0.17 + 2.6);
  const double farHill = 13.5 + 2.0 * std::sin(x * 0.31 + 0.8) + 1.2 * std::sin(x * 0.73);
  if (y >= meadow) return Vga(21, 63, 21);
  if (y >= nearHill) return Vga(0, 42, 0);
  if (y >= farHill) return Vga(0, 28, 21);
  const double sunDx = x - 30.0;
  const double sunDy = y - 6.0;
  const double sun = std::sqrt(sunDx * sunDx + sunDy * sunDy);
  if (sun < 2.2) return Vga(63, 63, 42);
  if (sun < 3.4) return Vga(63, 63, 21);
  // One band of the sky's gradient per row, dark blue to a pale horizon.
  const int band = std::min(row, 15);
  return Vga(6 + band * 2, 8 + band * 3, 30 + band * 2);
}

Mosaic Picture() {
  Mosaic picture{kLeft, kTop, kRight, kTop + (kRight - kLeft) * kRows / kCols, kCols, kRows, {}};
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) picture.cells.push_back(LandscapeCell(col, row));
  }
  return picture;
}

Point Along(Point from, double angle, double length) {
  return {from.x + std::cos(angle) * length, from.y + std::sin(angle) * length};
}

// The scissors, open, their blades reaching up and left to the box's lower
// edge, their handles towards the icon's lower right corner.
std::vector<Shape> Scissors() {
  const Point pivot{188, 190};
  const double aim = std::atan2(-0.85, -1.0);  // the direction the blades point
  const double opening = 0.22;                // half the angle between the blades
  const Rgba steel = Vga(48, 48, 52);
  const Rgba edge = Vga(63, 63, 63);
  const Rgba handle = Vga(63, 21, 21);
  const Rgba handleDark = Vga(42, 0, 0);

  std::vector<Shape> parts;
  for (const int side : {-1, 1}) {
    // The handle sits on the far side of the pivot from its own blade.
    const double arm = aim + kPi - side * (opening + 0.34);
    const Point armStart = Along(pivot, arm - kPi / 2, 5.5);
    const Point armEnd = Along(pivot, arm + kPi / 2, 5.5);
    parts.push_back(Polygon{{armStart, armEnd, Along(armEnd, arm, 30), Along(armStart, arm, 30)},
                            handleDark});
    parts.push_back(Ring{Along(pivot, arm, 42), 19, 11, handle});
  }
  for (const int side : {-1, 1}) {
    const double blade = aim + side * opening;
    const double across = blade + side * kPi / 2;  // towards the blade's back
    const Point base = Along(pivot, blade + kPi, 10);
    const Point tip = Along(pivot, blade, 86);
    const Point belly = Along(pivot, blade, 34);
    parts.push_back(Polygon{{Along(base, across, 7.5), Along(base, across, -6),
                             Along(belly, across, -4.5), tip, Along(belly, across, 9.5)},
                            steel});
    // The ground cutting edge catches the light.
    parts.push_back(Polygon{{Along(base, across, -6), Along(base, across, -3),
                             Along(belly, across, -1.5), tip, Along(belly, across, -4.5)},
                            edge});
  }
  parts.push_back(Ring{pivot, 6.5, 0, Vga(21, 21, 21)});
  parts.push_back(Ring{pivot, 3, 0, Vga(42, 42, 42)});
  return parts;
}

// A soft shadow under the scissors, so that they stand off the picture.
Shape Shadow(const Shape& shape) {
  constexpr double kOffset = 3.0;
  constexpr Rgba kShade = Vga(0, 0, 0, 110);
  if (const auto* polygon = std::get_if<Polygon>(&shape)) {
    Polygon shadow{polygon->points, kShade};
    for (Point& p : shadow.points) p = {p.x + kOffset, p.y + kOffset};
    return shadow;
  }
  const auto& ring = std::get<Ring>(shape);
  return Ring{{ring.centre.x + kOffset, ring.centre.y + kOffset}, ring.outer, ring.inner, kShade};
}

std::vector<Shape> Design() {
  std::vector<Shape> shapes;
  shapes.push_back(Picture());
  // The box spans cells 6..25 across and 4..18 down.
  const double cell = (kRight - kLeft) / kCols;
  shapes.push_back(DashedBox{kLeft + 6 * cell, kTop + 4 * cell, kLeft + 26 * cell, kTop + 19 * cell});
  const std::vector<Shape> scissors = Scissors();
  for (const Shape& part : scissors) shapes.push_back(Shadow(part));
  shapes.insert(shapes.end(), scissors.begin(), scissors.end());
  return shapes;
}

// ---- Raster ----------------------------------------------------------------

// Premultiplied RGBA in 0..1, composited with "source over".
struct Pixel {
  double r = 0, g = 0, b = 0, a = 0;
};

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size) {}

  int size() const { return size_; }
  double scale() const { return size_ / kUnits; }
  // Line width of the frame and of the selection box, in whole pixels.
  int line() const { return std::max(1, static_cast<int>(std::lround(size_ / 64.0))); }
  int Snap(double units) const { return static_cast<int>(std::lround(units * scale())); }

  void Paint(int x, int y, Rgba colour, double coverage) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_ || coverage <= 0) return;
    Pixel& p = pixels_[static_cast<std::size_t>(y) * size_ + x];
    const double a = colour.a / 255.0 * coverage;
    p.r = colour.r / 255.0 * a + p.r * (1 - a);
    p.g = colour.g / 255.0 * a + p.g * (1 - a);
    p.b = colour.b / 255.0 * a + p.b * (1 - a);
    p.a = a + p.a * (1 - a);
  }

  // Rows of straight (not premultiplied) RGBA bytes.
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * 4);
    const auto byte = [](double v) {
      return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    for (const Pixel& p : pixels_) {
      const double a = p.a > 0 ? p.a : 1;
      bytes.push_back(byte(p.r / a));
      bytes.push_back(byte(p.g / a));
      bytes.push_back(byte(p.b / a));
      bytes.push_back(byte(p.a));
    }
    return bytes;
  }

 private:
  int size_;
  std::vector<Pixel> pixels_;
};

// Samples per pixel along each axis for the smooth shapes.
constexpr int kSamples = 8;

void Draw(Canvas& canvas, const Mosaic& picture) {
  const int x0 = canvas.Snap(picture.x0), y0 = canvas.Snap(picture.y0);
  const int x1 = canvas.Snap(picture.x1), y1 = canvas.Snap(picture.y1);
  const int frame = canvas.line();
  for (int y = y0 - frame; y < y1 + frame; ++y) {
    for (int x = x0 - frame; x < x1 + frame; ++x) canvas.Paint(x, y, kBlack, 1);
  }
  const double cellW = static_cast<double>(x1 - x0) / picture.cols;
  const double cellH = static_cast<double>(y1 - y0) / picture.rows;
  // Cells of two pixels or more are sampled once, at the pixel's centre, so
  // that they stay sharp; smaller ones are averaged.
  const int samples = std::min(cellW, cellH) >= 2 ? 1 : kSamples;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      double r = 0, g = 0, b = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double px = x + (sx + 0.5) / samples - x0;
          const double py = y + (sy + 0.5) / samples - y0;
          const int col = std::min(picture.cols - 1, static_cast<int>(px / cellW));
          const int row = std::min(picture.rows - 1, static_cast<int>(py / cellH));
          const Rgba c = picture.cells[static_cast<std::size_t>(row) * picture.cols + col];
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      const double n = samples * samples;
      canvas.Paint(x, y,
                   {static_cast<std::uint8_t>(std::lround(r / n)),
                    static_cast<std::uint8_t>(std::lround(g / n)),
                    static_cast<std::uint8_t>(std::lround(b / n)), 255},
                   1);
    }
  }
}

// Dash length of the selection box, in pixels.
int DashLength(int line) { return std::max(2, 3 * line); }

void Draw(Canvas& canvas, const DashedBox& box) {
  const int x0 = canvas.Snap(box.x0), y0 = canvas.Snap(box.y0);
  const int x1 = canvas.Snap(box.x1), y1 = canvas.Snap(box.y1);
  const int line = canvas.line();
  const int dash = DashLength(line);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const bool across = y < y0 + line || y >= y1 - line;  // top or bottom edge
      const bool down = x < x0 + line || x >= x1 - line;    // left or right edge
      if (!across && !down) continue;
      const int along = across ? x - x0 : y - y0;
      canvas.Paint(x, y, (along / dash) % 2 == 0 ? kWhite : kBlack, 1);
    }
  }
}

bool Inside(const std::vector<Point>& points, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Point& a = points[i];
    const Point& b = points[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

// Paints the pixels of a smooth shape, given its bounds in units and a test
// for a point in units, with coverage from kSamples x kSamples samples.
template <typename Contains>
void Fill(Canvas& canvas, double left, double top, double right, double bottom, Rgba colour,
          Contains contains) {
  const double s = canvas.scale();
  const int x0 = static_cast<int>(std::floor(left * s)), x1 = static_cast<int>(std::ceil(right * s));
  const int y0 = static_cast<int>(std::floor(top * s)), y1 = static_cast<int>(std::ceil(bottom * s));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          hits += contains((x + (sx + 0.5) / kSamples) / s, (y + (sy + 0.5) / kSamples) / s);
        }
      }
      canvas.Paint(x, y, colour, static_cast<double>(hits) / (kSamples * kSamples));
    }
  }
}

void Draw(Canvas& canvas, const Polygon& polygon) {
  double left = kUnits, top = kUnits, right = 0, bottom = 0;
  for (const Point& p : polygon.points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  Fill(canvas, left, top, right, bottom, polygon.colour,
       [&](double x, double y) { return Inside(polygon.points, x, y); });
}

void Draw(Canvas& canvas, const Ring& ring) {
  const Point c = ring.centre;
  Fill(canvas, c.x - ring.outer, c.y - ring.outer, c.x + ring.outer, c.y + ring.outer, ring.colour,
       [&](double x, double y) {
         const double d = std::hypot(x - c.x, y - c.y);
         return d <= ring.outer && d >= ring.inner;
       });
}

bool WritePng(const fs::path& path, const Canvas& canvas) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    const std::vector<std::uint8_t> bytes = canvas.Bytes();
    const auto size = static_cast<png_uint_32>(canvas.size());
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < size; ++y) png_write_row(png, &bytes[y * size * 4]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

// ---- SVG -------------------------------------------------------------------

std::string Hex(Rgba c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string Opacity(Rgba c) {
  if (c.a == 255) return "";
  std::ostringstream text;
  text << " fill-opacity=\"" << c.a / 255.0 << "\"";
  return text.str();
}

void Svg(std::ostream& out, const Mosaic& picture) {
  constexpr double kFrame = kUnits / 64;
  const double w = (picture.x1 - picture.x0) / picture.cols;
  const double h = (picture.y1 - picture.y0) / picture.rows;
  out << "  <g shape-rendering=\"crispEdges\">\n";
  out << "    <rect x=\"" << picture.x0 - kFrame << "\" y=\"" << picture.y0 - kFrame
      << "\" width=\"" << picture.x1 - picture.x0 + 2 * kFrame << "\" height=\""
      << picture.y1 - picture.y0 + 2 * kFrame << "\" fill=\"" << Hex(kBlack) << "\"/>\n";
  // One rectangle for each run of equal cells in a row.
  for (int row = 0; row < picture.rows; ++row) {
    for (int col = 0; col < picture.cols;) {
      const Rgba c = picture.cells[static_cast<std::size_t>(row) * picture.cols + col];
      int end = col + 1;
      while (end < picture.cols && picture.cells[static_cast<std::size_t>(row) * picture.cols + end] == c) {
        ++end;
      }
      out << "    <rect x=\"" << picture.x0 + col * w << "\" y=\"" << picture.y0 + row * h
          << "\" width=\"" << (end - col) * w << "\" height=\"" << h << "\" fill=\"" << Hex(c)
          << "\"/>\n";
      col = end;
    }
  }
  out << "  </g>\n";
}

void Svg(std::ostream& out, const DashedBox& box) {
  constexpr double kLine = kUnits / 64;
  const double dash = DashLength(static_cast<int>(kLine));
  const auto rect = [&](Rgba colour, const std::string& extra) {
    out << "  <rect x=\"" << box.x0 + kLine / 2 << "\" y=\"" << box.y0 + kLine / 2 << "\" width=\""
        << box.x1 - box.x0 - kLine << "\" height=\"" << box.y1 - box.y0 - kLine
        << "\" fill=\"none\" stroke=\"" << Hex(colour) << "\" stroke-width=\"" << kLine << "\""
        << extra << "/>\n";
  };
  rect(kBlack, "");
  std::ostringstream dashes;
  dashes << " stroke-dasharray=\"" << dash << "\"";
  rect(kWhite, dashes.str());
}

void Svg(std::ostream& out, const Polygon& polygon) {
  out << "  <polygon points=\"";
  for (std::size_t i = 0; i < polygon.points.size(); ++i) {
    out << (i == 0 ? "" : " ") << polygon.points[i].x << "," << polygon.points[i].y;
  }
  out << "\" fill=\"" << Hex(polygon.colour) << "\"" << Opacity(polygon.colour) << "/>\n";
}

void Svg(std::ostream& out, const Ring& ring) {
  out << "  <circle cx=\"" << ring.centre.x << "\" cy=\"" << ring.centre.y << "\" ";
  if (ring.inner == 0) {
    out << "r=\"" << ring.outer << "\" fill=\"" << Hex(ring.colour) << "\"" << Opacity(ring.colour);
  } else {
    out << "r=\"" << (ring.outer + ring.inner) / 2 << "\" fill=\"none\" stroke=\""
        << Hex(ring.colour) << "\" stroke-width=\"" << ring.outer - ring.inner << "\"";
    if (ring.colour.a != 255) out << " stroke-opacity=\"" << ring.colour.a / 255.0 << "\"";
  }
  out << "/>\n";
}

bool WriteSvg(const fs::path& path, const std::vector<Shape>& shapes) {
  std::ofstream out(path);
  out.precision(4);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\""
      << " viewBox=\"0 0 256 256\">\n"
      << "  <title>gawi</title>\n";
  for (const Shape& shape : shapes) {
    std::visit([&](const auto& s) { Svg(out, s); }, shape);
  }
  out << "</svg>\n";
  out.close();
  return static_cast<bool>(out);
}

Canvas Render(const std::vector<Shape>& shapes, int size) {
  Canvas canvas(size);
  for (const Shape& shape : shapes) {
    std::visit([&](const auto& s) { Draw(canvas, s); }, shape);
  }
  return canvas;
}

// The size of kWindowIcon in platform/sdl_icon.h.
constexpr int kWindowIconSize = 64;

bool WriteSource(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = Render(Design(), kWindowIconSize).Bytes();
  std::ofstream out(path);
  out << "// Drawn by tools/icongen: the window's icon, 64 x 64, straight RGBA.\n"
      << "#include \"platform/sdl_icon.h\"\n\n"
      << "namespace pc::detail {\n\n"
      << "const unsigned char kWindowIcon[kWindowIconSize * kWindowIconSize * 4] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n   " : "") << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << "\n};\n\n}  // namespace pc::detail\n";
  out.close();
  return static_cast<bool>(out);
}

bool WriteAll(const fs::path& dir) {
  const std::vector<Shape> shapes = Design();
  for (const int size : kSizes) {
    const fs::path apps = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code error;
    fs::create_directories(apps, error);
    const Canvas canvas = Render(shapes, size);
    if (!WritePng(apps / "gawi.png", canvas)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", (apps / "gawi.png").c_str());
      return false;
    }
  }
  const fs::path scalable = dir / "scalable" / "apps";
  std::error_code error;
  fs::create_directories(scalable, error);
  if (!WriteSvg(scalable / "gawi.svg", shapes)) {
    std::fprintf(stderr, "icongen: cannot write %s\n", (scalable / "gawi.svg").c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 3 && std::string(argv[1]) == "--source") {
    if (WriteSource(argv[2])) return 0;
    std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc != 2) {
    std::fputs("usage: icongen DIR | icongen --source FILE\n", stderr);
    return 2;
  }
  return WriteAll(argv[1]) ? 0 : 1;
}
