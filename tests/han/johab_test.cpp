// UTF-8 to Johab: every modern syllable, the lone jamo, the compile-time
// literal and the run-time conversion for tools.
#include "han/han.h"
#include "han/johab.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Compile-time literals, checked where they are made.
constexpr auto kSyllables = u8"가장"_johab;
static_assert(kSyllables.text[0] == '\x88' && kSyllables.text[1] == '\x61');
static_assert(kSyllables.text[2] == '\xB8' && kSyllables.text[3] == '\x77');
static_assert(kSyllables.text[4] == 0);
static_assert(u8"A"_johab.text[0] == 'A' && u8"A"_johab.text[1] == 0);

// The three fields of a code and their glyph indices by the kit's own table.
struct Fields {
  int initial, medial, final;
};
Fields FieldsOf(std::uint16_t code) {
  return {code >> 10 & 0x1F, code >> 5 & 0x1F, code & 0x1F};
}

TEST(JohabTest, EveryModernSyllableMapsToItsJamoAndBack) {
  std::set<std::uint16_t> codes;
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    const std::uint16_t code = johab::FromUnicode(c);
    ASSERT_GE(code, 0x8000) << std::hex << static_cast<unsigned>(c);
    const Fields f = FieldsOf(code);
    // Glyph indices count the jamo in Unicode's order from 1; the final's
    // 0 is "none", as is Unicode's.
    const int l = hantable[0][f.initial] - 1;
    const int v = hantable[1][f.medial] - 1;
    const int t = hantable[2][f.final];
    ASSERT_GE(l, 0);
    ASSERT_GE(v, 0);
    if (t == 0) {
      ASSERT_EQ(f.final, 1) << "a syllable without a final uses the fill code";
    }
    EXPECT_EQ(0xAC00 + (l * 21 + v) * 28 + t, static_cast<int>(c)) << std::hex << code;
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 11172u);
}

TEST(JohabTest, KnownCodes) {
  const struct {
    char32_t c;
    std::uint16_t code;
  } cases[] = {
      {U'가', 0x8861}, {U'장', 0xB877}, {U'힣', 0xD3BD}, {U'각', 0x8862},
      {U'ㄱ', 0x8841},  // lone initial: fill vowel, fill final
      {U'ㅏ', 0x8461},  // lone vowel: fill initial, fill final
      {U'ㄳ', 0x8444},  // a compound consonant exists only as a final
      {U'ㅎ', 0xD041}, {U'ㅣ', 0x87A1}, {U'ㅄ', 0x8454},
      {U'\u3164', 0x8441},  // the Hangul filler: all three fields filled
      {U'A', 'A'}, {U'\n', '\n'}, {U'\x7F', 0x7F}, {U'\u0080', 0},  // the last ASCII code and the first beyond it
      {U'é', 0}, {U'漢', 0}, {U'\U0001F600', 0}, {U'\0', 0},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(johab::FromUnicode(k.c), k.code) << std::hex << static_cast<unsigned>(k.c);
  }
}

// Every lone jamo: the consonants that can begin a syllable as an initial
// with fill vowel and fill final, the compound ones as a final after two fill
// codes, the vowels between fill codes.
TEST(JohabTest, EveryLoneJamo) {
  const struct {
    char32_t c;
    std::uint16_t code;
  } cases[] = {
      {U'ㄱ', 0x8841}, {U'ㄲ', 0x8C41}, {U'ㄳ', 0x8444}, {U'ㄴ', 0x9041}, {U'ㄵ', 0x8446}, {U'ㄶ', 0x8447},
      {U'ㄷ', 0x9441}, {U'ㄸ', 0x9841}, {U'ㄹ', 0x9C41}, {U'ㄺ', 0x844A}, {U'ㄻ', 0x844B}, {U'ㄼ', 0x844C},
      {U'ㄽ', 0x844D}, {U'ㄾ', 0x844E}, {U'ㄿ', 0x844F}, {U'ㅀ', 0x8450}, {U'ㅁ', 0xA041}, {U'ㅂ', 0xA441},
      {U'ㅃ', 0xA841}, {U'ㅄ', 0x8454}, {U'ㅅ', 0xAC41}, {U'ㅆ', 0xB041}, {U'ㅇ', 0xB441}, {U'ㅈ', 0xB841},
      {U'ㅉ', 0xBC41}, {U'ㅊ', 0xC041}, {U'ㅋ', 0xC441}, {U'ㅌ', 0xC841}, {U'ㅍ', 0xCC41}, {U'ㅎ', 0xD041},
      {U'ㅏ', 0x8461}, {U'ㅐ', 0x8481}, {U'ㅑ', 0x84A1}, {U'ㅒ', 0x84C1}, {U'ㅓ', 0x84E1}, {U'ㅔ', 0x8541},
      {U'ㅕ', 0x8561}, {U'ㅖ', 0x8581}, {U'ㅗ', 0x85A1}, {U'ㅘ', 0x85C1}, {U'ㅙ', 0x85E1}, {U'ㅚ', 0x8641},
      {U'ㅛ', 0x8661}, {U'ㅜ', 0x8681}, {U'ㅝ', 0x86A1}, {U'ㅞ', 0x86C1}, {U'ㅟ', 0x86E1}, {U'ㅠ', 0x8741},
      {U'ㅡ', 0x8761}, {U'ㅢ', 0x8781}, {U'ㅣ', 0x87A1},
      // Just outside the jamo: the letters before ㄱ, and the old jamo after the filler.
      {U'\u3130', 0}, {U'\u3165', 0},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(johab::FromUnicode(k.c), k.code) << std::hex << static_cast<unsigned>(k.c);
  }
}

TEST(JohabTest, RunTimeConversionMatchesTheLiteral) {
  constexpr auto prompt = u8"저장할 화일이름을 입력하세요.. "_johab;
  EXPECT_EQ(Utf8ToJohab("저장할 화일이름을 입력하세요.. "), std::string(prompt.c_str()));
  EXPECT_EQ(Utf8ToJohab("NAME.PCX"), "NAME.PCX");
  EXPECT_EQ(Utf8ToJohab(""), "");
}

TEST(JohabTest, UnconvertibleInputBecomesQuestionMarks) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"caf\xC3\xA9", "caf?"},          // Latin: no Johab form
      {"\xF0\x9F\x98\x80!", "?!"},      // outside the BMP
      {"\xEA\xB0", "??"},               // cut-off sequence: each byte
      {"\xC0\xAF", "??"},               // overlong '/'
      {"\xED\xA0\x80", "???"},          // surrogate
      {"\x80" "A", "?A"},               // stray continuation byte
      {std::string("A\0B", 3), "A?B"},  // NUL has no place in a C string
      // The edges of each length: its smallest and largest code, the
      // overlong form just below, the surrogates and the end of Unicode.
      {"\xC1\xBF", "??"},
      {"\xC2\x80", "?"},
      {"\xDF\xBF", "?"},
      {"\xE0\x9F\xBF", "???"},
      {"\xE0\xA0\x80", "?"},
      {"\xED\x9F\xBF", "?"},
      {"\xED\xBF\xBF", "???"},
      {"\xEE\x80\x80", "?"},
      {"\xEF\xBF\xBF", "?"},
      {"\xF0\x8F\xBF\xBF", "????"},
      {"\xF0\x90\x80\x80", "?"},
      {"\xF4\x8F\xBF\xBF", "?"},
      {"\xF4\x90\x80\x80", "????"},
      {"\xF5\x80\x80\x80", "????"},
      {"\xEA\xB0" "A", "??A"},        // a sequence cut off by ASCII
      // Korean at the edges of its ranges, among the question marks.
      {"\xEA\xB0\x80\xED\x9E\xA3\xED\x9E\xA4", "\x88\x61\xD3\xBD?"},  // 가, 힣, U+D7A4
      {"\xE3\x84\xB1\xE3\x85\xA3\xE3\x85\xA4\xEA\xB0\x7F", "\x88\x41\x87\xA1\x84\x41??\x7F"},
  };
  for (const auto& k : cases) EXPECT_EQ(Utf8ToJohab(k.in), k.out) << k.in;
}

}  // namespace
