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
    Pixels glyph;
    for (int i = 0; i < 256; ++i) glyph[i] = s.initial[i] || s.medial[i] || s.final[i];
    const auto [it, added] = seen.emplace(glyph, s.text);
    if (!added) faults.push_back(s.text + " looks like " + it->second);
  }
  EXPECT_TRUE(faults.empty()) << Summary(faults);
}

}  // namespace
