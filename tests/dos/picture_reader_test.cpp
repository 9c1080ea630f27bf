// The picture conversion driver on small pictures written here byte by byte
// (BMP and TGA): which indices and colours a frame gets, what of the frame is
// left alone, and why a file is refused.
#include "tests/dos/dos_fixture.h"
#include "tests/support/child.h"
#include "tests/support/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <set>

namespace dos_test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
using Bytes = std::string;

void Put16(Bytes& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void Put32(Bytes& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A BMP file of width x height with `bits` 8 (indices into `colours`) or 24.
Bytes Bmp(int width, int height, int bits, const std::vector<Rgba>& colours,
          const std::vector<std::uint32_t>& pixels) {
  const int rowBytes = (width * bits / 8 + 3) / 4 * 4;
  const unsigned paletteBytes = bits == 8 ? 4 * static_cast<unsigned>(colours.size()) : 0;
  const unsigned offset = 14 + 40 + paletteBytes;
  Bytes out = "BM";
  Put32(out, offset + static_cast<unsigned>(rowBytes * height));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<unsigned>(width));
  Put32(out, static_cast<unsigned>(height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  Put32(out, 0);  // no compression
  Put32(out, static_cast<unsigned>(rowBytes * height));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, bits == 8 ? static_cast<unsigned>(colours.size()) : 0);
  Put32(out, 0);
  if (bits == 8) {
    for (const Rgba& c : colours) out += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0]), 0};
  }
  for (int y = height - 1; y >= 0; --y) {  // bottom row first
    Bytes row;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      if (bits == 8) {
        row += static_cast<char>(p);
      } else {
        row += {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8 & 0xFF), static_cast<char>(p >> 16 & 0xFF)};
      }
    }
    row.resize(static_cast<std::size_t>(rowBytes), '\0');
    out += row;
  }
  return out;
}

// An uncompressed 32-bit TGA, top row first, from RGBA pixels.
Bytes Tga(int width, int height, const std::vector<Rgba>& pixels) {
  Bytes out(12, '\0');
  out[2] = 2;  // true colour
  Put16(out, static_cast<unsigned>(width));
  Put16(out, static_cast<unsigned>(height));
  out += static_cast<char>(32);
  out += static_cast<char>(0x28);  // 8 bits of alpha, top left first
  for (const Rgba& p : pixels) {
    out += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]), static_cast<char>(p[3])};
  }
  return out;
}

constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r << 16 | g << 8 | b; }

class PictureReaderTest : public DosTest {
 protected:
  // Reads `name` into a frame of 0xAB bytes and colours of 0x55 bytes;
  // the file is closed again, whatever the result.
  int Read(const char* name) {
    frame_.assign(pc::kFrameBytes, 0xAB);
    colours_.fill(0x55);
    width_ = height_ = -1;
    const std::size_t descriptors = test_support::OpenDescriptors();
    const int result = pc::ReadPicture(name, frame_.data(), colours_.data(), &width_, &height_);
    EXPECT_EQ(test_support::OpenDescriptors(), descriptors) << "a descriptor stayed open after reading " << name;
    return result;
  }
  std::uint8_t At(int x, int y) const { return frame_[static_cast<std::size_t>(y) * 320 + x]; }
  std::array<int, 3> Entry(int i) const { return {colours_[3 * i], colours_[3 * i + 1], colours_[3 * i + 2]}; }
  // Every byte of the frame outside the top left width x height is as it was.
  bool RestUntouched(int width, int height) const {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if ((x >= width || y >= height) && At(x, y) != 0xAB) return false;
      }
    }
    return true;
  }

  std::vector<unsigned char> frame_;
  std::array<std::int8_t, 768> colours_{};
  int width_ = -1;
  int height_ = -1;
};

// An indexed picture keeps its indices; its colours lose the two low bits
// that the DAC has no room for, and the entries it has not are black.
TEST_F(PictureReaderTest, IndexedPictureKeepsItsIndicesAndColours) {
  const std::vector<Rgba> colours = {{3, 7, 11, 0}, {255, 128, 64, 0}, {100, 201, 2, 0}, {63, 0, 255, 0}};
  const std::vector<std::uint32_t> pixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 3, 0, 2, 0, 3};
  MakeFile("five.bmp", Bmp(5, 3, 8, colours, pixels));
  ASSERT_EQ(Read("FIVE.BMP"), 0) << pc::PictureError();
  EXPECT_EQ(width_, 5);
  EXPECT_EQ(height_, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(x, y), pixels[static_cast<std::size_t>(y) * 5 + x]) << x << "," << y;
  }
  EXPECT_TRUE(RestUntouched(5, 3));
  const std::array<int, 3> want[] = {{0, 1, 2}, {63, 32, 16}, {25, 50, 0}, {15, 0, 63}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Entry(i), want[i]) << i;
  for (int i = 4; i < 256; ++i) EXPECT_EQ(Entry(i), (std::array<int, 3>{0, 0, 0})) << i;
}

// A picture larger than the frame is cut to its top left 320 x 200.
TEST_F(PictureReaderTest, LargePicturesAreCutToTheFrame) {
  std::vector<Rgba> grey(256);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    grey[i] = {level, level, level, 0};
  }
  std::vector<std::uint32_t> indices;
  std::vector<std::uint32_t> twoColours;
  for (int y = 0; y < 203; ++y) {
    for (int x = 0; x < 333; ++x) {
      indices.push_back(static_cast<std::uint32_t>(x * 3 + y * 7) % 256);
      twoColours.push_back((x + y) % 2 == 0 ? Rgb(255, 255, 255) : Rgb(0, 0, 255));
    }
  }
  MakeFile("indexed.bmp", Bmp(333, 203, 8, grey, indices));
  MakeFile("rgb.bmp", Bmp(333, 203, 24, {}, twoColours));
  for (const char* name : {"INDEXED.BMP", "RGB.BMP"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Read(name), 0) << pc::PictureError();
    EXPECT_EQ(width_, 320);
    EXPECT_EQ(height_, 200);
    const bool indexed = name[0] == 'I';
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int want = indexed ? (x * 3 + y * 7) % 256 : (x + y) % 2;
        ASSERT_EQ(At(x, y), want) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(Entry(0), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(Entry(1), (std::array<int, 3>{0, 0, 63}));
}

// A picture of at most 256 colours as the DAC holds them keeps them all:
// one entry each, in the order the colours first appear, row by row from the
// top; colours that differ only in the bits the DAC drops share an entry.
// Here 512 colours of 8 bits are 64 of the DAC's.
TEST_F(PictureReaderTest, FewColoursKeepAnEntryEachInTheOrderTheyAppear) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 256; ++x) {
      const unsigned low = y == 0 ? x % 4 : 3 - x % 4;  // bits the DAC drops
      pixels.push_back(Rgb(255 - x, x / 8 * 4 + low, y == 0 ? 200 : 203));
    }
  }
  MakeFile("ramp.bmp", Bmp(256, 2, 24, {}, pixels));
  ASSERT_EQ(Read("RAMP.BMP"), 0) << pc::PictureError();
  EXPECT_EQ(width_, 256);
  EXPECT_EQ(height_, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 256; ++x) ASSERT_EQ(At(x, y), x / 4) << x << "," << y;
  }
  EXPECT_TRUE(RestUntouched(256, 2));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Entry(i), (std::array<int, 3>{63 - i, i / 2, 50})) << i;
  for (int i = 64; i < 256; ++i) EXPECT_EQ(Entry(i), (std::array<int, 3>{0, 0, 0})) << i;
}

// 256 colours of the DAC's fit in its entries exactly; one more makes the
// picture one to reduce, which shows each pixel in a colour near its own.
TEST_F(PictureReaderTest, TheColourPastTheTwoHundredFiftySixthIsReducedNotLost) {
  // Colours 4 DAC steps apart; the 257th beside the 256th.
  std::vector<std::uint32_t> pixels;
  for (int i = 0; i < 256; ++i) pixels.push_back(Rgb((i % 16) * 16 + 8, (i / 16) * 16 + 8, 128));
  MakeFile("full.bmp", Bmp(256, 1, 24, {}, pixels));
  pixels.push_back(Rgb(252, 248, 128));
  MakeFile("over.bmp", Bmp(257, 1, 24, {}, pixels));

  ASSERT_EQ(Read("FULL.BMP"), 0) << pc::PictureError();
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(At(i, 0), i);
    EXPECT_EQ(Entry(i), (std::array<int, 3>{(i % 16) * 4 + 2, (i / 16) * 4 + 2, 32})) << i;
  }

  ASSERT_EQ(Read("OVER.BMP"), 0) << pc::PictureError();
  EXPECT_EQ(width_, 257);
  for (int i = 0; i < 257; ++i) {
    const std::array<int, 3> own = {static_cast<int>(pixels[i] >> 18), static_cast<int>(pixels[i] >> 10 & 0x3F),
                                    static_cast<int>(pixels[i] >> 2 & 0x3F)};
    const std::array<int, 3> shown = Entry(At(i, 0));
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(shown[k] - own[k]), 2) << "pixel " << i << " component " << k;
  }
  EXPECT_TRUE(RestUntouched(257, 1));
}

// Transparent pixels take entry 0, black, wherever they first appear; a
// partly transparent pixel is laid over black (to the nearest level) and
// then is a colour like any other.
TEST_F(PictureReaderTest, TransparentPixelsTakeEntryZero) {
  const std::vector<Rgba> pixels = {
      {255, 0, 0, 255},     // red
      {9, 99, 199, 0},      // transparent, whatever its colour
      {255, 255, 255, 128}, // white half over black: grey 128
      {128, 128, 128, 255}, // the same grey
      {153, 153, 153, 6},   // 3.6 over black: 4, the DAC's 1
      {0, 0, 0, 0},
  };
  MakeFile("alpha.tga", Tga(3, 2, pixels));
  ASSERT_EQ(Read("ALPHA.TGA"), 0) << pc::PictureError();
  EXPECT_EQ(width_, 3);
  EXPECT_EQ(height_, 2);
  const int want[2][3] = {{1, 0, 2}, {2, 3, 0}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(x, y), want[y][x]) << x << "," << y;
  }
  EXPECT_EQ(Entry(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Entry(1), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(Entry(2), (std::array<int, 3>{32, 32, 32}));
  EXPECT_EQ(Entry(3), (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(Entry(4), (std::array<int, 3>{0, 0, 0}));
  EXPECT_TRUE(RestUntouched(3, 2));
}

// The same with more colours than 256: the transparent pixels' entry is
// entry 0, black, and the others show colours near their own.
TEST_F(PictureReaderTest, TransparentPixelsOfAReducedPictureTakeEntryZero) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      const bool clear = (x / 10 + y / 10) % 3 == 1;
      pixels.push_back({static_cast<std::uint8_t>(x * 255 / 159), static_cast<std::uint8_t>(y * 255 / 99),
                        static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(clear ? 0 : 255)});
    }
  }
  MakeFile("photo.tga", Tga(160, 100, pixels));
  ASSERT_EQ(Read("PHOTO.TGA"), 0) << pc::PictureError();
  EXPECT_EQ(Entry(0), (std::array<int, 3>{0, 0, 0}));
  std::set<int> used;
  double distance = 0;
  int opaque = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      const Rgba& p = pixels[static_cast<std::size_t>(y) * 160 + x];
      if (p[3] == 0) {
        ASSERT_EQ(At(x, y), 0) << x << "," << y;
        continue;
      }
      used.insert(At(x, y));
      const std::array<int, 3> shown = Entry(At(x, y));
      for (int k = 0; k < 3; ++k) distance += std::abs(shown[k] - (p[k] >> 2));
      ++opaque;
    }
  }
  EXPECT_EQ(used.count(0), 0u) << "entry 0 is the transparent pixels' own";
  EXPECT_GT(used.size(), 200u);
  EXPECT_LT(distance / opaque, 3.0) << "the mean distance in DAC steps, over the three components";
  EXPECT_TRUE(RestUntouched(160, 100));
}

// What is no picture is refused with its reason, and changes nothing.
TEST_F(PictureReaderTest, FilesThatAreNoPicturesAreRefusedWithTheirReason) {
  MakeFile("empty.bmp", "");
  MakeFile("notes.txt", "no picture at all, only words\n");
  MakeFile("cut.bmp", Bmp(40, 40, 24, {}, std::vector<std::uint32_t>(1600, Rgb(1, 2, 3))).substr(0, 20));
  MakeFile("huge.bmp");
  fs::resize_file(root_ / "huge.bmp", (std::uintmax_t{1} << 30) + 1);  // sparse: takes no room
  fs::create_directory(root_ / "folder.bmp");
  ASSERT_EQ(::mkfifo((root_ / "pipe.bmp").c_str(), 0644), 0);
  fs::create_symlink("gone.bmp", root_ / "dangling.bmp");
  const struct {
    const char* name;
    std::string reason;  // or its start
  } cases[] = {
      {"MISSING.BMP", "No such file or directory"},
      {"NODIR\\A.BMP", "No such file or directory"},
      {"DANGLING.BMP", "No such file or directory"},
      {"EMPTY.BMP", "an empty file"},
      {"NOTES.TXT", "not a picture in a format gawi reads"},
      {"CUT.BMP", "damaged picture ("},
      {"HUGE.BMP", "File too large"},
      {"FOLDER.BMP", "Is a directory"},
      {"PIPE.BMP", "not a regular file"},
      {"BAD|NAME.BMP", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.name), -1);
    EXPECT_EQ(std::string(pc::PictureError()).substr(0, c.reason.size()), c.reason);
    EXPECT_TRUE(RestUntouched(0, 0));
  }
  EXPECT_EQ(pc::ReadPicture(nullptr, frame_.data(), colours_.data(), &width_, &height_), -1);
}

// The decoders' own complaints are kept off the standard error while a
// picture is read, and it is given back after, even to a program started
// with its standard input closed (the first free descriptor is then 0).
TEST_F(PictureReaderTest, TheStandardErrorIsGivenBackAfterReading) {
  MakeFile("notes.txt", "no picture at all, only words\n");
  MakeFile("dot.bmp", Bmp(1, 1, 24, {}, {Rgb(1, 2, 3)}));
  EXPECT_CHILD_HELD(test_support::InChild([this] {
    // The standard error goes to a file of the child's own.
    const int log = ::open((root_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    struct stat before{};
    if (log < 0 || ::dup2(log, 2) != 2 || ::fstat(2, &before) != 0) return test_support::kSkipped;
    ::close(log);
    ::close(0);  // if it is not closed already
    for (const char* name : {"NOTES.TXT", "DOT.BMP"}) {
      Read(name);
      struct stat after{};
      if (::fstat(2, &after) != 0 || after.st_ino != before.st_ino || after.st_dev != before.st_dev) {
        return test_support::ChildFailure(std::string("the standard error is elsewhere after ") + name);
      }
    }
    return 0;
  }));
}

}  // namespace
}  // namespace dos_test
