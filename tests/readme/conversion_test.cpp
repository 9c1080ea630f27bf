// The README's commands for turning other pictures into 256-colour PCX files
// (ImageMagick, netpbm, Pillow), run on generated PNG files and read back
// with the loader gawi uses. A command whose tools are missing is skipped.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "pcx/pcx.h"
#include "platform/testing.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3: RGB, 1: grey
  std::vector<std::uint8_t> pixels;
  // Red, green and blue at (x, y).
  std::uint8_t At(int x, int y, int k) const {
    return pixels[static_cast<std::size_t>((y * width + x) * channels + (channels == 1 ? 0 : k))];
  }
};

// A photograph-like picture larger than the screen: smooth colours, far
// more than 256 of them, in the screen's own 8:5 shape.
Picture Photo() {
  Picture p{400, 250, 3, {}};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      p.pixels.push_back(static_cast<std::uint8_t>(x * 255 / (p.width - 1)));
      p.pixels.push_back(static_cast<std::uint8_t>(y * 255 / (p.height - 1)));
      p.pixels.push_back(static_cast<std::uint8_t>(128 + 127 * std::sin((x + y) / 60.0)));
    }
  }
  return p;
}

// A small drawing in a few flat colours, black and white among them.
Picture Drawing() {
  static constexpr std::uint8_t kColours[6][3] = {
      {0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {220, 40, 20}, {20, 160, 60}, {40, 60, 200}};
  Picture p{160, 100, 3, {}};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const auto& c = kColours[(x / 40 + y / 50 * 4 + (x + y) / 97) % 6];
      p.pixels.insert(p.pixels.end(), c, c + 3);
    }
  }
  return p;
}

// A grey picture, stored as a one-channel PNG: ImageMagick writes such a
// picture as a 24-bit PCX unless told to quantise in RGB.
Picture GreyRamp() {
  Picture p{256, 64, 1, {}};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(static_cast<std::uint8_t>(x));
  }
  return p;
}

bool WritePng(const Picture& picture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = picture.channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

using test_support::PythonWithPillow;
using test_support::Succeeds;

struct Recipe {
  const char* name;
  // Exactly as in README.md, reading in.png and writing out.pcx.
  const char* command;
  std::vector<std::string> tools;  // "python3" stands for a Python with Pillow
  bool shrinks;                    // a picture larger than the screen is made to fit
  bool forLargerOnly;              // also enlarges a smaller one, so is not used on it
};

const Recipe kRecipes[] = {
    {"ImageMagick",
     "convert in.png -resize '320x200>' -colorspace sRGB -quantize sRGB -colors 256 out.pcx",
     {"convert"}, true, false},
    {"Netpbm", "pngtopnm in.png | pnmquant 256 | ppmtopcx -8bit > out.pcx",
     {"pngtopnm", "pnmquant", "ppmtopcx"}, false, false},
    {"NetpbmScaled",
     "pngtopnm in.png | pamscale -xyfit 320 200 | pnmquant 256 | ppmtopcx -8bit > out.pcx",
     {"pngtopnm", "pamscale", "pnmquant", "ppmtopcx"}, true, true},
    {"Pillow",
     "python3 -c \"from PIL import Image; im = Image.open('in.png').convert('RGB'); "
     "im.thumbnail((320, 200)); im.convert('P', palette=Image.ADAPTIVE, colors=256).save('out.pcx')\"",
     {"python3"}, true, false},
};

struct Source {
  const char* name;
  Picture (*make)();
  // Largest mean and largest single difference, in 8-bit steps, between a
  // shown colour and the picture's colour at that place.
  double meanError;
  int maxError;
};

const Source kSources[] = {
    // 256 colours for thousands: close on the whole, and ImageMagick's
    // dithering puts single pixels far off.
    {"Photo", Photo, 10.0, 255},
    // Few colours: each one kept, up to the DAC's 6 bits.
    {"Drawing", Drawing, 0.0, 0},
    // 256 greys: each one kept, or one DAC step away.
    {"Grey", GreyRamp, 2.0, 4},
};

bool Larger(const Picture& p) { return p.width > 320 || p.height > 200; }

// Every recipe on every picture it is meant for.
std::vector<std::pair<int, int>> Cases() {
  std::vector<std::pair<int, int>> cases;
  for (int r = 0; r < static_cast<int>(std::size(kRecipes)); ++r) {
    for (int s = 0; s < static_cast<int>(std::size(kSources)); ++s) {
      if (!kRecipes[r].forLargerOnly || Larger(kSources[s].make())) cases.emplace_back(r, s);
    }
  }
  return cases;
}

class Conversion : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override { pc::testing::Reset(); }

  test_support::ScratchDir dir_;
};

TEST_P(Conversion, GivesAPictureGawiShows) {
  const Recipe& recipe = kRecipes[GetParam().first];
  const Source& source = kSources[GetParam().second];
  std::string command = recipe.command;
  ASSERT_NE(test_support::ReadHostText(GAWI_README).find(command), std::string::npos) << "README.md no longer shows it";
  for (const std::string& tool : recipe.tools) {
    if (tool == "python3") {
      const std::string python = PythonWithPillow();
      if (python.empty()) GTEST_SKIP() << "no Python with Pillow";
      command.replace(0, tool.size(), python);
    } else if (!test_support::OnPath(tool)) {
      GTEST_SKIP() << tool << " is not installed";
    }
  }

  const Picture picture = source.make();
  ASSERT_TRUE(WritePng(picture, dir_.Host("in.png")));
  ASSERT_TRUE(Succeeds("cd '" + dir_.path().string() + "' && " + command)) << command;

  Pcx256 pcx(0x13);
  std::vector<unsigned char> frame(pc::kFrameBytes, 0);
  // The host's root is drive C:.
  ASSERT_EQ(pcx.Load(dir_.Dos("out.pcx").c_str(), frame.data(), 1), 0);
  const int width = pcx.header.x2 - pcx.header.x1 + 1;
  const int height = pcx.header.y2 - pcx.header.y1 + 1;
  // The pictures have the screen's shape or fit it, so sizes are exact.
  const bool shrunk = recipe.shrinks && Larger(picture);
  EXPECT_EQ(width, shrunk ? 320 : picture.width);
  EXPECT_EQ(height, shrunk ? 200 : picture.height);

  // Every shown pixel against the picture's colour at the same place (for a
  // shrunk picture, the place it was shrunk from); a larger picture shows
  // its top left corner.
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  double total = 0;
  int worst = 0;
  int count = 0;
  for (int y = 0; y < std::min(height, 200); ++y) {
    for (int x = 0; x < std::min(width, 320); ++x) {
      const int sx = (2 * x + 1) * picture.width / (2 * width);
      const int sy = (2 * y + 1) * picture.height / (2 * height);
      const unsigned index = frame[static_cast<std::size_t>(y * 320 + x)];
      for (int k = 0; k < 3; ++k) {
        const int shown = dac[3 * index + static_cast<unsigned>(k)] * 4;
        const int error = std::abs(shown - (picture.At(sx, sy, k) & ~3));
        total += error;
        worst = std::max(worst, error);
        ++count;
      }
    }
  }
  EXPECT_LE(total / count, source.meanError);
  EXPECT_LE(worst, source.maxError);
}

INSTANTIATE_TEST_SUITE_P(Readme, Conversion, ::testing::ValuesIn(Cases()), [](const auto& test) {
  return std::string(kRecipes[test.param.first].name) + "_" + kSources[test.param.second].name;
});

}  // namespace
