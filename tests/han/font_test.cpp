// The font loaders (name table, short and missing files) and the built-in
// English design.
#include "han_fixture.h"

#include <string>

#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"

namespace han_test {
namespace {

struct Spacing {
  std::int16_t hDx, hDy, hX, hY, eDx, eDy, eX, eY;
  bool operator==(const Spacing&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Spacing& s) {
  return os << "han " << s.hDx << "," << s.hDy << " cell " << s.hX << "x" << s.hY << ", eng "
            << s.eDx << "," << s.eDy << " cell " << s.eX << "x" << s.eY;
}
Spacing Now() { return {hanDx, hanDy, xHsize, yHsize, engDx, engDy, xEsize, yEsize}; }

// Values no loader sets, to see whether one did.
constexpr Spacing kOdd = {3, 4, 5, 6, 7, 9, 10, 11};
void SetOdd() {
  hanDx = kOdd.hDx, hanDy = kOdd.hDy, xHsize = kOdd.hX, yHsize = kOdd.hY;
  engDx = kOdd.eDx, engDy = kOdd.eDy, xEsize = kOdd.eX, yEsize = kOdd.eY;
}

std::vector<unsigned char> Pattern(std::size_t size, int seed) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + seed);
  return bytes;
}

// Font files in a scratch directory that is the working directory meanwhile,
// so that the loaders can be given bare names.
class LoaderTest : public TextTest {
 protected:
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    test_support::WriteHostFile(dir_ / name, bytes);
  }
  std::vector<unsigned char> English() { return {english, english + sizeof english}; }
  std::vector<unsigned char> Korean() { return {hangul, hangul + sizeof hangul}; }

  test_support::ScratchDir dir_;
  Hangul han;

 private:
  test_support::WorkingDir inside_{dir_.path()};
};

TEST_F(LoaderTest, EnglishNamesSetSpacingExactlyAsSpelled) {
  const struct {
    const char* file;  // on disk
    const char* name;  // as given
    bool known;
    Spacing after;
  } cases[] = {
      {"eng8x16.fnt", "eng8x16.fnt", true, {3, 4, 5, 6, 8, 0, 8, 16}},
      {"eng5x12.fnt", "eng5x12.fnt", true, {3, 4, 5, 6, 6, 0, 6, 12}},
      {"eng4x5.fnt", "eng4x5.fnt", true, {3, 4, 5, 6, 5, 0, 5, 5}},
      {"eng8x8.fnt", "eng8x8.fnt", true, {3, 4, 5, 6, 8, 0, 8, 8}},
      {"eng8x14.fnt", "eng8x14.fnt", true, {3, 4, 5, 6, 8, 0, 8, 14}},
      {"eng5x12.fnt", "ENG5X12.FNT", false, kOdd},    // found, but another spelling
      {"eng4x5.fnt", ".\\eng4x5.fnt", false, kOdd},   // with a directory part
      {"my.fnt", "my.fnt", false, kOdd},
  };
  int seed = 0;
  for (const auto& k : cases) {
    const std::vector<unsigned char> font = Pattern(4096, ++seed);
    Write(k.file, font);
    SetOdd();
    han.EngFont(k.name);
    EXPECT_EQ(Now(), k.after) << k.name;
    EXPECT_EQ(English(), font) << k.name;
  }
}

TEST_F(LoaderTest, KoreanNamesSetSpacingExactlyAsSpelled) {
  const struct {
    const char* file;
    const char* name;
    Spacing after;
  } cases[] = {
      {"han16x16.fnt", "han16x16.fnt", {16, 0, 16, 16, 7, 9, 10, 11}},
      {"han12x12.fnt", "han12x12.fnt", {12, 0, 16, 16, 7, 9, 10, 11}},
      {"han16x16.fnt", "HAN16X16.FNT", kOdd},
      {"han12x12.fnt", "Han12x12.fnt", kOdd},
  };
  int seed = 0;
  for (const auto& k : cases) {
    const std::vector<unsigned char> font = Pattern(11520, ++seed);
    Write(k.file, font);
    SetOdd();
    han.HanFont(k.name);
    EXPECT_EQ(Now(), k.after) << k.name;
    EXPECT_EQ(Korean(), font) << k.name;
  }
  // The parts are read through their pointers, which stay where they were.
  EXPECT_EQ(first, hangul);
  EXPECT_EQ(mid, hangul + 5120);
  EXPECT_EQ(endtable, hangul + 7936);
}

TEST_F(LoaderTest, ShortFilesReplaceOnlyTheirStartAndLongOnesAreCut) {
  const std::vector<unsigned char> before = Korean();
  Write("short.fnt", Pattern(100, 1));
  han.HanFont("short.fnt");
  std::vector<unsigned char> expected = before;
  std::copy_n(Pattern(100, 1).begin(), 100, expected.begin());
  EXPECT_EQ(Korean(), expected);

  // Longer than the initial part: the rest reaches into the medial part.
  Write("short.fnt", Pattern(6000, 2));
  han.HanFont("short.fnt");
  std::copy_n(Pattern(6000, 2).begin(), 6000, expected.begin());
  EXPECT_EQ(Korean(), expected);

  Write("long.fnt", Pattern(5000, 3));
  han.EngFont("long.fnt");
  const std::vector<unsigned char> font = Pattern(5000, 3);
  EXPECT_EQ(English(), std::vector<unsigned char>(font.begin(), font.begin() + 4096));
}

// Every load closes its file: more loads than the DOS handle table has room
// for still find theirs.
TEST_F(LoaderTest, NoFontFileStaysOpen) {
  Write("k.fnt", Pattern(11520, 4));
  Write("e.fnt", Pattern(4096, 5));
  ::testing::internal::CaptureStdout();
  for (int k = 0; k < 20; ++k) {
    han.HanFont("k.fnt");
    han.EngFont("e.fnt");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Korean(), Pattern(11520, 4));
  EXPECT_EQ(English(), Pattern(4096, 5));
}

TEST_F(LoaderTest, MissingFileSaysSoOnceAndChangesNothing) {
  SetOdd();
  const std::vector<unsigned char> korean = Korean(), latin = English();
  for (const char* name : {"han16x16.fnt", "eng8x16.fnt"}) {
    ::testing::internal::CaptureStdout();
    if (name[0] == 'h') {
      han.HanFont(name);
    } else {
      han.EngFont(name);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Font file not found\n") << name;
    EXPECT_EQ(Now(), kOdd) << name;
    EXPECT_EQ(Korean(), korean) << name;
    EXPECT_EQ(English(), latin) << name;
  }
}

// What a program starts with: the spacing and cells of the built-in fonts,
// and text written straight onto the VGA frame.
TEST(TextStateTest, StartValues) {
  EXPECT_EQ(Now(), (Spacing{16, 0, 16, 16, 8, 0, 8, 8}));
  EXPECT_EQ(hangulScr, pc::vram);
}

// ---- The built-in English design ---------------------------------------------

TEST(EnglishDesignTest, EightByEightInTheTopOfEveryCell) {
  const unsigned char a[16] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
  EXPECT_EQ(std::vector<unsigned char>(english + 16 * 'A', english + 16 * 'A' + 16),
            std::vector<unsigned char>(a, a + 16));
  for (int c = 0; c < 256; ++c) {
    const unsigned char* cell = english + 16 * c;
    EXPECT_EQ(std::count(cell + 8, cell + 16, 0), 8) << "rows 8-15 of cell " << c;
    const bool blank = std::count(cell, cell + 8, 0) == 8;
    EXPECT_EQ(blank, c == 0 || c == ' ' || c == 255) << "cell " << c;
  }
}

TEST(EnglishDesignTest, BoxLinesMeetTheirNeighboursAtTheCellEdges) {
  // Arms of each box-drawing character: up, down, left, right; '-' none,
  // 's' single, 'd' double.
  const char* const arms[] = {
      "ss--", "sss-", "ssd-", "dds-", "-ds-", "-sd-", "ddd-", "dd--",  // B3-BA
      "-dd-", "d-d-", "d-s-", "s-d-", "-ss-", "s--s", "s-ss", "-sss",  // BB-C2
      "ss-s", "--ss", "ssss", "ss-d", "dd-s", "d--d", "-d-d", "d-dd",  // C3-CA
      "-ddd", "dd-d", "--dd", "dddd", "s-dd", "d-ss", "-sdd", "-dss",  // CB-D2
      "d--s", "s--d", "-s-d", "-d-s", "ddss", "ssdd", "s-s-", "-s-s",  // D3-DA
  };
  // An arm as the pixels it leaves on its edge of the cell: columns for the
  // top and bottom edges, rows for the left and right ones.
  const auto edge = [](char arm) -> unsigned {
    return arm == 's' ? 0x18 : arm == 'd' ? 0x66 : 0;
  };
  const auto acrossEdge = [](char arm) -> unsigned {
    return arm == 's' ? 0x10 : arm == 'd' ? 0x28 : 0;  // row 3; rows 2 and 4
  };
  const auto column = [](const unsigned char* cell, int k) {
    unsigned bits = 0;
    for (int r = 0; r < 8; ++r) bits = bits << 1 | (cell[r] >> (7 - k) & 1);
    return bits;
  };
  for (int c = 0xB3; c <= 0xDA; ++c) {
    const char* a = arms[c - 0xB3];
    const unsigned char* cell = english + 16 * c;
    EXPECT_EQ(cell[0], edge(a[0])) << std::hex << c << " top";
    EXPECT_EQ(cell[7], edge(a[1])) << std::hex << c << " bottom";
    EXPECT_EQ(column(cell, 0), acrossEdge(a[2])) << std::hex << c << " left";
    EXPECT_EQ(column(cell, 7), acrossEdge(a[3])) << std::hex << c << " right";
  }
}

}  // namespace
}  // namespace han_test
