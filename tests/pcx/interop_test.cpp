// PCX files between gawi and mainstream readers and writers: Pillow,
// ImageMagick, netpbm and SDL2_image. A test whose tool is missing is skipped.
#include "pcx_files.h"
#include "tests/support/spawn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#ifdef GAWI_HAVE_SDL_IMAGE
#include <SDL_image.h>
#endif

namespace pcx_test {
namespace {

using test_support::PythonWithPillow;
using test_support::Succeeds;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would not end the test. The name must be a string literal, since it is joined to the message at
// compile time.
#define REQUIRE_COMMAND(name) \
  if (!test_support::OnPath(name)) GTEST_SKIP() << name " is not installed"

// The RGB triples of a PPM file (P6, maxval 255).
Bytes PpmPixels(const Bytes& file, int& width, int& height) {
  std::string text(file.begin(), file.end());
  std::istringstream in(text);
  std::string magic;
  int maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Reading maxval stops in front of the one whitespace byte that ends the header. Exactly one
  // byte is taken, as the first pixel may itself have the value of a space or newline; tellg then
  // gives the offset of the pixel data.
  in.get();
  if (magic != "P6" || maxval != 255) return {};
  return Bytes(file.begin() + in.tellg(), file.end());
}

// 101 x 37 (odd width) at (3, 5)-(103, 41): every palette index, runs of all
// lengths, values above BFh; colours of SetTestDac.
class GawiWrites : public PcxFixture {
 protected:
  static constexpr int kX1 = 3, kY1 = 5, kW = 101, kH = 37;

  void SetUp() override {
    SetTestDac();
    std::vector<unsigned char> frame(pc::kFrameBytes, 0);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const int v = y % 3 == 0 ? (x / (1 + y % 7) * 29 + y) : (x * 3 + y * 17 + x * y % 5);
        const auto index = static_cast<std::uint8_t>(v % 256);
        frame[static_cast<std::size_t>((kY1 + y) * 320 + kX1 + x)] = index;
        indices.push_back(index);
      }
    }
    // The DAC holds 6-bit components, so the brightest, 63, becomes 252 in the file and not 255.
    // The expected colours in rgb are built from these values.
    for (std::uint8_t c : pc::testing::Dac()) palette8.push_back(static_cast<std::uint8_t>(c << 2));
    for (std::uint8_t i : indices) {
      for (int k = 0; k < 3; ++k) rgb.push_back(palette8[3u * i + static_cast<unsigned>(k)]);
    }
    // The corners are passed with the lower right one, (103, 41), first and the upper left one,
    // (3, 5), second, so Save has to cope with that order. If this assertion fails in SetUp, the
    // test body does not run.
    ASSERT_EQ(pcx.Save(dir.Dos("gawi.pcx").c_str(), kX1 + kW - 1, kY1 + kH - 1, kX1, kY1, frame.data()), 0);
    path = dir.Host("gawi.pcx");
  }

  std::string path;
  Bytes indices;   // kW x kH
  Bytes palette8;  // as in the file: DAC components shifted left by 2
  Bytes rgb;
};

TEST_F(GawiWrites, PillowReadsIndicesAndPalette) {
  const std::string python = PythonWithPillow();
  if (python.empty()) GTEST_SKIP() << "no Python with Pillow";
  const std::string out = dir.Host("pillow.bin");
  // The size in the script is written out and must follow kW and kH. The script writes the pixels,
  // one byte each, and then the palette to a single file.
  ASSERT_TRUE(Succeeds(python + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                           "assert im.mode == 'P' and im.size == (101, 37), (im.mode, im.size); "
                           "open(sys.argv[2], 'wb').write(im.tobytes() + bytes(im.getpalette()))\" '" +
                  path + "' '" + out + "'"));
  const Bytes got = ReadHostFile(out);
  // 101 x 37 pixels and 768 palette bytes make 4505. The size is asserted because the two ranges
  // below are cut out by offsets from either end.
  ASSERT_EQ(got.size(), indices.size() + 768);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(indices.size())), indices);
  EXPECT_EQ(Bytes(got.end() - 768, got.end()), palette8);
}

TEST_F(GawiWrites, ImageMagickReadsColours) {
  REQUIRE_COMMAND("convert");
  const std::string out = dir.Host("magick.rgb");
  // The rgb: output is bare 8-bit triples with no header, so the whole file can be compared. It
  // carries no indices, only the resulting colours.
  ASSERT_TRUE(Succeeds("convert '" + path + "' -depth 8 'rgb:" + out + "'"));
  EXPECT_EQ(ReadHostFile(out), rgb);
}

TEST_F(GawiWrites, NetpbmReadsColours) {
  REQUIRE_COMMAND("pcxtoppm");
  const std::string out = dir.Host("netpbm.ppm");
  ASSERT_TRUE(Succeeds("pcxtoppm '" + path + "' > '" + out + "'"));
  int width = 0, height = 0;
  // This call also fills in width and height, so it has to come before the two checks below. A
  // file of another format gives an empty result and fails here.
  EXPECT_EQ(PpmPixels(ReadHostFile(out), width, height), rgb);
  EXPECT_EQ(width, kW);
  EXPECT_EQ(height, kH);
}

TEST_F(GawiWrites, Sdl2ImageReadsIndicesAndPalette) {
#ifdef GAWI_HAVE_SDL_IMAGE
  SDL_Surface* surface = IMG_Load(path.c_str());
  ASSERT_NE(surface, nullptr) << IMG_GetError();
  ASSERT_EQ(surface->w, kW);
  ASSERT_EQ(surface->h, kH);
  ASSERT_EQ(surface->format->BitsPerPixel, 8);
  ASSERT_NE(surface->format->palette, nullptr);
  Bytes got;
  for (int y = 0; y < kH; ++y) {
    // Lines of a surface are pitch bytes apart, which may be more than the width, so each one is
    // addressed by pitch and only its first kW bytes are copied.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    got.insert(got.end(), row, row + kW);
  }
  EXPECT_EQ(got, indices);
  Bytes colours;
  // The alpha component is dropped to match the triples of palette8. A palette of fewer than 256
  // colours would fail the comparison by its length.
  for (int i = 0; i < surface->format->palette->ncolors; ++i) {
    const SDL_Color c = surface->format->palette->colors[i];
    colours.insert(colours.end(), {c.r, c.g, c.b});
  }
  EXPECT_EQ(colours, palette8);
  SDL_FreeSurface(surface);
#else
  GTEST_SKIP() << "built without SDL2_image";
#endif
}

// 77 x 45 (odd width, so writers pad their lines to 78 bytes) of up to 200
// colours with long runs that cross line ends.
class OthersWrite : public PcxFixture {
 protected:
  static constexpr int kW = 77, kH = 45;

  static std::uint8_t Index(int x, int y) {
    if (y < 10) return static_cast<std::uint8_t>(y * 20 % 200);  // whole lines of one colour
    return static_cast<std::uint8_t>((x / (1 + y % 5) + y * 7 + (x * y) % 3) % 200);
  }
  // Green is 255 - index, so no two indices share an 8-bit colour. Index 1, for example, is (37,
  // 254, 91).
  static std::array<std::uint8_t, 3> Colour(int index) {
    return {static_cast<std::uint8_t>(index * 37 % 256), static_cast<std::uint8_t>(255 - index),
            static_cast<std::uint8_t>(index * 91 % 256)};
  }

  // Writes the picture as a binary PPM, the common source for the converters. It has colours but
  // no indices, and its 200 colours at most fit a 256-entry palette without reduction.
  void WritePpm(const std::string& host) {
    std::string header = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    Bytes file(header.begin(), header.end());
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const auto c = Colour(Index(x, y));
        file.insert(file.end(), c.begin(), c.end());
      }
    }
    WriteHostFile(host, file);
  }

  // Loads the file and checks that every pixel shows its colour (6-bit, from
  // the top bits), with the frame outside the picture untouched.
  void ExpectLoadsWithColours(const std::string& name) {
    // The fill value EEh makes any write beyond the 77 x 45 picture visible.
    std::vector<unsigned char> frame(pc::kFrameBytes, 0xEE);
    ASSERT_EQ(pcx.Load(dir.Dos(name).c_str(), frame.data(), 1), 0);
    const std::vector<std::uint8_t> dac = pc::testing::Dac();
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const unsigned char p = frame[static_cast<std::size_t>(y * 320 + x)];
        if (x >= kW || y >= kH) {
          ASSERT_EQ(p, 0xEE) << x << "," << y;
          continue;
        }
        const auto c = Colour(Index(x, y));
        // Pixels are compared through the DAC and not by index, because another program may number
        // its colours in an order of its own. Index 1 must show as (9, 63, 22), whichever entry it
        // landed in.
        for (int k = 0; k < 3; ++k) ASSERT_EQ(dac[3u * p + static_cast<unsigned>(k)], c[static_cast<std::size_t>(k)] >> 2) << x << "," << y;
      }
    }
  }
};

TEST_F(OthersWrite, PillowFileWithPaddedLines) {
  const std::string python = PythonWithPillow();
  if (python.empty()) GTEST_SKIP() << "no Python with Pillow";
  // Pillow keeps the indices of a P image: build it from our own index plane.
  Bytes plane;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) plane.push_back(Index(x, y));
  }
  Bytes pal;
  // All 256 entries are written although the picture uses indices below 200. The script splits the
  // file at 77 * 45 = 3465 bytes and takes the remaining 768 as the palette.
  for (int i = 0; i < 256; ++i) {
    const auto c = Colour(i);
    pal.insert(pal.end(), c.begin(), c.end());
  }
  WriteHostFile(dir.Host("plane.bin"), Concat({plane, pal}));
  ASSERT_TRUE(Succeeds(python + " -c \"import sys; from PIL import Image; d = open(sys.argv[1], 'rb').read(); "
                           "im = Image.frombytes('P', (77, 45), d[:77 * 45]); im.putpalette(d[77 * 45:]); "
                           "im.save(sys.argv[2], 'PCX')\" '" +
                  dir.Host("plane.bin") + "' '" + dir.Host("pillow.pcx") + "'"));
  const Bytes file = ReadHostFile(dir.Host("pillow.pcx"));
  ASSERT_GE(file.size(), 128u);
  // Bytes 66 and 67 of the header are the bytes per line, low byte first. The check makes sure
  // that the file really has a padding byte on each line for Load to drop.
  EXPECT_EQ(file[66] | file[67] << 8, 78) << "Pillow pads odd lines";
  ExpectLoadsWithColours("pillow.pcx");
  // Pillow was given the indices themselves, so here they must come back unchanged, which is
  // stricter than the colour check above.
  std::vector<unsigned char> frame(pc::kFrameBytes, 0);
  ASSERT_EQ(pcx.Load(dir.Dos("pillow.pcx").c_str(), frame.data(), 1), 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) ASSERT_EQ(frame[static_cast<std::size_t>(y * 320 + x)], Index(x, y));
  }
}

TEST_F(OthersWrite, ImageMagickFile) {
  REQUIRE_COMMAND("convert");
  WritePpm(dir.Host("source.ppm"));
  ASSERT_TRUE(Succeeds("convert '" + dir.Host("source.ppm") + "' -type Palette '" + dir.Host("magick.pcx") + "'"));
  const Bytes file = ReadHostFile(dir.Host("magick.pcx"));
  ASSERT_GE(file.size(), 128u);
  // Byte 3 is the bits per pixel and byte 65 the number of planes. Together they confirm that
  // ImageMagick wrote an indexed picture and not a true-colour one with three planes, before Load
  // is tried on it.
  ASSERT_EQ(file[3], 8);
  ASSERT_EQ(file[65], 1);
  ExpectLoadsWithColours("magick.pcx");
}

TEST_F(OthersWrite, NetpbmFile) {
  REQUIRE_COMMAND("ppmtopcx");
  WritePpm(dir.Host("source.ppm"));
  // The option asks for the 256-colour form of the format, the one the palette check relies on.
  ASSERT_TRUE(Succeeds("ppmtopcx -8bit '" + dir.Host("source.ppm") + "' > '" + dir.Host("netpbm.pcx") + "'"));
  ExpectLoadsWithColours("netpbm.pcx");
}

}  // namespace
}  // namespace pcx_test
