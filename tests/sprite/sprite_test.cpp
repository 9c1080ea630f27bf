// Sprite: transparent drawing with and without clipping, and LoadSpr with
// its four ways of ending the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "screen/clipping.h"
#include "sprite/sprite.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/host_files.h"
#include "tests/support/machine.h"
#include "tests/support/scratch_dir.h"

// Under AddressSanitizer a far-heap request no heap can hold must fail like
// any other, not stop the test.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using ::testing::EndsWith;
using ::testing::ExitedWithCode;

// ---- Drawing -----------------------------------------------------------------

class SpriteDrawTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine;
  Sprite spr;
  test_support::GuardedFrame frame;

  // A w x h block whose byte at (i, j) is 1 + i + 16 j, with 0 (transparent)
  // wherever i + j is a multiple of 3.
  static std::vector<std::int8_t> Block(int w, int h) {
    std::vector<std::int8_t> block(static_cast<std::size_t>(w * h));
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) block[j * w + i] = Byte(i, j);
    }
    return block;
  }
  static std::int8_t Byte(int i, int j) {
    return static_cast<std::int8_t>((i + j) % 3 == 0 ? 0 : 1 + i + 16 * j);
  }
  // Pixel (x, y) must show block byte (x - xx, y - yy) where that is inside
  // [x0, x1] x [y0, y1] and not transparent, and 0xCC everywhere else.
  void ExpectDrawn(int xx, int yy, int x0, int y0, int x1, int y1) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
        const std::int8_t b = inside ? Byte(x - xx, y - yy) : 0;
        const unsigned char want = b != 0 ? static_cast<unsigned char>(b) : 0xCC;
        ASSERT_EQ(frame.At(x, y), want) << x << "," << y;
      }
    }
    EXPECT_TRUE(frame.GuardsIntact());
  }
};

TEST_F(SpriteDrawTest, ASpriteShowsMode13h) {
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13}));
  EXPECT_EQ(spr.image, nullptr);
  EXPECT_EQ(spr.xLen, 0);
}

TEST_F(SpriteDrawTest, KeyColourBytesLeaveTheFrameAlone) {
  frame.Fill(0xCC);
  const auto block = Block(7, 5);
  spr.PutSpr(313, 195, 7, 5, block.data(), frame.Frame());
  ExpectDrawn(313, 195, 313, 195, 319, 199);

  // Another key colour: 0 is drawn now, and bytes equal to it are not.
  keyColor = Byte(1, 0);
  frame.Fill(0xCC);
  spr.PutSprClip(0, 0, 7, 5, block.data(), frame.Frame());
  EXPECT_EQ(frame.At(0, 0), 0);
  EXPECT_EQ(frame.At(1, 0), 0xCC);
  EXPECT_EQ(frame.At(2, 0), static_cast<unsigned char>(Byte(2, 0)));

  // A key colour above 127 as well: bytes and key compare as the same byte.
  keyColor = -1;
  const std::int8_t dark[] = {-1, 5, -1, 0};
  frame.Fill(0xCC);
  spr.PutSpr(0, 0, 4, 1, dark, frame.Frame());
  EXPECT_EQ(frame.At(0, 0), 0xCC);
  EXPECT_EQ(frame.At(1, 0), 5);
  EXPECT_EQ(frame.At(2, 0), 0xCC);
  EXPECT_EQ(frame.At(3, 0), 0);
  keyColor = 0;
}

TEST_F(SpriteDrawTest, ClippedDrawingShowsTheVisiblePart) {
  struct Case {
    const char* what;
    int xx, yy, xl, yl;
    int x0, y0, x1, y1;
    int skip;  // dataYInc afterwards
  };
  const Case cases[] = {
      {"three columns over the left edge", -3, 10, 8, 4, 0, 10, 4, 13, 3},
      {"two rows over the top", 10, -2, 5, 6, 10, 0, 14, 3, 0},
      {"over the bottom right corner", 316, 197, 9, 5, 316, 197, 319, 199, 5},
      {"wholly inside", 100, 50, 9, 5, 100, 50, 108, 54, 0},
      {"one row showing at the bottom", 20, 199, 5, 4, 20, 199, 24, 199, 0},
      {"one column showing at the right", 319, 30, 6, 3, 319, 30, 319, 32, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.Fill(0xCC);
    const auto block = Block(c.xl, c.yl);
    spr.PutSprClip(c.xx, c.yy, c.xl, c.yl, block.data(), frame.Frame());
    ExpectDrawn(c.xx, c.yy, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(dataYInc, c.skip);
  }
}

TEST_F(SpriteDrawTest, InsideTheFrameClippedAndPlainDrawingAgree) {
  const auto block = Block(9, 5);
  frame.Fill(0xCC);
  spr.PutSpr(100, 50, 9, 5, block.data(), frame.Frame());
  const auto plain = frame.Snapshot();
  frame.Fill(0xCC);
  spr.PutSprClip(100, 50, 9, 5, block.data(), frame.Frame());
  EXPECT_EQ(frame.Snapshot(), plain);
}

TEST_F(SpriteDrawTest, BlocksThatShowNothingDrawNothing) {
  const std::vector<std::int8_t> block(64, 9);
  struct Case {
    int xx, yy, xl, yl;
  };
  // Beyond the right and bottom edges, no size, and for PutSpr any block
  // that leaves the frame.
  for (const Case& c : {Case{320, 0, 4, 4}, Case{0, 200, 4, 4}, Case{-4, 0, 4, 4},
                        Case{10, 10, 0, 4}, Case{10, 10, 4, -1}, Case{-2, 200, 4, 4}}) {
    dataYInc = 7;
    spr.PutSprClip(c.xx, c.yy, c.xl, c.yl, block.data(), frame.Frame());
    EXPECT_EQ(dataYInc, 0) << "no columns cut from what shows nothing";
    spr.PutSpr(c.xx, c.yy, c.xl, c.yl, block.data(), frame.Frame());
  }
  spr.PutSpr(317, 10, 4, 4, block.data(), frame.Frame());
  spr.PutSpr(-1, 10, 4, 4, block.data(), frame.Frame());
  spr.PutSpr(10, 197, 4, 4, block.data(), frame.Frame());
  spr.PutSpr(0, 0, 4, 4, nullptr, frame.Frame());
  spr.PutSprClip(0, 0, 4, 4, nullptr, frame.Frame());
  EXPECT_TRUE(frame.AllZero());
  EXPECT_TRUE(frame.GuardsIntact());
}

// ---- Loading -----------------------------------------------------------------

struct Header {
  std::int16_t id = 210;
  std::int16_t numImage = 2;
  std::int16_t xLen = 3;
  std::int16_t yLen = 2;
  std::int16_t imageSize = 6;
};

// A sprite file: 32 bytes we fill with a label, the header, then pixels.
std::string SpriteFile(const Header& h, const std::string& pixels) {
  std::string file = "gawi sprite test file          \x1a";
  const auto put16 = [&file](std::int16_t v) {
    file += static_cast<char>(v & 0xFF);
    file += static_cast<char>((v >> 8) & 0xFF);
  };
  put16(h.id);
  put16(h.numImage);
  put16(h.xLen);
  put16(h.yLen);
  put16(h.imageSize);
  file += "\x05\x0A\x06";  // start, end and number of colours
  for (int i = 0; i < 19; ++i) file += static_cast<char>(i);
  for (int i = 0; i < 192; ++i) file += static_cast<char>(63 - i % 64);
  return file + pixels;
}

class SpriteLoadTest : public ::testing::Test {
 protected:
  // The loader ends the program with status 0, which ctest takes for a test
  // that ran to its end: while a test runs, an end it does not expect fails.
  SpriteLoadTest() {
    [[maybe_unused]] static const int registered = std::atexit(FailAnUnexpectedEnd);
    endExpected = false;
  }
  ~SpriteLoadTest() override { endExpected = true; }

  void TearDown() override {
    if (spr.image != nullptr) pc::farfree(spr.image);
  }

  // Ends a death test's child with code, as the test means to.
  [[noreturn]] static void EndChild(int code) {
    endExpected = true;
    std::exit(code);
  }

  void Write(const std::string& name, const std::string& bytes) { test_support::WriteHostText(dir_ / name, bytes); }

  // In the child of a death test: what LoadSpr prints goes where the test
  // reads, after a mark left by the exit sequence.
  void LoadExpectingTheEnd(const char* file) {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::atexit([] { std::fputs("[exit sequence]", stderr); });
    endExpected = true;
    spr.LoadSpr(file, 0);
    std::fputs("[returned]", stderr);
  }

  test_support::FreshMachine machine;
  Sprite spr;
  test_support::ScratchDir dir_;  // the working directory meanwhile

 private:
  static void FailAnUnexpectedEnd() {
    if (endExpected) return;
    std::fputs("the program ended in the middle of a test\n", stderr);
    std::_Exit(1);
  }
  static inline bool endExpected = true;

  test_support::WorkingDir inside_{dir_.path()};
};

TEST_F(SpriteLoadTest, LoadsHeaderAndPixels) {
  const std::string pixels = "ABCDEFabcdef";
  Write("HERO.qib", SpriteFile({}, pixels));
  spr.x = 7;
  spr.y = 8;
  spr.LoadSpr("HERO", 1);
  EXPECT_EQ(spr.id, 210);
  EXPECT_EQ(spr.numImage, 2);
  EXPECT_EQ(spr.xLen, 3);
  EXPECT_EQ(spr.yLen, 2);
  EXPECT_EQ(spr.imageSize, 6);
  EXPECT_EQ(spr.startColor, 5);
  EXPECT_EQ(spr.endColor, 10);
  EXPECT_EQ(spr.numColor, 6);
  EXPECT_EQ(spr.startFrame[18], 18);
  EXPECT_EQ(spr.pal[0], 63);
  EXPECT_EQ(spr.pal[191], 0);
  EXPECT_EQ(spr.x, 7);
  EXPECT_EQ(spr.y, 8);
  ASSERT_NE(spr.image, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(spr.image), pixels.size()), pixels);

  // The second image drawn from the loaded block.
  test_support::GuardedFrame frame;
  spr.PutSpr(0, 0, spr.xLen, spr.yLen, spr.image + spr.imageSize, frame.Frame());
  EXPECT_EQ(frame.At(2, 0), 'c');
  EXPECT_EQ(frame.At(0, 1), 'd');

  std::int8_t* const loaded = spr.image;
  spr.Init();
  pc::farfree(loaded);
  EXPECT_EQ(spr.image, nullptr);
  EXPECT_EQ(spr.x, 0);
  EXPECT_EQ(spr.y, 0);
  EXPECT_EQ(spr.xLen, 0);
  EXPECT_EQ(spr.yLen, 0);
  EXPECT_EQ(spr.numImage, 2);  // left as it was
  EXPECT_EQ(spr.imageSize, 6);
}

TEST_F(SpriteLoadTest, TheExtensionIsAlwaysQib) {
  Write("HERO.qib", SpriteFile({}, "123456abcdef"));
  for (const char* name : {"HERO", "HERO.DAT", "hero.qib"}) {
    SCOPED_TRACE(name);
    spr.id = 0;
    spr.LoadSpr(name, 0);
    EXPECT_EQ(spr.id, 210);
    pc::farfree(spr.image);
    spr.image = nullptr;
  }
  Sprite loaded("HERO.DAT", 0);
  EXPECT_EQ(loaded.imageSize, 6);
  // The fixture's sprite set 13h already: this one finds it and keeps it.
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13}));
  EXPECT_EQ(loaded.oldMode, 0x13);
  EXPECT_EQ(loaded.crntMode, 0x13);
  pc::farfree(loaded.image);
}

TEST_F(SpriteLoadTest, ImagesOf65534BytesLoad) {
  Write("BIG.qib", SpriteFile({.numImage = 2, .imageSize = 32767}, std::string(65534, 'z')));
  // In a child: a loader that wrongly ends the program ends it with status 0,
  // which in this process would pass for a test that ran to its end.
  const auto load = [this] {
    spr.LoadSpr("BIG", 0);
    EndChild(spr.image != nullptr && spr.image[65533] == 'z' ? 7 : 1);
  };
  EXPECT_EXIT(load(), ExitedWithCode(7), "");
}

TEST_F(SpriteLoadTest, EveryLoadGivesItsFileBack) {
  Write("HERO.qib", SpriteFile({}, "123456abcdef"));
  // DOS has 20 handles for a program; one kept open a load would run out
  // before the twentieth load, and the loader would end the program.
  const auto load = [this] {
    for (int i = 0; i < 20; ++i) {
      spr.LoadSpr("HERO", 0);
      pc::farfree(spr.image);
    }
    EndChild(7);
  };
  EXPECT_EXIT(load(), ExitedWithCode(7), "");
}

TEST_F(SpriteLoadTest, AMissingFileEndsTheProgram) {
  EXPECT_EXIT(LoadExpectingTheEnd("HERO.DAT"), ExitedWithCode(0),
              EndsWith("[exit sequence]<HERO.qib> open error ..!!"));
}

TEST_F(SpriteLoadTest, AWrongMarkEndsTheProgram) {
  Write("HERO.qib", SpriteFile({.id = 211}, "123456abcdef"));
  EXPECT_EXIT(LoadExpectingTheEnd("HERO"), ExitedWithCode(0),
              EndsWith("[exit sequence]ERROR ..!!!\n\n\"HERO.qib\" is not <QUIB> file...!! \n"));
}

TEST_F(SpriteLoadTest, TooBigAnImageEndsTheProgram) {
  Write("BIG.qib", SpriteFile({.numImage = 3, .imageSize = 21845}, std::string(65535, 'z')));
  EXPECT_EXIT(LoadExpectingTheEnd("BIG"), ExitedWithCode(0),
              EndsWith("[exit sequence]Error... Image is too big..!!!"));
  // The size is judged before any memory is asked for.
  pc::testing::FailAllocations(0);
  EXPECT_EXIT(LoadExpectingTheEnd("BIG"), ExitedWithCode(0),
              EndsWith("[exit sequence]Error... Image is too big..!!!"));
  pc::testing::FailAllocations(-1);
}

TEST_F(SpriteLoadTest, NoMemoryForThePixelsEndsTheProgram) {
  Write("HERO.qib", SpriteFile({}, "123456abcdef"));
  pc::testing::FailAllocations(0);
  EXPECT_EXIT(LoadExpectingTheEnd("HERO"), ExitedWithCode(0),
              EndsWith("[exit sequence]Memory allocation error....!!!\n"));
  pc::testing::FailAllocations(-1);
  // A negative size passes the size test and no heap can hold it.
  Write("NEG.qib", SpriteFile({.numImage = -1}, ""));
  EXPECT_EXIT(LoadExpectingTheEnd("NEG"), ExitedWithCode(0),
              EndsWith("[exit sequence]Memory allocation error....!!!\n"));
}

TEST_F(SpriteLoadTest, TruncatedFilesAreNoSpriteFiles) {
  const std::string whole = SpriteFile({}, "123456abcdef");
  // Without images there are no pixels to miss: the header alone must be whole.
  const std::string empty = SpriteFile({.numImage = 0}, "");
  struct Case {
    const std::string& file;
    std::size_t size;
  };
  for (const Case& c : {Case{whole, 33}, Case{whole, 36}, Case{whole, 100},
                        Case{whole, whole.size() - 1}, Case{empty, 36}, Case{empty, 44},
                        Case{empty, 100}, Case{empty, empty.size() - 1}}) {
    SCOPED_TRACE(::testing::Message() << c.size << " of " << c.file.size());
    Write("CUT.qib", c.file.substr(0, c.size));
    EXPECT_EXIT(LoadExpectingTheEnd("CUT"), ExitedWithCode(0),
                EndsWith("[exit sequence]ERROR ..!!!\n\n\"CUT.qib\" is not <QUIB> file...!! \n"));
  }
}

}  // namespace
