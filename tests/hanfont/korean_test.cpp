// The built-in Korean font: every modern syllable must compose into a clean
// glyph. The set rule is written out here on its own, from the glyph-set
// tables, so that a slip in the composition code cannot hide a design fault.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "han/han.h"

namespace {

constexpr int kInitials = 19;
constexpr int kMedials = 21;
constexpr int kFinals = 27;

struct Part {
  const char* name;
  int offset;
  int sets;
  int cellsPerSet;
};
constexpr Part kInitialPart{"initial", 0, 8, 20};
constexpr Part kMedialPart{"medial", 5120, 4, 22};
constexpr Part kFinalPart{"final", 7936, 4, 28};

// Glyph sets by medial index (0 = no vowel, 1-21 = ㅏ ... ㅣ).
constexpr std::array<int, 22> kInitialSetNoFinal = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3,
                                                    3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
constexpr std::array<int, 22> kInitialSetWithFinal = {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7,
                                                      7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};
constexpr std::array<int, 22> kFinalSet = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0,
                                           2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};

// One 16 x 16 cell as a set of pixels, row-major.
using Pixels = std::array<bool, 256>;

Pixels Cell(const Part& part, int set, int index) {
  const unsigned char* cell = hangul + part.offset + (set * part.cellsPerSet + index) * 32;
  Pixels p{};
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) {
      p[r * 16 + k] = (cell[2 * r + k / 8] >> (7 - k % 8) & 1) != 0;
    }
  }
  return p;
}

bool Empty(const Pixels& p) {
  for (bool b : p) {
    if (b) return false;
  }
  return true;
}

// True if a pixel of `a` lies on or 4-adjacent to a pixel of `b`.
bool Touch(const Pixels& a, const Pixels& b) {
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) {
      if (!a[r * 16 + k]) continue;
      if (b[r * 16 + k] || (k > 0 && b[r * 16 + k - 1]) || (k < 15 && b[r * 16 + k + 1]) ||
          (r > 0 && b[(r - 1) * 16 + k]) || (r < 15 && b[(r + 1) * 16 + k])) {
        return true;
      }
    }
  }
  return false;
}

// True if every pixel lies in columns 0-14 and rows `top`-`bottom`.
bool Inside(const Pixels& p, int top, int bottom) {
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) {
      if (p[r * 16 + k] && (k > 14 || r < top || r > bottom)) return false;
    }
  }
  return true;
}

std::string Utf8(char32_t c) {
  std::string s;
  s += static_cast<char>(0xE0 | (c >> 12));
  s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

// The parts of one modern syllable (Unicode order of jamo = font index order).
struct Syllable {
  int h1, h2, h3;  // initial, medial and final index (final 0 = none)
  std::string text;
  int initialSet, medialSet, finalSet;
  Pixels initial, medial, final;
  bool hasFinal;
};

Syllable Compose(int n) {
  const int h1 = n / (kMedials * (kFinals + 1)) + 1;
  const int h2 = n / (kFinals + 1) % kMedials + 1;
  const int h3 = n % (kFinals + 1);
  Syllable s;
  s.h1 = h1;
  s.h2 = h2;
  s.h3 = h3;
  s.text = Utf8(static_cast<char32_t>(0xAC00 + n));
  s.hasFinal = h3 != 0;
  s.initialSet = s.hasFinal ? kInitialSetWithFinal[h2] : kInitialSetNoFinal[h2];
  s.medialSet = (h1 == 1 || h1 == 16 ? 0 : 1) + (s.hasFinal ? 2 : 0);
  s.finalSet = kFinalSet[h2];
  s.initial = Cell(kInitialPart, s.initialSet, h1);
  s.medial = Cell(kMedialPart, s.medialSet, h2);
  s.final = s.hasFinal ? Cell(kFinalPart, s.finalSet, h3) : Pixels{};
  return s;
}

constexpr int kSyllables = kInitials * kMedials * (kFinals + 1);

// The number (Unicode order) of the syllable of these three indices.
int Number(int h1, int h2, int h3) { return ((h1 - 1) * kMedials + h2 - 1) * (kFinals + 1) + h3; }

// The composed 16 x 16 glyph.
Pixels Glyph(const Syllable& s) {
  Pixels g;
  for (int i = 0; i < 256; ++i) g[i] = s.initial[i] || s.medial[i] || s.final[i];
  return g;
}

// The number of faults and the first few, for a failure message.
std::string Summary(const std::vector<std::string>& faults) {
  std::string s = std::to_string(faults.size()) + " syllables:";
  for (std::size_t i = 0; i < faults.size() && i < 5; ++i) s += "\n  " + faults[i];
  return s;
}

TEST(HangulFont, CellZeroOfEverySetIsBlankAndEveryJamoIsDrawn) {
  for (const Part& part : {kInitialPart, kMedialPart, kFinalPart}) {
    for (int set = 0; set < part.sets; ++set) {
      EXPECT_TRUE(Empty(Cell(part, set, 0))) << part.name << " set " << set;
      for (int i = 1; i < part.cellsPerSet; ++i) {
        EXPECT_FALSE(Empty(Cell(part, set, i))) << part.name << " set " << set << " index " << i;
      }
    }
  }
}

TEST(HangulFont, JamoOfOneSetAreAllDifferent) {
  for (const Part& part : {kInitialPart, kMedialPart, kFinalPart}) {
    for (int set = 0; set < part.sets; ++set) {
      std::set<Pixels> seen;
      for (int i = 1; i < part.cellsPerSet; ++i) {
        EXPECT_TRUE(seen.insert(Cell(part, set, i)).second)
            << part.name << " set " << set << " index " << i << " repeats an earlier jamo";
      }
    }
  }
}

// No two parts touch, everything stays clear of column 15 and row 15, and a
// final sits alone in rows 10-14 below an empty row 9.
TEST(HangulFont, EverySyllableComposesWithoutTouchingParts) {
  std::vector<std::string> faults;
  for (int n = 0; n < kSyllables; ++n) {
    const Syllable s = Compose(n);
    const int top = s.hasFinal ? 8 : 14;
    std::string why;
    if (Touch(s.initial, s.medial)) why += " initial touches medial;";
    if (Touch(s.initial, s.final)) why += " initial touches final;";
    if (Touch(s.medial, s.final)) why += " medial touches final;";
    if (!Inside(s.initial, 0, top)) why += " initial out of its rows;";
    if (!Inside(s.medial, 0, top)) why += " medial out of its rows;";
    if (s.hasFinal && !Inside(s.final, 10, 14)) why += " final out of rows 10-14;";
    if (!why.empty()) {
      faults.push_back(s.text + " (sets " + std::to_string(s.initialSet) + "/" +
                       std::to_string(s.medialSet) + "/" + std::to_string(s.finalSet) + "):" + why);
    }
  }
  EXPECT_TRUE(faults.empty()) << Summary(faults);
}

// ㅐ ㅒ ㅙ carry a bar that joins both stems; ㅔ ㅖ ㅞ keep their stems apart.
// That join is what tells 개 from 게 (and from 가) at a glance.
TEST(HangulFont, BarOfAeJoinsBothStemsAndEDoesNot) {
  // Medial indices: ㅐ 2, ㅒ 4, ㅔ 6, ㅖ 8, ㅙ 11, ㅞ 16; stems at columns 10 + 14 and 11 + 14.
  const std::array<std::pair<int, bool>, 6> kVowels = {
      {{2, true}, {4, true}, {11, true}, {6, false}, {8, false}, {16, false}}};
  for (int set = 0; set < kMedialPart.sets; ++set) {
    for (const auto& [index, joined] : kVowels) {
      const Pixels p = Cell(kMedialPart, set, index);
      bool joins = false;
      for (int r = 0; r < 16; ++r) {
        bool row = true;
        for (int k = 10; k <= 14; ++k) row = row && p[r * 16 + k];
        joins = joins || row;
      }
      EXPECT_EQ(joins, joined) << "medial set " << set << " index " << index;
    }
  }
}

TEST(HangulFont, NoTwoSyllablesLookTheSame) {
  std::map<Pixels, std::string> seen;
  std::vector<std::string> faults;
  for (int n = 0; n < kSyllables; ++n) {
    const Syllable s = Compose(n);
    const auto [it, added] = seen.emplace(Glyph(s), s.text);
    if (!added) faults.push_back(s.text + " looks like " + it->second);
  }
  EXPECT_TRUE(faults.empty()) << Summary(faults);
}

// Medial indices of the vowels named below.
enum Medial { kA = 1, kAe = 2, kYa = 3, kYae = 4, kEo = 5, kE = 6, kYeo = 7, kYe = 8, kO = 9,
              kWa = 10, kWae = 11, kOe = 12, kYo = 13, kU = 14, kWo = 15, kWe = 16, kWi = 17,
              kYu = 18, kEu = 19, kUi = 20 };

int CountInColumn(const Pixels& p, int k) {
  int n = 0;
  for (int r = 0; r < 16; ++r) n += p[r * 16 + k] ? 1 : 0;
  return n;
}

// A stem is a column of five pixels or more; ticks and bars are the rest.
bool IsStem(const Pixels& p, int k) { return CountInColumn(p, k) >= 5; }

// The short strokes beside the stems of ㅏ ㅑ ㅓ ㅔ ㅕ ㅖ are two pixels long in
// every set: a one-pixel tick vanishes at one pixel per pixel (셰 read as 세).
TEST(HangulFont, TicksOfVerticalVowelsAreTwoPixelsLong) {
  for (int index : {kA, kYa, kEo, kE, kYeo, kYe}) {
    for (int set = 0; set < kMedialPart.sets; ++set) {
      const Pixels p = Cell(kMedialPart, set, index);
      int ticks = 0;
      for (int r = 0; r < 16; ++r) {
        int length = 0;
        for (int k = 0; k < 16; ++k) length += p[r * 16 + k] && !IsStem(p, k) ? 1 : 0;
        if (length == 0) continue;
        ++ticks;
        EXPECT_GE(length, 2) << "medial set " << set << " index " << index << " row " << r;
      }
      EXPECT_GT(ticks, 0) << "medial set " << set << " index " << index;
    }
  }
}

// The ticks of ㅗ ㅛ and the stems of ㅜ ㅠ, alone or in a compound vowel, are
// two pixels long in every set, with or without a final (국 against 극).
TEST(HangulFont, TicksAndStemsOfHorizontalVowelsAreTwoPixelsLong) {
  const std::array<std::pair<int, int>, 10> kVowels = {{{kO, -1}, {kWa, -1}, {kWae, -1},
                                                        {kOe, -1}, {kYo, -1}, {kU, 1},
                                                        {kWo, 1}, {kWe, 1}, {kWi, 1}, {kYu, 1}}};
  for (const auto& [index, side] : kVowels) {
    for (int set = 0; set < kMedialPart.sets; ++set) {
      const Pixels p = Cell(kMedialPart, set, index);
      // The horizontal vowel lies left of column 10, the stems of a compound
      // right of it; its bar is the row with most pixels there.
      int bar = 0, widest = 0;
      for (int r = 0; r < 16; ++r) {
        int n = 0;
        for (int k = 0; k < 10; ++k) n += p[r * 16 + k] ? 1 : 0;
        if (n > widest) bar = r, widest = n;
      }
      int strokes = 0;
      for (int k = 0; k < 10; ++k) {
        if (!p[(bar + side) * 16 + k]) continue;
        ++strokes;
        int length = 0;
        for (int r = bar + side; r >= 0 && r < 16 && p[r * 16 + k]; r += side) ++length;
        EXPECT_GE(length, 2) << "medial set " << set << " index " << index << " column " << k;
      }
      EXPECT_GT(strokes, 0) << "medial set " << set << " index " << index;
    }
  }
}

// ㅊ carries a two-pixel tick above its bar in every initial and final set,
// which is all that tells it from ㅈ (춘 against 준, 꽃 against 꽂).
TEST(HangulFont, TickOfChieutIsTwoPixels) {
  const std::array<std::pair<Part, int>, 2> kChieut = {{{kInitialPart, 15}, {kFinalPart, 23}}};
  for (const auto& [part, index] : kChieut) {
    for (int set = 0; set < part.sets; ++set) {
      const Pixels p = Cell(part, set, index);
      int top = 16, bar = 0, widest = 0;
      for (int r = 15; r >= 0; --r) {
        int n = 0;
        for (int k = 0; k < 16; ++k) n += p[r * 16 + k] ? 1 : 0;
        if (n > 0) top = r;
        if (n >= widest) bar = r, widest = n;
      }
      EXPECT_GE(bar - top, 2) << part.name << " set " << set;
    }
  }
}

// ㅓ ㅕ keep two clear columns between their ticks and the initial in the
// tick's row: one column away, the middle bar of ㅂ or the side of ㅁ joins
// the tick into ㅐ (벅 read as 백).
TEST(HangulFont, TicksOfEoAndYeoStandClearOfTheInitial) {
  std::vector<std::string> faults;
  for (int n = 0; n < kSyllables; ++n) {
    const Syllable s = Compose(n);
    if (s.h2 != kEo && s.h2 != kYeo) continue;
    bool close = false;
    for (int r = 0; r < 16; ++r) {
      for (int k = 2; k < 16; ++k) {
        if (!s.medial[r * 16 + k] || IsStem(s.medial, k)) continue;
        close = close || s.initial[r * 16 + k - 1] || s.initial[r * 16 + k - 2];
      }
    }
    if (close) faults.push_back(s.text);
  }
  EXPECT_TRUE(faults.empty()) << Summary(faults);
}

// Syllables that differ only in one of these jamo differ in four pixels or
// more, whatever the other two jamo are.
TEST(HangulFont, LookAlikeJamoStayFourPixelsApart) {
  struct Pair {
    int kind;  // 0 initial, 1 medial, 2 final
    int a, b;
    const char* name;
  };
  const std::array<Pair, 12> kPairs = {{{1, kU, kEu, "ㅜ/ㅡ"},
                                        {1, kE, kYe, "ㅔ/ㅖ"},
                                        {1, kEo, kYeo, "ㅓ/ㅕ"},
                                        {1, kEo, kAe, "ㅓ/ㅐ"},
                                        {1, kAe, kE, "ㅐ/ㅔ"},
                                        {1, kWo, kWi, "ㅝ/ㅟ"},
                                        {1, kWi, kUi, "ㅟ/ㅢ"},
                                        {0, 15, 13, "ㅊ/ㅈ"},
                                        {0, 11, 9, "ㅆ/ㅃ"},
                                        {0, 14, 9, "ㅉ/ㅃ"},
                                        {0, 12, 7, "ㅇ/ㅁ"},
                                        {2, 23, 22, "final ㅊ/ㅈ"}}};
  for (const Pair& pair : kPairs) {
    std::vector<std::string> faults;
    for (int n = 0; n < kSyllables; ++n) {
      const Syllable a = Compose(n);
      std::array<int, 3> h = {a.h1, a.h2, a.h3};
      if (h[pair.kind] != pair.a) continue;
      h[pair.kind] = pair.b;
      const Syllable b = Compose(Number(h[0], h[1], h[2]));
      const Pixels ga = Glyph(a), gb = Glyph(b);
      int apart = 0;
      for (int i = 0; i < 256; ++i) apart += ga[i] != gb[i] ? 1 : 0;
      if (apart < 4) faults.push_back(a.text + "/" + b.text + " " + std::to_string(apart));
    }
    EXPECT_TRUE(faults.empty()) << pair.name << ": " << Summary(faults);
  }
}

}  // namespace
