// Pictures of the common formats, as the desktop hands them to gawi: named on
// its command line or dropped on its window. The pictures are made by Pillow
// when the test runs; each is opened by the real executable and checked in a
// snapshot against what Pillow decoded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pcx/pcx.h"
#include "platform/backend.h"
#include "tests/e2e/gawi_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Image;
using e2e::Sandbox;

constexpr const char* kStarted = "wait 1500\n";

// Writes every picture of the table into the directory given as its argument,
// each with NAME.expect beside it: the shown part's width and height, the
// colour around a smaller picture (its colour 0, or -1 where gawi chooses the
// palette), then that part's RGBA pixels as Pillow decodes them.
constexpr const char* kMakePictures = R"(
import math
import sys
from PIL import Image
out = sys.argv[1]

# Smooth like a photo, but with far more colours than 256.
def gradient(w, h, mode='RGB'):
    im = Image.new('RGBA', (w, h))
    im.putdata([((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1),
                 int(128 + 100 * math.sin(x / 15) * math.cos(y / 11)),
                 0 if x < w // 4 else 128 if x < w // 2 else 255) for y in range(h) for x in range(w)])
    return im if mode == 'RGBA' else im.convert(mode)

def indexed(w, h, colours):
    # Entries that differ at the DAC's 6 bits, their low 2 bits set.
    pal = []
    for i in range(colours):
        pal += [(i % 64) * 4 + 3, (i // 64) * 80 + 3, (63 - i % 64) * 4 + 2]
    im = Image.new('P', (w, h))
    im.putpalette(pal)
    im.putdata([(x + 3 * y + x * y // 7) % colours for y in range(h) for x in range(w)])
    return im

def flat(w, h):
    colours = [(255, 0, 0), (0, 128, 255), (250, 250, 250), (20, 160, 40), (0, 0, 0), (130, 60, 200)]
    im = Image.new('RGB', (w, h))
    im.putdata([colours[(x // 40 + y // 25) % len(colours)] for y in range(h) for x in range(w)])
    return im

pictures = {
    'indexed2.png': (indexed(50, 40, 2), {}),
    'indexed16.png': (indexed(320, 200, 16), {}),
    'indexed256.png': (indexed(320, 200, 256), {}),
    'indexed.gif': (indexed(150, 100, 64), {'optimize': False}),
    'flat.png': (flat(320, 200), {}),
    'one.png': (Image.new('RGB', (1, 1), (200, 100, 50)), {}),
    'rgb.png': (gradient(320, 200), {}),
    'rgba.png': (gradient(200, 100, 'RGBA'), {}),
    'rgb.bmp': (gradient(320, 200), {}),
    'photo.jpg': (gradient(320, 200), {'quality': 90}),
    'large.png': (gradient(640, 480), {}),
}
for name, (im, options) in pictures.items():
    im.save(out + '/' + name, **options)
    shown = Image.open(out + '/' + name).convert('RGBA').crop((0, 0, min(im.width, 320), min(im.height, 200)))
    around = -1
    if im.mode == 'P':
        around = im.getpalette()[0:3]
    elif name == 'one.png':
        around = list(im.getpixel((0, 0)))
    elif name == 'rgba.png':
        around = [0, 0, 0]  # transparent pixels took colour 0
    header = '%d %d %s\n' % (shown.width, shown.height, ' '.join(map(str, around)) if around != -1 else '-1')
    with open(out + '/' + name + '.expect', 'wb') as f:
        f.write(header.encode() + shown.tobytes())
)";

// What a picture should look like on the screen.
struct Expected {
  int width = 0;
  int height = 0;
  bool around_known = false;
  int around[3] = {};
  std::vector<std::uint8_t> rgba;
};

Expected ReadExpected(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Expected expected;
  std::string line;
  std::getline(in, line);
  std::istringstream header(line);
  header >> expected.width >> expected.height >> expected.around[0];
  expected.around_known = expected.around[0] >= 0;
  if (expected.around_known) header >> expected.around[1] >> expected.around[2];
  expected.rgba.resize(static_cast<std::size_t>(expected.width) * expected.height * 4);
  in.read(reinterpret_cast<char*>(expected.rgba.data()), static_cast<std::streamsize>(expected.rgba.size()));
  return expected;
}

// An 8-bit component as the DAC holds it and the screen shows it again.
std::uint32_t OnScreen(int component) { return pc::detail::Expand6To8(static_cast<unsigned>(component) >> 2); }

std::uint32_t OnScreen(int r, int g, int b) { return OnScreen(r) << 16 | OnScreen(g) << 8 | OnScreen(b); }

// The box's outline and the read-out are drawn over the picture.
bool Covered(int x, int y) { return (x < 16 && y < 32) || (y >= 180 && y <= 192 && x <= 202); }

double Distance(std::uint32_t a, std::uint32_t b) {
  double sum = 0;
  for (int shift : {16, 8, 0}) {
    const double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The mean of the 3 x 3 pixels around (x, y), as colour(x, y) gives them.
template <typename Colour>
std::uint32_t Average(int x, int y, Colour colour) {
  std::uint32_t sum[3] = {};
  for (int v = y - 1; v <= y + 1; ++v) {
    for (int u = x - 1; u <= x + 1; ++u) {
      const std::uint32_t c = colour(u, v);
      sum[0] += c >> 16;
      sum[1] += (c >> 8) & 0xFF;
      sum[2] += c & 0xFF;
    }
  }
  return (sum[0] + 4) / 9 << 16 | (sum[1] + 4) / 9 << 8 | (sum[2] + 4) / 9;
}

class Pictures : public testing::Test {
 protected:
  void SetUp() override {
    const std::string python = e2e::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no Python with Pillow";
    std::ofstream(box / "make.py") << kMakePictures;
    const std::string command = python + " " + (box / "make.py").string() + " " + box.dir().string();
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  Sandbox box;
};

TEST_F(Pictures, OpenFromTheCommandLineAsTheStartUpPicture) {
  // Exact: a picture of at most 256 colours (as the DAC holds them) is shown
  // with its own colours. Reduced: the mean distance (8-bit RGB) of a shown
  // pixel from the picture's own stays below kPixel, dithering included, and
  // that of the 3 x 3 averages, as the eye sees them, below kAverage (about
  // 10 without dithering, 5 to 6 with).
  constexpr double kPixel = 20;
  constexpr double kAverage = 8;
  const struct {
    const char* name;
    bool exact;
  } cases[] = {
      {"indexed2.png", true}, {"indexed16.png", true}, {"indexed256.png", true},
      {"indexed.gif", true},  {"flat.png", true},      {"one.png", true},
      {"rgb.png", false},     {"rgba.png", false},     {"rgb.bmp", false},
      {"photo.jpg", false},   {"large.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shot = std::string(c.name) + ".shot.png";
    const e2e::Run run = box.Gawi(std::string(kStarted) + "snapshot " + shot + "\ntap ESC\n", "", {c.name});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_FALSE(run.tones.empty());
    EXPECT_EQ(run.tones[0].hz, 1000u) << "the start-up beep";
    EXPECT_GE(run.tones[0].start_ms, 800u) << "after the fade";
    const Image image = box.Snapshot(shot);
    ASSERT_EQ(image.width, 320);
    const Expected expected = ReadExpected(box / (std::string(c.name) + ".expect"));
    ASSERT_GT(expected.width, 0);
    // The picture's own colour at (x, y), laid over black where it is
    // partly transparent.
    const auto source = [&](int x, int y) {
      const std::uint8_t* p = &expected.rgba[(static_cast<std::size_t>(y) * expected.width + x) * 4];
      const auto over = [&](int k) { return static_cast<std::uint32_t>((p[k] * p[3] + 127) / 255); };
      return over(0) << 16 | over(1) << 8 | over(2);
    };
    const auto opaque = [&](int x, int y) {
      return expected.rgba[(static_cast<std::size_t>(y) * expected.width + x) * 4 + 3] != 0;
    };
    double pixel = 0;
    double average = 0;
    int counted = 0;
    int averaged = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (Covered(x, y)) continue;
        const std::uint32_t shown = image.At(x, y);
        if (x >= expected.width || y >= expected.height) {
          if (expected.around_known) {
            ASSERT_EQ(shown, OnScreen(expected.around[0], expected.around[1], expected.around[2]))
                << "around the picture at " << x << "," << y;
          }
          continue;
        }
        if (!opaque(x, y)) {
          ASSERT_EQ(shown, 0u) << "a transparent pixel is colour 0, black, at " << x << "," << y;
          continue;
        }
        const std::uint32_t own = source(x, y);
        if (c.exact) {
          ASSERT_EQ(shown, OnScreen(own >> 16, (own >> 8) & 0xFF, own & 0xFF)) << "at " << x << "," << y;
          continue;
        }
        pixel += Distance(shown, own);
        ++counted;
        if (x == 0 || y == 0 || x + 1 >= expected.width || y + 1 >= expected.height) continue;
        bool clear = true;
        for (int v = y - 1; v <= y + 1; ++v) {
          for (int u = x - 1; u <= x + 1; ++u) clear = clear && !Covered(u, v) && opaque(u, v);
        }
        if (!clear) continue;
        average += Distance(Average(x, y, [&](int u, int v) { return image.At(u, v); }),
                            Average(x, y, source));
        ++averaged;
      }
    }
    if (!c.exact) {
      ASSERT_GT(averaged, 1000);
      EXPECT_LT(pixel / counted, kPixel);
      EXPECT_LT(average / averaged, kAverage);
    }
  }
}

}  // namespace
