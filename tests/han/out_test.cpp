// Hangul::Out: where each character of a mixed string lands and where the pen
// is left, compared with the same glyphs drawn one by one.
#include "han_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace han_test {
namespace {

class OutTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // Every jamo cell a frame, so that any syllable shows; the English font
    // is the built-in one.
    for (int c = 0; c < 360; ++c) {
      unsigned char* cell = hangul + c * 32;
      for (int r = 0; r < 16; ++r) {
        cell[2 * r] = r == 0 || r == 15 ? 0xFF : 0x80;
        cell[2 * r + 1] = r == 0 || r == 15 ? 0xFF : 0x01;
      }
    }
  }

  // What the same glyphs give when drawn one by one at the given places.
  std::vector<unsigned char> Drawn(const std::function<void()>& draw) {
    std::vector<unsigned char> frame(pc::kFrameBytes);
    unsigned char* const text = hangulScr;
    hangulScr = frame.data();
    const int x = crntX, y = crntY;
    draw();
    crntX = x, crntY = y;
    hangulScr = text;
    return frame;
  }

  Hangul han;
};

TEST_F(OutTest, EmptyStringDrawsNothingAndSetsThePen) {
  han.Out("", 10, 20, 7, 0);
  EXPECT_EQ(crntX, 10);
  EXPECT_EQ(crntY, 20);
  EXPECT_EQ(std::count(Frame(), Frame() + pc::kFrameBytes, 0), pc::kFrameBytes);
}

TEST_F(OutTest, MixedStringAdvancesByGlyphKind) {
  han.Out(u8"AB가"_johab, 10, 20, 7, 0);
  EXPECT_EQ(crntX, 42);
  EXPECT_EQ(crntY, 20);
  EXPECT_EQ(Snapshot(), Drawn([] {
              EngPutXy('A', 10, 20, 7, 0);
              EngPutXy('B', 18, 20, 7, 0);
              PutCode(0x8861, 26, 20, 7);
            }));
}

TEST_F(OutTest, BothKindsTakeTheColourAndTheEffect) {
  for (const std::int16_t f : {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}}) {
    ClearFrame();
    han.Out(u8"A가b"_johab, 10, 20, 9, f);
    han.Out(static_cast<std::uint8_t>('c'), 60, 20, 9, f);
    EXPECT_EQ(Snapshot(), Drawn([f] {
                EngPutXy('A', 10, 20, 9, f);
                PutCode(0x8861, 18, 20, 9, f);
                EngPutXy('b', 34, 20, 9, f);
                EngPutXy('c', 60, 20, 9, f);
              })) << "effect " << f;
  }
}

TEST_F(OutTest, ControlCharactersAreGlyphsToo) {
  han.Out("\n\t\x01" "A\x7F", 0, 0, 7, 2);  // 7Fh is the last English code
  EXPECT_EQ(crntX, 40);
  EXPECT_EQ(Snapshot(), Drawn([] {
              EngPutXy(10, 0, 0, 7, 2);
              EngPutXy(9, 8, 0, 7, 2);
              EngPutXy(1, 16, 0, 7, 2);
              EngPutXy('A', 24, 0, 7, 2);
              EngPutXy(0x7F, 32, 0, 7, 2);
            }));
}

TEST_F(OutTest, TrailingLeadByteTakesTheTerminatorAsItsSecondByte) {
  // 0x88 then the terminator: initial ㄱ, no vowel, no final.
  han.Out("A\x88", 50, 60, 7, 0);
  EXPECT_EQ(crntX, 50 + 8 + 16);
  EXPECT_EQ(Snapshot(), Drawn([] {
              EngPutXy('A', 50, 60, 7, 0);
              HanPutXy(2, 0, 0, 58, 60, 7, 0);
            }));
}

TEST_F(OutTest, SpacingSetThroughOneObjectIsUsedByAnother) {
  Hangul other;
  other.SetHMove(12, 3);
  other.SetEMove(6, -1);
  han.Out(u8"가나a가"_johab, 100, 100, 7, 0);
  EXPECT_EQ(crntX, 100 + 12 + 12 + 6 + 12);
  EXPECT_EQ(crntY, 100 + 3 + 3 - 1 + 3);
  EXPECT_EQ(Snapshot(), Drawn([] {
              PutCode(0x8861, 100, 100, 7);
              PutCode(johab::FromUnicode(U'나'), 112, 103, 7);  // overlaps by 4 columns
              EngPutXy('a', 124, 106, 7, 0);
              PutCode(0x8861, 130, 105, 7);
            }));
}

TEST_F(OutTest, SingleCharacterFormOnlyAdvancesThePen) {
  crntX = 100, crntY = 50;
  engDx = 6, engDy = 2;
  han.Out(static_cast<std::uint8_t>('A'), 10, 20, 7, 0);
  EXPECT_EQ(crntX, 106);
  EXPECT_EQ(crntY, 52);
  EXPECT_EQ(Snapshot(), Drawn([] { EngPutXy('A', 10, 20, 7, 0); }));
}

TEST_F(OutTest, SingleCharacterFormContinuesAtThePen) {
  han.Out("<DIR", 10, 20, 7, 0);
  han.Out(static_cast<std::uint8_t>('>'), static_cast<std::int16_t>(crntX),
          static_cast<std::int16_t>(crntY), 7, 0);
  EXPECT_EQ(crntX, 50);
  EXPECT_EQ(Snapshot(), Drawn([] {
              int x = 10;
              for (char c : std::string("<DIR>")) {
                EngPutXy(static_cast<std::uint8_t>(c), static_cast<std::int16_t>(x), 20, 7, 0);
                x += 8;
              }
            }));
}

// A font in which every jamo cell differs: cell c sets one row, c % 16, to a
// pattern of its own, so a syllable drawn from a wrong field shows.
class DistinctCellsTest : public OutTest {
 protected:
  void SetUp() override {
    OutTest::SetUp();
    for (int c = 0; c < 360; ++c) {
      unsigned char* cell = hangul + c * 32;
      std::fill_n(cell, 32, 0);
      cell[2 * (c % 16)] = static_cast<unsigned char>(c / 16 + 1);
      cell[2 * (c % 16) + 1] = static_cast<unsigned char>(0x80 >> (c / 16 % 8));
    }
  }
};

TEST_F(DistinctCellsTest, EverySyllableIsDrawnFromItsOwnFields) {
  struct Fields {
    int initial, medial, final;
  };
  struct Line {
    std::string text;
    std::vector<Fields> fields;  // Johab field values: initial, medial, final
  };
  // All 21 vowels, with initials and finals from across their ranges.
  const Line lines[] = {
      {u8"가랜쌸컔껌멨옄톄논봘좴"_johab.c_str(),
       {{2, 3, 1}, {7, 4, 5}, {12, 5, 9}, {17, 6, 13}, {3, 7, 17}, {8, 10, 22},
        {13, 11, 26}, {18, 12, 1}, {4, 13, 5}, {9, 14, 9}, {14, 15, 13}}},
      {u8"푐둈뿤쭤휀뛸슔츰긨맄힣"_johab.c_str(),
       {{19, 18, 17}, {5, 19, 22}, {10, 20, 26}, {15, 21, 1}, {20, 22, 5}, {6, 23, 9},
        {11, 26, 13}, {16, 27, 17}, {2, 28, 22}, {7, 29, 26}, {20, 29, 29}}},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    ClearFrame();
    han.Out(line.text.c_str(), 0, 40, 7, 0);
    EXPECT_EQ(Snapshot(), Drawn([&] {
                for (std::size_t i = 0; i < line.fields.size(); ++i) {
                  const Fields& f = line.fields[i];
                  HanPutXy(static_cast<std::int8_t>(f.initial), static_cast<std::int8_t>(f.medial),
                           static_cast<std::int8_t>(f.final), static_cast<std::int16_t>(16 * i), 40,
                           7, 0);
                }
              }));
  }
}

}  // namespace
}  // namespace han_test
