// Johab text from UTF-8.
//
// Korean texts stand in the source as readable Korean and become Johab at
// compile time:
//
//   Han.Out(u8"저장할 화일이름을 입력하세요.. "_johab, x, y, color, 0);
//   static constexpr auto prompt = u8"도움말"_johab;   // prompt.c_str()
//
// A character that has no Johab form stops the compilation. Tools convert at
// run time with Utf8ToJohab.
//
// Johab code of a syllable: bit 15 set, initial field in bits 14-10, medial
// in bits 9-5, final in bits 4-0, first byte = high byte. Unicode orders the
// 11,172 modern syllables as 0xAC00 + (initial * 21 + medial) * 28 + final
// with initial 0-18, medial 0-20, final 0-27 (0 = none); Johab numbers the
// same jamo in the same order with gaps, and a fill value where one is absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace johab {

inline constexpr std::uint8_t kFillInitial = 1;
inline constexpr std::uint8_t kFillMedial = 2;
inline constexpr std::uint8_t kFillFinal = 1;

// Johab field value of the Unicode medial 0-20 (ㅏ ... ㅣ).
inline constexpr std::uint8_t kMedialField[21] = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                  18, 19, 20, 21, 22, 23, 26, 27, 28, 29};

constexpr std::uint16_t Code(unsigned initial, unsigned medial, unsigned final) {
  return static_cast<std::uint16_t>(0x8000 | initial << 10 | medial << 5 | final);
}
// Johab field value of the Unicode initial 0-18 and final 0-27.
constexpr unsigned InitialField(unsigned l) { return l + 2; }
constexpr unsigned FinalField(unsigned t) { return t == 0 ? kFillFinal : t <= 16 ? t + 1 : t + 2; }

// Lone compatibility consonants U+3131-U+314E (ㄱ ... ㅎ): the Unicode
// initial of those that can start a syllable; the compound ones (ㄳ ㄵ ...)
// occur only as finals and carry their Unicode final instead, marked 0x80.
inline constexpr std::uint8_t kAsFinal = 0x80;
inline constexpr std::uint8_t kLoneConsonant[30] = {
    0,  1,  kAsFinal | 3,  2,  kAsFinal | 5,  kAsFinal | 6,  3,  4,  5,   // ㄱ ㄲ ㄳ ㄴ ㄵ ㄶ ㄷ ㄸ ㄹ
    kAsFinal | 9,  kAsFinal | 10, kAsFinal | 11, kAsFinal | 12,          // ㄺ ㄻ ㄼ ㄽ
    kAsFinal | 13, kAsFinal | 14, kAsFinal | 15,                         // ㄾ ㄿ ㅀ
    6,  7,  8,  kAsFinal | 18, 9,  10, 11, 12, 13, 14, 15, 16, 17, 18};  // ㅁ ㅂ ㅃ ㅄ ㅅ ... ㅎ

// The Johab code of one character: the character itself for ASCII, the
// 16-bit code (>= 0x8000) for a modern syllable, a lone jamo (as a syllable
// with fill codes) or the Hangul filler; 0 when Johab has none (also for
// U+0000, which cannot stand inside a zero-terminated text).
constexpr std::uint16_t FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint16_t>(c);
  if (c >= 0xAC00 && c <= 0xD7A3) {
    const unsigned s = static_cast<unsigned>(c - 0xAC00);
    return Code(InitialField(s / (21 * 28)), kMedialField[s / 28 % 21], FinalField(s % 28));
  }
  if (c >= 0x3131 && c <= 0x314E) {
    const unsigned k = kLoneConsonant[c - 0x3131];
    return (k & kAsFinal) != 0 ? Code(kFillInitial, kFillMedial, FinalField(k & ~kAsFinal))
                           : Code(InitialField(k), kFillMedial, kFillFinal);
  }
  if (c >= 0x314F && c <= 0x3163) return Code(kFillInitial, kMedialField[c - 0x314F], kFillFinal);
  if (c == 0x3164) return Code(kFillInitial, kFillMedial, kFillFinal);
  return 0;
}

// One UTF-8 sequence at the start of text: its code point and byte count,
// or a count of 0 when the bytes are not a well-formed sequence.
struct Utf8Char {
  char32_t code;
  std::size_t size;
};

template <typename Char>
constexpr Utf8Char DecodeUtf8(std::basic_string_view<Char> text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  std::size_t size = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                                     : lead >= 0xE0 && lead <= 0xEF ? 3
                                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (size == 0 || size > text.size()) return {0, 0};
  char32_t code = size == 1 ? lead : lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF.
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[size] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {0, 0};
  return {code, size};
}

// Emits the one or two Johab bytes of a non-zero code from FromUnicode.
template <typename Put>
constexpr void PutBytes(std::uint16_t code, Put put) {
  if (code >= 0x80) put(static_cast<char>(code >> 8));
  put(static_cast<char>(code & 0xFF));
}

// A converted literal: the Johab bytes, zero-terminated. Johab never needs
// more bytes than UTF-8 (one for ASCII, two for a three-byte character), so
// the literal's own size is room enough; the rest stays zero.
template <std::size_t N>
struct Text {
  char text[N] = {};
  constexpr const char* c_str() const { return text; }
  constexpr operator const char*() const { return text; }
};

template <std::size_t N>
struct Utf8Literal {
  char8_t text[N];
  constexpr Utf8Literal(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <Utf8Literal S>
consteval auto Convert() {
  Text<sizeof S.text> out;
  std::u8string_view rest(S.text, sizeof S.text - 1);
  std::size_t n = 0;
  while (!rest.empty()) {
    const Utf8Char c = DecodeUtf8(rest);
    const std::uint16_t code = c.size == 0 ? 0 : FromUnicode(c.code);
    if (code == 0) throw "_johab: a character that is neither ASCII nor Korean";
    PutBytes(code, [&](char b) { out.text[n++] = b; });
    rest.remove_prefix(c.size);
  }
  return out;
}

}  // namespace johab

// u8"한글"_johab: the Johab form of a UTF-8 literal, made at compile time.
template <johab::Utf8Literal S>
consteval auto operator""_johab() {
  return johab::Convert<S>();
}

// Run-time conversion for tools: every character without a Johab form, and
// every byte that does not belong to a well-formed UTF-8 sequence, becomes '?'.
std::string Utf8ToJohab(std::string_view text);
