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
      {U'A', 'A'}, {U'\n', '\n'},
      {U'é', 0}, {U'漢', 0}, {U'\U0001F600', 0}, {U'\0', 0},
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
  };
  for (const auto& k : cases) EXPECT_EQ(Utf8ToJohab(k.in), k.out) << k.in;
}

}  // namespace
