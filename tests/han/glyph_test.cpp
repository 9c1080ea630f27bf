// Glyph composition and rendering: which jamo cell of which set each syllable
// draws, the three effects, and writing cells into the text frame.
#include "han_fixture.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace han_test {
namespace {

// ---- The set rules, written out from the jamo -------------------------------

// Unicode's medial v (0-20) as a jamo, to sort vowels by shape.
std::u8string Vowel(int v) {
  // The 21 medials and the letters from U+314F on run in the same order, so a sum is enough: v = 8
  // gives U+3157, ㅗ.
  const char32_t c = 0x314F + static_cast<char32_t>(v);
  // The largest value, U+3163, still lies in the three-byte range of UTF-8, so one form serves all
  // vowels. U+314F becomes E3 85 8F.
  return {static_cast<char8_t>(0xE0 | c >> 12), static_cast<char8_t>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char8_t>(0x80 | (c & 0x3F))};
}
// A plain byte search is enough: a match must begin with the lead byte 0xE3, which no continuation
// byte equals, so it cannot start in the middle of a letter.
bool OneOf(const std::u8string& group, int v) { return group.find(Vowel(v)) != std::u8string::npos; }

// With a final only three sets remain (5 to 7), chosen by whether the vowel lies below, wraps
// round or stands beside the initial. 화 (v = 9, no final) gives 3, 꽃 (v = 8, final) gives 6.
int InitialSet(int v, bool final) {
  if (final) return OneOf(u8"ㅗㅛㅜㅠㅡ", v) ? 6 : OneOf(u8"ㅘㅙㅚㅝㅞㅟㅢ", v) ? 7 : 5;
  if (OneOf(u8"ㅗㅛㅡ", v)) return 1;
  if (OneOf(u8"ㅜㅠ", v)) return 2;
  if (OneOf(u8"ㅘㅙㅚㅢ", v)) return 3;
  if (OneOf(u8"ㅝㅞㅟ", v)) return 4;
  return 0;  // the vertical vowels
}
// Two independent choices make sets 0 to 3. 가 gives 0 + 0 = 0, and 장, whose initial is l = 12,
// gives 1 + 2 = 3. The double ㄲ (l = 1) does not count as a down stroke, so 꽃 gives 3 as well.
int MedialSet(int l, bool final) {
  const bool downStroke = l == 0 || l == 15;  // ㄱ, ㅋ
  return (downStroke ? 0 : 1) + (final ? 2 : 0);
}
// Depends on the vowel alone. The result means something only for a syllable that has a final, so
// the caller tests for one first.
int FinalSet(int v) {
  if (OneOf(u8"ㅏㅑㅘ", v)) return 0;
  if (OneOf(u8"ㅓㅕㅚㅝㅟㅢㅣ", v)) return 1;
  if (OneOf(u8"ㅐㅒㅔㅖㅙㅞ", v)) return 2;
  return 3;  // ㅗ ㅛ ㅜ ㅠ ㅡ
}

// ---- A font that names its cells -------------------------------------------

constexpr int kCells[3] = {20, 22, 28};
// Byte offsets of the parts in hangul, at 32 bytes a cell: 8 * 20 * 32 = 5120, then 5120 + 4 * 22
// * 32 = 7936. They have to change together with kCells and kSets.
constexpr int kOffsets[3] = {0, 5120, 7936};
constexpr int kSets[3] = {8, 4, 4};

// Which cell of a part was drawn: set and index, or none.
struct Drawn {
  // The defaults stand for "no cell", so that a part left blank differs from a drawn cell with
  // index 0.
  int set = -1, index = -1;
  bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return d.set < 0 ? os << "none" : os << "set " << d.set << " index " << d.index;
}

// Replaces the Korean font with numbered cells and reads the numbers back from the frame. Each
// part has a row of its own, so the three numbers of one syllable cannot overlap.
class CompositionTest : public TextTest {
 protected:
  // Every cell of part p carries, in row p alone, the 16-bit number
  // set * cells + index + 1, so that a composed glyph says what went into it.
  void SetUp() override {
    // The base must run first: it saves the real font, which the next line wipes, and its TearDown
    // puts that copy back.
    TextTest::SetUp();
    std::memset(hangul, 0, sizeof hangul);
    for (int p = 0; p < 3; ++p) {
      for (int s = 0; s < kSets[p]; ++s) {
        for (int i = 0; i < kCells[p]; ++i) {
          // Counting from 1 keeps 0 free for "nothing drawn". Cells with index 0 get a number too,
          // so drawing one for a missing jamo would show up. The largest number is 8 * 20 = 160.
          const int number = s * kCells[p] + i + 1;
          unsigned char* cell = hangul + kOffsets[p] + (s * kCells[p] + i) * 32;
          cell[2 * p] = static_cast<unsigned char>(number >> 8);
          cell[2 * p + 1] = static_cast<unsigned char>(number & 0xFF);
        }
      }
    }
  }

  // The leftmost pixel becomes the top bit, matching the byte order SetUp writes. Any colour but 0
  // counts as set.
  unsigned Row(int x, int y, int r) {
    unsigned bits = 0;
    for (int k = 0; k < 16; ++k) bits = bits << 1 | (At(x + k, y + r) != 0 ? 1 : 0);
    return bits;
  }
  // Undoes the numbering of SetUp. Set 5, index 13 of the initials carries 5 * 20 + 13 + 1 = 114,
  // and 113 / 20 = 5 with remainder 13.
  Drawn Part(int x, int y, int p) {
    const int number = static_cast<int>(Row(x, y, p));
    if (number == 0) return {};
    return {(number - 1) / kCells[p], (number - 1) % kCells[p]};
  }
  bool RowsBlankFrom(int x, int y, int from) {
    for (int r = from; r < 16; ++r) {
      if (Row(x, y, r) != 0) return false;
    }
    return true;
  }
};

TEST_F(CompositionTest, EveryModernSyllableDrawsTheCellsOfItsSets) {
  constexpr int x = 40, y = 30;
  for (int s = 0; s < 11172; ++s) {
    // Unicode orders syllables as (l * 21 + v) * 28 + t. 장 is s = 7077, which gives l = 12, v = 0,
    // t = 21.
    const int l = s / (21 * 28), v = s / 28 % 21, t = s % 28;
    const bool final = t != 0;
    // Drawing adds pixels without clearing the background, so the previous syllable has to go
    // first. Only this cell is cleared, so that stray pixels elsewhere pile up for the count at
    // the end.
    for (int r = 0; r < 16; ++r) std::fill_n(&At(x, y + r), 16, 0);
    PutCode(johab::FromUnicode(0xAC00 + static_cast<char32_t>(s)), x, y, 7);

    // Index 0 of a part belongs to no jamo, hence the + 1 for l and v. Unicode's t already counts
    // from 1, with 0 for no final.
    const Drawn initial{InitialSet(v, final), l + 1};
    const Drawn medial{MedialSet(l, final), v + 1};
    const Drawn last = final ? Drawn{FinalSet(v), t} : Drawn{};
    ASSERT_EQ(Part(x, y, 0), initial) << "syllable " << s;
    ASSERT_EQ(Part(x, y, 1), medial) << "syllable " << s;
    ASSERT_EQ(Part(x, y, 2), last) << "syllable " << s;
    ASSERT_TRUE(RowsBlankFrom(x, y, 3));
  }
  // The pen moves by hanDx = 16 a call and is not wrapped at the frame's edge. The sum, 178752, is
  // also more than 16 bits can hold.
  EXPECT_EQ(crntX, 11172 * 16);
  EXPECT_EQ(crntY, 0);
  // Nothing was ever written outside the one cell.
  for (int r = 0; r < 16; ++r) std::fill_n(&At(x, y + r), 16, 0);
  EXPECT_EQ(std::count(Frame(), Frame() + pc::kFrameBytes, 0), pc::kFrameBytes);
  EXPECT_TRUE(GuardsIntact());
}

// The fill code 0x8441 splits into the fields 1, 2, 1, which name no jamo. In 0x8842 the final
// still moves the initial to set 5 although there is no vowel.
TEST_F(CompositionTest, WorkedExamplesAndCodesWithMissingJamo) {
  const struct {
    const char* what;
    std::uint16_t code;
    Drawn initial, medial, final;
  } cases[] = {
      {"가", johab::FromUnicode(U'가'), {0, 1}, {0, 1}, {}},
      {"장", johab::FromUnicode(U'장'), {5, 13}, {3, 1}, {0, 21}},
      {"꽃", johab::FromUnicode(U'꽃'), {6, 2}, {3, 9}, {3, 23}},
      {"화", johab::FromUnicode(U'화'), {3, 19}, {1, 10}, {}},
      {"fill code", 0x8441, {}, {}, {}},
      {"lone initial", 0x8841, {0, 1}, {}, {}},
      {"lone vowel", 0x8461, {}, {0, 1}, {}},
      {"final without vowel", 0x8842, {5, 1}, {}, {0, 1}},
      {"unused field values", 0x8000 | 21 << 10 | 8 << 5 | 18, {}, {}, {}},
  };
  for (const auto& k : cases) {
    ClearFrame();
    crntX = crntY = 0;
    PutCode(k.code, 40, 30, 9);
    EXPECT_EQ(Part(40, 30, 0), k.initial) << k.what;
    EXPECT_EQ(Part(40, 30, 1), k.medial) << k.what;
    EXPECT_EQ(Part(40, 30, 2), k.final) << k.what;
    EXPECT_EQ(crntX, 16) << k.what << ": the pen advances whatever was drawn";
  }
}

TEST_F(CompositionTest, EveryFieldValueNamesItsJamoOrNone) {
  // The values of each field that name a jamo, in the order of the jamo in
  // their part of the font; the fill value and the unused values name none.
  const std::vector<int> named[3] = {
      {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
      {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29},
      {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
  };
  for (int p = 0; p < 3; ++p) {
    for (int value = 0; value < 32; ++value) {
      // These are the fields of 0x8441. With the other two fields filled, whatever appears comes
      // from the field under test.
      int fields[3] = {1, 2, 1};  // the fill values
      fields[p] = value;
      ClearFrame();
      HanPutXy(static_cast<std::int8_t>(fields[0]), static_cast<std::int8_t>(fields[1]),
               static_cast<std::int8_t>(fields[2]), 40, 30, 9, 0);
      // The place in the list gives the glyph index: medial value 10 is at position 5, so index 6
      // is expected. Values 8 and 9 are not found and must draw nothing.
      const auto at = std::find(named[p].begin(), named[p].end(), value);
      // A jamo alone is drawn from set 0 of its part.
      const Drawn expected = at == named[p].end() ? Drawn{} : Drawn{0, static_cast<int>(at - named[p].begin()) + 1};
      for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(Part(40, 30, q), q == p ? expected : Drawn{}) << "part " << p << " value " << value;
      }
    }
  }
}

TEST_F(CompositionTest, FillCodeDrawsNothingOrWithInverseASolidSquare) {
  // Advances unlike the defaults of 16 and 0 show that the pen follows these variables: two calls
  // make 24 and 6.
  hanDx = 12, hanDy = 3;
  PutCode(0x8441, 40, 30, 9);
  EXPECT_EQ(std::count(Frame(), Frame() + pc::kFrameBytes, 0), pc::kFrameBytes);
  PutCode(0x8441, 40, 30, 9, 1);
  // The loops take in a border one pixel wide round the cell, to catch a square that is too large
  // or misplaced.
  for (int y = 29; y <= 46; ++y) {
    for (int x = 39; x <= 56; ++x) {
      const bool inside = x >= 40 && x < 56 && y >= 30 && y < 46;
      EXPECT_EQ(At(x, y), inside ? 9 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(crntX, 24);
  EXPECT_EQ(crntY, 6);
}

// ---- Effects -----------------------------------------------------------------

using Pixels = std::set<std::pair<int, int>>;  // (row, column)

// chars is the cell size in bytes: 16 for one byte a row, 32 for two. Korean pixel (5, 8) lands in
// byte 5 * 2 + 1 = 11 as 0x80.
std::vector<unsigned char> CellOf(int chars, const Pixels& pixels) {
  std::vector<unsigned char> cell(static_cast<std::size_t>(chars));
  const int rowBytes = chars / 16;
  for (auto [r, k] : pixels) cell[r * rowBytes + k / 8] |= static_cast<unsigned char>(0x80 >> (k % 8));
  return cell;
}
Pixels PixelsOf(const std::vector<unsigned char>& cell) {
  const int rowBytes = static_cast<int>(cell.size()) / 16;
  Pixels pixels;
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < rowBytes * 8; ++k) {
      if ((cell[r * rowBytes + k / 8] & (0x80 >> (k % 8))) != 0) pixels.insert({r, k});
    }
  }
  return pixels;
}

// The result holds the effect without the glyph itself: OutLine leaves the four direct neighbours,
// Shadow those to the right and below. Sideways neighbours do not cross between the two bytes of a
// Korean row, so (5, 7) yields no (5, 8), while vertical ones are unaffected.
TEST(EffectTest, OutlineAndShadowStayInsideTheByteAndTheCell) {
  const struct {
    const char* what;
    void (*effect)(unsigned char*, int);
    int chars;
    Pixels glyph, result;
  } cases[] = {
      {"outline, English top-left", OutLine, 16, {{0, 0}}, {{0, 1}, {1, 0}}},
      {"outline, English right edge", OutLine, 16, {{2, 7}}, {{2, 6}, {1, 7}, {3, 7}}},
      {"outline, English bottom row", OutLine, 16, {{15, 3}, {15, 4}},
       {{14, 3}, {14, 4}, {15, 2}, {15, 5}}},
      {"outline of a filled row", OutLine, 16, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}},
       {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7},
        {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}}},
      {"shadow, English", Shadow, 16, {{3, 2}}, {{3, 3}, {4, 2}}},
      {"shadow, English bottom-right", Shadow, 16, {{15, 7}}, {}},
      {"outline, Korean column 7", OutLine, 32, {{5, 7}}, {{5, 6}, {4, 7}, {6, 7}}},
      {"outline, Korean column 8", OutLine, 32, {{5, 8}}, {{5, 9}, {4, 8}, {6, 8}}},
      {"outline, Korean corners", OutLine, 32, {{0, 15}, {15, 0}},
       {{0, 14}, {1, 15}, {15, 1}, {14, 0}}},
      {"shadow, Korean column 7", Shadow, 32, {{5, 7}}, {{6, 7}}},
      {"shadow, Korean column 8", Shadow, 32, {{5, 8}}, {{5, 9}, {6, 8}}},
      {"shadow, Korean bottom row", Shadow, 32, {{15, 3}}, {{15, 4}}},
      // The first and the last byte of each kind of cell.
      {"shadow, English top-left", Shadow, 16, {{0, 0}}, {{0, 1}, {1, 0}}},
      {"shadow, Korean top-left", Shadow, 32, {{0, 0}}, {{0, 1}, {1, 0}}},
      {"shadow, Korean bottom-right", Shadow, 32, {{15, 15}}, {}},
      {"outline, Korean top-left", OutLine, 32, {{0, 0}}, {{0, 1}, {1, 0}}},
      {"outline, Korean bottom-right", OutLine, 32, {{15, 15}}, {{15, 14}, {14, 15}}},
      {"outline, English bottom-right", OutLine, 16, {{15, 7}}, {{15, 6}, {14, 7}}},
      // Strokes: glyph pixels next to glyph pixels stay clear.
      {"outline of a vertical stroke", OutLine, 16, {{3, 2}, {4, 2}, {5, 2}},
       {{2, 2}, {3, 1}, {3, 3}, {4, 1}, {4, 3}, {5, 1}, {5, 3}, {6, 2}}},
      {"shadow of a vertical stroke", Shadow, 16, {{3, 2}, {4, 2}, {5, 2}}, {{3, 3}, {4, 3}, {5, 3}, {6, 2}}},
      {"outline of a Korean square across the middle", OutLine, 32, {{4, 7}, {4, 8}, {5, 7}, {5, 8}},
       {{3, 7}, {3, 8}, {4, 6}, {4, 9}, {5, 6}, {5, 9}, {6, 7}, {6, 8}}},
      {"shadow of a Korean square across the middle", Shadow, 32, {{4, 7}, {4, 8}, {5, 7}, {5, 8}},
       {{4, 9}, {5, 9}, {6, 7}, {6, 8}}},
  };
  for (const auto& k : cases) {
    std::vector<unsigned char> cell = CellOf(k.chars, k.glyph);
    k.effect(cell.data(), k.chars);
    EXPECT_EQ(PixelsOf(cell), k.result) << k.what;
  }
}

TEST(EffectTest, InverseComplementsEveryByte) {
  std::vector<unsigned char> cell = CellOf(32, {{0, 0}, {7, 8}, {15, 15}});
  const std::vector<unsigned char> before = cell;
  Inverse(cell.data(), 32);
  // The cast is needed because ~ works on int: ~0x80 is negative and would never equal a byte.
  for (std::size_t i = 0; i < cell.size(); ++i) EXPECT_EQ(cell[i], static_cast<unsigned char>(~before[i]));
}

TEST_F(TextTest, EffectsDrawOnlyInsideTheCell) {
  // Glyph pixels on every edge of the cell, and on both sides of the middle
  // of a Korean cell.
  const Pixels korean = {{0, 0}, {0, 15}, {15, 0}, {15, 15}, {7, 7}, {8, 8}, {3, 0}, {3, 15}};
  const Pixels latin = {{0, 0}, {0, 7}, {15, 0}, {15, 7}, {8, 3}};
  // With the rest of the font blank, pixels can come only from the one cell filled in below.
  std::memset(hangul, 0, sizeof hangul);
  std::vector<unsigned char> cell = CellOf(32, korean);
  std::memcpy(first + (0 * 20 + 1) * 32, cell.data(), 32);  // ㄱ, initial set 0
  cell = CellOf(16, latin);
  std::memcpy(english + 16 * 200, cell.data(), 16);

  // Values 1, 2 and 3 select inverse, outline and shadow; 0 and 4 are expected to leave the glyph
  // as it is.
  for (std::int16_t f = 0; f <= 4; ++f) {
    for (bool isKorean : {true, false}) {
      ClearFrame();
      const int width = isKorean ? 16 : 8;
      if (isKorean) {
        PutCode(0x8841, 100, 50, 3, f);
      } else {
        EngPutXy(200, 100, 50, 3, f);
      }
      // What the effect makes of the cell, computed on its own.
      std::vector<unsigned char> expected = CellOf(isKorean ? 32 : 16, isKorean ? korean : latin);
      if (f == 1) Inverse(expected.data(), static_cast<int>(expected.size()));
      if (f == 2) OutLine(expected.data(), static_cast<int>(expected.size()));
      if (f == 3) Shadow(expected.data(), static_cast<int>(expected.size()));
      // The expectation uses the effect functions themselves, so this test covers selection and
      // placement. The shapes are pinned down by the table in EffectTest.
      const Pixels set = PixelsOf(expected);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          const bool inside = x >= 100 && x < 100 + width && y >= 50 && y < 66;
          const bool on = inside && set.count({y - 50, x - 100}) != 0;
          ASSERT_EQ(At(x, y), on ? 3 : 0) << "f " << f << (isKorean ? " Korean " : " English ")
                                          << x << "," << y;
        }
      }
    }
  }
  EXPECT_TRUE(GuardsIntact());
}

// ---- Writing cells -------------------------------------------------------------

TEST_F(TextTest, ASecondColourReplacesTheFirstOnGlyphPixelsOnly) {
  std::fill_n(Frame(), pc::kFrameBytes, 44);  // a picture under the text
  const std::vector<unsigned char> cell = CellOf(16, {{0, 0}, {4, 5}, {15, 7}});
  // 0x0105 must draw as 5 and 0x0206 as 6. The background of 44 shows whether clear pixels are
  // left alone.
  PutFont8(cell.data(), 20, 10, 0x0105);  // only the low byte is the colour
  PutFont8(cell.data(), 20, 10, 0x0206);
  for (int y = 10; y < 26; ++y) {
    for (int x = 20; x < 28; ++x) {
      const bool glyph = (x == 20 && y == 10) || (x == 25 && y == 14) || (x == 27 && y == 25);
      EXPECT_EQ(At(x, y), glyph ? 6 : 44) << x << "," << y;
    }
  }
  // Two calls at engDx = 8 each.
  EXPECT_EQ(crntX, 16);
}

TEST_F(TextTest, PutFont16ColumnsAndPenAdvance) {
  // Columns 7 and 8 lie on either side of the byte boundary, and the corners show that the first
  // and last bytes are used.
  const std::vector<unsigned char> cell = CellOf(32, {{0, 0}, {0, 7}, {0, 8}, {15, 15}});
  hanDx = 12, hanDy = 2;
  crntX = 5, crntY = 6;
  // 304 + 16 = 320 and 184 + 16 = 200, so the cell ends exactly at the frame's edge. The pen, set
  // apart from this position, must advance from its own value: 5 + 12 = 17 and 6 + 2 = 8.
  PutFont16(cell.data(), 304, 184, 9);  // the last place a Korean cell fits
  EXPECT_EQ(At(304, 184), 9);
  EXPECT_EQ(At(311, 184), 9);
  EXPECT_EQ(At(312, 184), 9);
  EXPECT_EQ(At(319, 199), 9);
  EXPECT_EQ(std::count(Frame(), Frame() + pc::kFrameBytes, 9), 4);
  EXPECT_EQ(crntX, 17);
  EXPECT_EQ(crntY, 8);
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(TextTest, EngPutXyTakesTheCellOfItsCode) {
  std::memset(english, 0, sizeof english);
  // Drawn at (8, 8), row 2 falls on y = 10, and columns 0 and 7 on x = 8 and 15.
  english[16 * 200 + 2] = 0x81;  // row 2: columns 0 and 7
  EngPutXy(200, 8, 8, 5, 0);
  EXPECT_EQ(At(8, 10), 5);
  EXPECT_EQ(At(15, 10), 5);
  EXPECT_EQ(std::count(Frame(), Frame() + pc::kFrameBytes, 5), 2);
}

}  // namespace
}  // namespace han_test
