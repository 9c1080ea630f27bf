// Pictures of the common formats, as the desktop hands them to gawi: named on
// its command line or dropped on its window. The pictures are made by Pillow
// when the test runs; each is opened by the real executable and checked in a
// snapshot against what Pillow decoded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
#include "platform/testing.h"
#include "tests/support/gawi_run.h"
#include "tests/support/host_files.h"

namespace {

namespace fs = std::filesystem;
using test_support::Image;
using test_support::Sandbox;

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
    'indexed.tga': (indexed(80, 60, 32), {}),  # no mark of its format: found by its name
    'indexed.pcx': (indexed(60, 40, 256), {}),  # read by the kit's own loader
    'rgb.pcx': (gradient(320, 200), {}),  # 3 planes: read like the other formats
    # 1 bit a pixel: read like the other formats, not by the kit's loader.
    'bilevel.pcx': (flat(320, 200).convert('1', dither=Image.Dither.NONE), {}),
    'flat.png': (flat(320, 200), {}),
    'one.png': (Image.new('RGB', (1, 1), (200, 100, 50)), {}),
    # A host name that no DOS name could be: spaces, a comma, a long base.
    'long name, with spaces.png': (indexed(40, 30, 16), {}),
    'rgb.png': (gradient(320, 200), {}),
    'rgba.png': (gradient(200, 100, 'RGBA'), {}),
    'rgb.bmp': (gradient(320, 200), {}),
    'photo.jpg': (gradient(320, 200), {'quality': 90}),
    'large.png': (gradient(640, 480), {}),
}
for name, (im, options) in pictures.items():
    im.save(out + '/' + name, **options)
    if name == 'bilevel.pcx':
        # As painting programs write it: version 5, and the header's colours
        # black and white.
        with open(out + '/' + name, 'r+b') as f:
            f.seek(1)
            f.write(bytes([5]))
            f.seek(16)
            f.write(bytes([0, 0, 0, 255, 255, 255]))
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
    if im.mode == 'P':
        with open(out + '/' + name + '.indices', 'wb') as f:
            f.write(im.crop((0, 0, shown.width, shown.height)).tobytes())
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
    const std::string python = test_support::PythonWithPillow();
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
      {"indexed.gif", true},  {"indexed.tga", true},   {"flat.png", true},
      {"indexed.pcx", true},  {"one.png", true},       {"rgb.png", false},
      {"rgba.png", false},    {"rgb.bmp", false},      {"photo.jpg", false},
      {"large.png", false},   {"rgb.pcx", false},      {"bilevel.pcx", true},
      {"long name, with spaces.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shot = std::string(c.name) + ".shot.png";
    std::replace(shot.begin(), shot.end(), ' ', '_');  // one word for the key script
    const test_support::Run run = box.Gawi(std::string(kStarted) + "snapshot " + shot + "\ntap ESC\n", "", {c.name});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "") << "no reader's complaint about another format";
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

// A picture that cannot be read stops gawi before its machine has run a
// millisecond: no window shown, no beep, one line on stderr naming the file
// and the reason, exit status 1.
TEST_F(Pictures, AnUnreadablePictureIsRefusedBeforeStarting) {
  {
    std::ifstream in(box / "rgb.png", std::ios::binary);
    std::string head(400, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(box / "cut.png", std::ios::binary) << head;
  }
  std::ofstream(box / "notes.txt") << "no picture at all\n";
  std::ofstream(box / "empty.png").flush();
  {
    // A PCX picture's layout without its maker's mark.
    std::vector<std::uint8_t> bytes = test_support::ReadHostFile(box / "indexed.pcx");
    bytes[0] = 0x0B;
    std::ofstream(box / "unmarked.pcx", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::resize_file(box / "indexed.pcx", 1000);  // the palette at its end cut off
  fs::create_directory(box / "pictures");
  ASSERT_EQ(::mkfifo((box / "pipe.png").c_str(), 0644), 0);
  const struct {
    const char* name;
    const char* message;  // what follows "gawi: NAME: "
  } cases[] = {
      {"cut.png", "damaged picture (Error reading the PNG file.)"},
      {"notes.txt", "not a picture in a format gawi reads"},
      {"empty.png", "an empty file"},
      {"indexed.pcx", "PCX picture"},
      {"unmarked.pcx", "not a picture in a format gawi reads"},
      {"missing.png", "No such file or directory"},
      {"missing/rgb.png", "No such file or directory"},
      {"pictures", "Is a directory"},
      {"pipe.png", "not a regular file"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test_support::Run run = box.Gawi("wait 1\nsnapshot up.png\nwait 1500\ntap ESC\n", "", {c.name});
    EXPECT_EQ(run.status, 1);
    if (std::string(c.name).ends_with(".pcx")) {
      // The kit's PCX reader words its own reason.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.err.rfind("gawi: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(std::string(c.name) + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, std::string("gawi: ") + c.name + ": " + c.message + "\n");
    }
    EXPECT_TRUE(run.tones.empty());
    EXPECT_FALSE(fs::exists(box / "up.png")) << "the machine ran";
  }
}

// A file dropped on the window replaces the picture as F3 would: the same
// tone, the box where it was, and the file's directory current from then on.
// A file that is no picture leaves the screen in colour 0, as in F3; a name
// that is no file does nothing.
TEST_F(Pictures, ADroppedPictureIsLoadedAndItsDirectoryBecomesCurrent) {
  fs::create_directory(box / "sub");
  fs::rename(box / "indexed256.png", box / "sub/indexed256.png");
  std::ofstream(box / "notes.txt") << "no picture at all\n";
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap RIGHT\ntap RIGHT\ntap DOWN\nwait 300\n"
                                "drop sub/indexed256.png\nwait 1000\n"
                                "tap F2\nwait 200\ntype piece\ntap ENTER\nwait 300\n"
                                "drop missing.png\nwait 1000\nsnapshot kept.png\n"
                                "drop notes.txt\nwait 1000\nsnapshot refused.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "gawi: " + (box / "notes.txt").string() + ": not a picture in a format gawi reads\n");
  int f3Tones = 0;
  for (const auto& tone : run.tones) f3Tones += tone.hz == 3000 && tone.duration_ms == 10;
  EXPECT_EQ(f3Tones, 3) << "two drops' tones and the save dialog's";

  // The piece was saved beside the dropped picture, from its own indices.
  ASSERT_TRUE(fs::exists(box / "sub/PIECE.PCX"));
  EXPECT_FALSE(fs::exists(box / "PIECE.PCX"));
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  std::vector<unsigned char> frame(pc::kFrameBytes, 0);
  ASSERT_EQ(pcx.Load(("C:" + (box / "sub/PIECE.PCX").string()).c_str(), frame.data(), 1), 0);
  EXPECT_EQ(pcx.header.x1, 2) << "the box kept its place";
  EXPECT_EQ(pcx.header.y1, 1);
  EXPECT_EQ(pcx.header.x2 - pcx.header.x1 + 1, 16);
  EXPECT_EQ(pcx.header.y2 - pcx.header.y1 + 1, 32);
  const std::vector<std::uint8_t> indices = test_support::ReadHostFile(box / "indexed256.png.indices");
  ASSERT_EQ(indices.size(), 64000u);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(frame[y * 320 + x], indices[(y + 1) * 320 + x + 2]) << "index at " << x << "," << y;
    }
  }
  // The file's colours are the picture's 8-bit ones as the DAC holds them.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(palette[3 * i], i % 64) << i;
    EXPECT_EQ(palette[3 * i + 1], (i / 64) * 20) << i;
    EXPECT_EQ(palette[3 * i + 2], 63 - i % 64) << i;
  }
  const Image kept = box.Snapshot("kept.png");
  const Image refused = box.Snapshot("refused.png");
  ASSERT_EQ(kept.width, 320);
  ASSERT_EQ(refused.width, 320);
  EXPECT_EQ(kept.At(100, 100), OnScreen(indices[100 * 320 + 100] % 64 * 4, indices[100 * 320 + 100] / 64 * 80,
                                        (63 - indices[100 * 320 + 100] % 64) * 4));
  EXPECT_EQ(refused.At(100, 100), OnScreen(0, 0, 63 * 4)) << "colour 0 of the colours on display";
}

// A drop while a dialog is open waits until the user is back at the box; of
// files dropped at once the first is opened.
TEST_F(Pictures, ADropDuringADialogWaitsForIt) {
  const test_support::Run run = box.Gawi(std::string(kStarted) +
                                "tap F2\nwait 300\ndrop indexed256.png\ndrop rgb.png\n"
                                "wait 1500\nsnapshot dialog.png\n"
                                "tap ESC\nwait 1500\nsnapshot after.png\ntap ESC\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> indices = test_support::ReadHostFile(box / "indexed256.png.indices");
  ASSERT_EQ(indices.size(), 64000u);
  const int i = indices[150 * 320 + 100];
  const std::uint32_t dropped = OnScreen(i % 64 * 4, i / 64 * 80, (63 - i % 64) * 4);
  EXPECT_NE(box.Snapshot("dialog.png").At(100, 150), dropped) << "loaded under the dialog";
  EXPECT_EQ(box.Snapshot("after.png").At(100, 150), dropped);
  int f3Tones = 0;
  for (const auto& tone : run.tones) f3Tones += tone.hz == 3000 && tone.duration_ms == 10;
  EXPECT_EQ(f3Tones, 2) << "the save dialog's and one drop's";
}

}  // namespace
