// Pcx256::Load, ReadHeader, ReadFooter: decoding, placement, palette and the
// refusals with their messages.
#include "pcx_files.h"

#include <algorithm>
#include <cstring>

namespace pcx_test {
namespace {

using ::testing::ElementsAreArray;

constexpr std::uint8_t kKept = 0x77;  // what the frame holds before a load

class LoadTest : public PcxFixture {
 protected:
  // The frame sits between guard bytes that no load may touch.
  static constexpr std::size_t kGuard = 4096;
  LoadTest() : memory(kGuard + pc::kFrameBytes + kGuard, kKept) {}

  unsigned char* Frame() { return memory.data() + kGuard; }
  std::uint8_t At(int x, int y) { return Frame()[y * 320 + x]; }

  void ExpectGuardsIntact() {
    EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + kGuard, [](auto c) { return c == kKept; }));
    EXPECT_TRUE(std::all_of(memory.end() - kGuard, memory.end(), [](auto c) { return c == kKept; }));
  }

  // Writes the file and loads it, capturing what is printed.
  int LoadFile(const Bytes& file, int set = 1) {
    WriteHostFile(dir.Host("in.pcx"), file);
    ::testing::internal::CaptureStdout();
    const int result = pcx.Load(dir.Dos("in.pcx").c_str(), Frame(), set);
    printed = ::testing::internal::GetCapturedStdout();
    return result;
  }

  // A w x h picture with the given data and PcxTrailer's palette.
  int LoadPicture(int w, int h, const Bytes& data, HeaderFields fields = {}) {
    fields.x2 = fields.x1 + w - 1;
    fields.y2 = fields.y1 + h - 1;
    return LoadFile(Concat({PcxHeader(fields), data, PcxTrailer()}));
  }

  std::vector<std::uint8_t> Row(int y, int from, int to) {
    return std::vector<std::uint8_t>(Frame() + y * 320 + from, Frame() + y * 320 + to);
  }

  std::vector<unsigned char> memory;
  std::string printed;
};

TEST_F(LoadTest, SavedRegionLoadsIntoTheTopLeftCorner) {
  SetTestDac();
  std::vector<unsigned char> source(pc::kFrameBytes);
  for (int i = 0; i < pc::kFrameBytes; ++i) source[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 13 / 7);
  ASSERT_EQ(pcx.Save(dir.Dos("cut.pcx").c_str(), 10, 20, 109, 69, source.data()), 0);
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  pcx.FillRGB(0, 256, 0, 0, 0, 1);

  ASSERT_EQ(pcx.Load(dir.Dos("cut.pcx").c_str(), Frame(), 1), 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t expected = x < 100 && y < 50 ? source[static_cast<std::size_t>((y + 20) * 320 + x + 10)] : kKept;
      ASSERT_EQ(At(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(pc::testing::Dac(), dac);
  EXPECT_EQ(SavedPalette(), dac);
  ExpectGuardsIntact();

  // A whole frame fills the frame exactly.
  ASSERT_EQ(pcx.Save(dir.Dos("all.pcx").c_str(), 0, 0, 319, 199, source.data()), 0);
  ASSERT_EQ(pcx.Load(dir.Dos("all.pcx").c_str(), Frame(), 1), 0);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), Frame()));
  ExpectGuardsIntact();
}

TEST_F(LoadTest, DecodesItems) {
  struct Case {
    const char* what;
    int w, h, bpl;  // bpl -1: the width
    int code;
    Bytes data;
    std::vector<Bytes> rows;  // expected, each row followed by untouched pixels
  };
  const Case cases[] = {
      {"count C0h consumes its value and writes nothing", 2, 1, -1, 1, {0xC0, 0x07, 0x01, 0x02}, {{0x01, 0x02}}},
      {"C1h C5h is one pixel C5h; BFh alone is itself", 2, 1, -1, 1, {0xC1, 0xC5, 0xBF}, {{0xC5, 0xBF}}},
      {"a run goes on into the next line", 4, 2, -1, 1, {0x01, 0xC6, 0x09, 0x02},
       {{0x01, 0x09, 0x09, 0x09}, {0x09, 0x09, 0x09, 0x02}}},
      {"a run longer than a whole line", 2, 3, -1, 1, {0xC5, 0x03, 0x04}, {{3, 3}, {3, 3}, {3, 4}}},
      {"bpl beyond the width: padding is dropped", 3, 2, 4, 1, {0x01, 0x02, 0x03, 0x2E, 0xC4, 0x05},
       {{0x01, 0x02, 0x03}, {0x05, 0x05, 0x05}}},
      {"a run into the padding stops at the picture's edge", 3, 2, 4, 1, {0x01, 0xC3, 0x02, 0xC4, 0x05},
       {{0x01, 0x02, 0x02}, {0x05, 0x05, 0x05}}},
      {"bpl below the width: the width is the line", 3, 2, 2, 1, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
       {{0x01, 0x02, 0x03}, {0x04, 0x05, 0x06}}},
      {"the longest counts: FFh is 63, DFh 31", 100, 1, -1, 1, {0xFF, 0x07, 0xDF, 0x08, 0xC6, 0x09},
       {Concat({Bytes(63, 0x07), Bytes(31, 0x08), Bytes(6, 0x09)})}},
      {"runs of 4, 8 and 16 that end at the picture's edge fill no more", 16, 3, -1, 1,
       {0xCC, 0x01, 0xC4, 0x02, 0xC8, 0x03, 0xC8, 0x04, 0xD0, 0x05},
       {Concat({Bytes(12, 0x01), Bytes(4, 0x02)}), Concat({Bytes(8, 0x03), Bytes(8, 0x04)}), Bytes(16, 0x05)}},
      {"encoding 0: bytes as they stand", 2, 2, -1, 0, {0xC3, 0xC4, 0xFF, 0x00}, {{0xC3, 0xC4}, {0xFF, 0x00}}},
      {"encoding 0 with padding", 3, 2, 4, 0, {0xC1, 0xC2, 0xC3, 0xEE, 0x04, 0x05, 0x06, 0xEE},
       {{0xC1, 0xC2, 0xC3}, {0x04, 0x05, 0x06}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(memory.begin(), memory.end(), kKept);
    HeaderFields fields;
    fields.x1 = 30;  // the window's position does not matter
    fields.y1 = 40;
    fields.bpl = c.bpl;
    fields.code = c.code;
    ASSERT_EQ(LoadPicture(c.w, c.h, c.data, fields), 0);
    for (int y = 0; y < 200; ++y) {
      Bytes expected(320, kKept);
      if (y < static_cast<int>(c.rows.size())) std::copy(c.rows[y].begin(), c.rows[y].end(), expected.begin());
      ASSERT_THAT(Row(y, 0, 320), ElementsAreArray(expected)) << "row " << y;
    }
  }
}

TEST_F(LoadTest, ItemsStraddleBlocksAndDecodeAsIfReadWhole) {
  // 320 x 200: one literal, then pixels C0h and above, each as C1h and its value:
  // the count byte at buffer position 63999 takes its value from the next block.
  Bytes data{0x01};
  std::vector<std::uint8_t> expected{0x01};
  for (int i = 1; i < pc::kFrameBytes; ++i) {
    const auto v = static_cast<std::uint8_t>(0xC0 + i % 61);
    data.insert(data.end(), {0xC1, v});
    expected.push_back(v);
  }
  ASSERT_EQ(LoadPicture(320, 200, data), 0);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Frame()));
  ExpectGuardsIntact();
}

TEST_F(LoadTest, LargerPictureIsCutToTheFrame) {
  // Pictures of pixels (x ^ y) & 7Fh, padded to bpl; the largest file is
  // more than a megabyte, more than the far heap gives in one block. Lines
  // of 2600 pixels of two bytes each: the 200 lines of the cut need almost
  // all of that block.
  const struct {
    int w, h, bpl;
    bool counted;  // each pixel as C1h and its value C0h | (x ^ y) & 3Fh
  } sizes[] = {{400, 250, 402, false}, {1300, 1000, 1300, false}, {2600, 201, 2600, true}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.w);
    std::fill(memory.begin(), memory.end(), kKept);
    pcx.FillRGB(0, 256, 0, 0, 0, 1);
    const auto pixel = [&](int x, int y) {
      return static_cast<std::uint8_t>(size.counted ? 0xC0 | ((x ^ y) & 0x3F) : (x ^ y) & 0x7F);
    };
    Bytes data;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.bpl; ++x) {
        if (size.counted) data.push_back(0xC1);
        data.push_back(x < size.w ? pixel(x, y) : 0xAB);
      }
    }
    HeaderFields fields;
    fields.bpl = size.bpl;
    ASSERT_EQ(LoadPicture(size.w, size.h, data, fields), 0);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) ASSERT_EQ(At(x, y), pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(pc::testing::Dac(), TrailerDac(PcxTrailer()));
    EXPECT_EQ(SavedPalette(), TrailerDac(PcxTrailer()));
    ExpectGuardsIntact();
  }
}

TEST_F(LoadTest, DataEndsWhereTheTrailerBegins) {
  // A 320 x 200 picture with only 100 bytes of data: the trailer's bytes
  // (all below C0h, so they would pass for pixels) are never decoded.
  Bytes data;
  for (int i = 0; i < 100; ++i) data.push_back(static_cast<std::uint8_t>(i));
  Bytes trailer{0x0C};
  for (int k = 0; k < 768; ++k) trailer.push_back(static_cast<std::uint8_t>(k % 0xC0));
  ASSERT_EQ(LoadFile(Concat({PcxHeader({0, 0, 319, 199}), data, trailer})), 0);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), Frame()));
  EXPECT_TRUE(std::all_of(Frame() + data.size(), Frame() + pc::kFrameBytes, [](auto c) { return c == kKept; }));

  // A count byte as the last data byte takes no value from the trailer's 0Ch.
  std::fill(memory.begin(), memory.end(), kKept);
  ASSERT_EQ(LoadPicture(4, 1, {0x01, 0x02, 0xC2}), 0);
  EXPECT_THAT(Row(0, 0, 5), ElementsAreArray(Bytes{0x01, 0x02, kKept, kKept, kKept}));

  // A file so short that its trailer begins inside the header: no data at all.
  std::fill(memory.begin(), memory.end(), kKept);
  Bytes overlap = PcxHeader({0, 0, 3, 3});
  overlap.resize(800, 0x41);
  overlap[800 - 769] = 0x0C;  // in the header's unread 16-colour palette
  ASSERT_EQ(LoadFile(overlap), 0);
  EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](auto c) { return c == kKept; }));
  EXPECT_EQ(pc::testing::Dac(), TrailerDac(Bytes(overlap.end() - 769, overlap.end())));

  // A huge height: lines of 320 pixels padded to 640 bytes; the file ends
  // 500 bytes past the first 64000 with a count byte. Of that, the last 769
  // bytes are the trailer, so the data holds 99 lines and 372 bytes.
  for (const int height : {200, 30000}) {
    SCOPED_TRACE(height);
    std::fill(memory.begin(), memory.end(), kKept);
    Bytes longer(64000 + 500, 0x21);
    longer.push_back(0xC4);
    HeaderFields padded{0, 0, 319, height - 1};
    padded.bpl = 640;
    Bytes file = Concat({PcxHeader(padded), longer});
    file[file.size() - 769] = 0x0C;  // passes for a trailer; it lies in line 99's padding
    ASSERT_EQ(LoadFile(file), 0);
    EXPECT_TRUE(std::all_of(Frame(), Frame() + 100 * 320, [](auto c) { return c == 0x21; }));
    EXPECT_TRUE(std::all_of(Frame() + 100 * 320, Frame() + pc::kFrameBytes, [](auto c) { return c == kKept; }));
    ExpectGuardsIntact();
  }
}

TEST_F(LoadTest, EmptyOrInvertedWindowDecodesNothingButSetsThePalette) {
  const HeaderFields windows[] = {{10, 0, 9, 5}, {0, 10, 5, 9}, {10, 10, 0, 0}};
  for (const HeaderFields& window : windows) {
    std::fill(memory.begin(), memory.end(), kKept);
    pcx.FillRGB(0, 256, 0, 0, 0, 1);
    ASSERT_EQ(LoadFile(Concat({PcxHeader(window), Bytes(50, 0x01), PcxTrailer()})), 0);
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](auto c) { return c == kKept; }));
    EXPECT_EQ(pc::testing::Dac(), TrailerDac(PcxTrailer()));
  }
}

TEST_F(LoadTest, SetFlagDecidesWhetherPaletteFollowsTheDac) {
  const Bytes file = Concat({PcxHeader({0, 0, 1, 0}), Bytes{1, 2}, PcxTrailer()});
  const std::vector<std::uint8_t> picture = TrailerDac(PcxTrailer());
  for (const int set : {0, 2, -1, 1}) {
    SCOPED_TRACE(set);
    pcx.FillRGB(0, 256, 5, 6, 7, 1);
    const std::vector<std::uint8_t> before = SavedPalette();
    ASSERT_EQ(LoadFile(file, set), 0);
    EXPECT_EQ(pc::testing::Dac(), picture);
    EXPECT_EQ(SavedPalette(), set == 1 ? picture : before);
  }
  EXPECT_EQ(std::memcmp(&pcx.header, file.data(), 128), 0);
  EXPECT_EQ(std::memcmp(&pcx.footer, file.data() + file.size() - 769, 769), 0);
}

// Files that are refused: the message, -1, and DAC, palette and frame as they were.
TEST_F(LoadTest, RefusedFilesChangeNothing) {
  const std::string headerError = "Not PCX file ( header error )\n";
  const std::string footerError = "Not PCX file ( footer error ) \n";
  const auto picture = [](HeaderFields fields, std::uint8_t id = 0x0C) {
    fields.x2 = 3;
    fields.y2 = 3;
    return Concat({PcxHeader(fields), Bytes(16, 0x01), PcxTrailer(id)});
  };
  struct Case {
    const char* what;
    Bytes file;
    const std::string& message;
  };
  HeaderFields notPcx;
  notPcx.maker = 0x0B;
  HeaderFields oneBit;
  oneBit.bpp = 1;
  HeaderFields sixteen;
  sixteen.bpp = 1;
  sixteen.nplanes = 4;
  HeaderFields trueColour;
  trueColour.nplanes = 3;
  HeaderFields fourBit;
  fourBit.bpp = 4;
  const Case cases[] = {
      {"maker not 0Ah", picture(notPcx), headerError},
      {"1 bit per pixel", picture(oneBit), headerError},
      {"16 colours in 4 planes", picture(sixteen), headerError},
      {"24 bits in 3 planes", picture(trueColour), headerError},
      {"4 bits per pixel", picture(fourBit), headerError},
      {"shorter than a header", Bytes{0x0A, 5, 1, 8}, headerError},
      {"trailer mark not 0Ch", picture({}, 0x0D), footerError},
      {"shorter than a trailer", PcxHeader({0, 0, 0, 0}), footerError},
  };
  SetTestDac();
  pcx.GetPalette(palette, 0, 256);
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadFile(c.file), -1);
    EXPECT_EQ(printed, c.message);
    EXPECT_EQ(pc::testing::Dac(), dac);
    EXPECT_EQ(SavedPalette(), dac);
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](auto b) { return b == kKept; }));
  }

  // The header as read stays in header; a trailer error keeps the trailer read.
  LoadFile(picture(oneBit));
  EXPECT_EQ(int{pcx.header.bpp}, 1);
  LoadFile(picture({}, 0x0D));
  EXPECT_EQ(int{pcx.footer.id}, 0x0D);
}

TEST_F(LoadTest, MissingFileOrNoMemoryPrintsNothingAndFails) {
  WriteHostFile(dir.Host("in.pcx"), Concat({PcxHeader({0, 0, 3, 3}), Bytes(16, 1), PcxTrailer()}));
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(pcx.Load(dir.Dos("missing.pcx").c_str(), Frame(), 1), -1);
  EXPECT_EQ(pcx.ReadHeader(dir.Dos("missing.pcx").c_str()), -1);
  EXPECT_EQ(pcx.ReadFooter(dir.Dos("missing.pcx").c_str(), 1), -1);
  pc::testing::FailAllocations(0);
  EXPECT_EQ(pcx.Load(dir.Dos("in.pcx").c_str(), Frame(), 1), -1);
  pc::testing::FailAllocations(-1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(pc::testing::Dac(), dac);
  EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](auto c) { return c == kKept; }));
}

// No file stays open between calls, whatever their result: more calls than
// the DOS handle table has room for still find their files.
TEST_F(LoadTest, NoFileStaysOpenAfterACall) {
  const Bytes good = Concat({PcxHeader({0, 0, 3, 3}), Bytes(16, 1), PcxTrailer()});
  HeaderFields notPcx;
  notPcx.maker = 0x0B;
  WriteHostFile(dir.Host("good.pcx"), good);
  WriteHostFile(dir.Host("header.pcx"), Concat({PcxHeader(notPcx), Bytes(16, 1), PcxTrailer()}));
  WriteHostFile(dir.Host("footer.pcx"), Concat({PcxHeader({0, 0, 3, 3}), Bytes(16, 1), PcxTrailer(0x0D)}));
  const std::string goodName = dir.Dos("good.pcx"), headerName = dir.Dos("header.pcx"), footerName = dir.Dos("footer.pcx");
  ::testing::internal::CaptureStdout();
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pcx.ReadHeader(goodName.c_str()), 0);
    EXPECT_EQ(pcx.ReadFooter(goodName.c_str(), 1), 0);
    EXPECT_EQ(pcx.Load(goodName.c_str(), Frame(), 1), 0);
    EXPECT_EQ(pcx.ReadHeader(headerName.c_str()), -1);
    EXPECT_EQ(pcx.ReadFooter(footerName.c_str(), 1), -1);
    EXPECT_EQ(pcx.Load(headerName.c_str(), Frame(), 1), -1);
    EXPECT_EQ(pcx.Load(footerName.c_str(), Frame(), 1), -1);
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(pcx.Save(dir.Dos("out.pcx").c_str(), 0, 0, 3, 3, Frame()), 0);
}

TEST_F(LoadTest, ReadFooterAloneSetsTheDac) {
  const Bytes file = Concat({PcxHeader({0, 0, 3, 3}), Bytes(16, 1), PcxTrailer()});
  WriteHostFile(dir.Host("in.pcx"), file);
  // With set 0 the DAC alone takes the colours; with 1 palette too.
  pcx.FillRGB(0, 256, 5, 6, 7, 1);
  const std::vector<std::uint8_t> before = SavedPalette();
  EXPECT_EQ(pcx.ReadFooter(dir.Dos("in.pcx").c_str(), 0), 0);
  EXPECT_EQ(pc::testing::Dac(), TrailerDac(PcxTrailer()));
  EXPECT_EQ(SavedPalette(), before);
  EXPECT_EQ(pcx.ReadFooter(dir.Dos("in.pcx").c_str(), 1), 0);
  EXPECT_EQ(pc::testing::Dac(), TrailerDac(PcxTrailer()));
  EXPECT_EQ(SavedPalette(), TrailerDac(PcxTrailer()));
  EXPECT_EQ(pcx.ReadHeader(dir.Dos("in.pcx").c_str()), 0);
  EXPECT_EQ(int{pcx.header.x2}, 3);
}

}  // namespace
}  // namespace pcx_test
