// ChangeFileExt, InsertAll and Cap: the names they make, in place and into a
// separate buffer, and that they never write past a 13-byte name.
#include "filebox/filebox.h"
#include "filebox/filename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kGuard = '#';
constexpr std::size_t kGuardBytes = 16;

// A name buffer of `size` bytes holding text, with a guard behind it.
class NameBuffer {
 public:
  NameBuffer(const std::string& text, std::size_t size)
      : size_(std::max(size, text.size() + 1)), bytes_(size_ + kGuardBytes, kGuard) {
    std::fill(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size_), '\0');
    std::copy(text.begin(), text.end(), bytes_.begin());
  }
  char* name() { return bytes_.data(); }
  std::string text() const { return bytes_.data(); }
  bool GuardIntact() const {
    return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(size_), bytes_.end(),
                       [](char c) { return c == kGuard; });
  }

 private:
  std::size_t size_;
  std::vector<char> bytes_;
};

struct ExtCase {
  std::string in;
  const char* ext;
  std::string out;
};

TEST(ChangeFileExt, NewExtensionInPlaceAndIntoAnotherBuffer) {
  const ExtCase cases[] = {
      {"PICTURE", "PCX", "PICTURE.PCX"},
      {"PIC.BMP", "PCX", "PIC.PCX"},
      {"pic.bmp", "PCX", "pic.PCX"},
      {"ABCDEFGH", "PCX", "ABCDEFGH.PCX"},
      {"ABCDEFGHI", "PCX", "ABCDEFGH.PCX"},
      {"ABCDEFGHIJKL", "PCX", "ABCDEFGH.PCX"},
      {"ABCDEFGHI.BMP", "PCX", "ABCDEFGH.PCX"},
      {"ABCDEFGH.BMP", "PCX", "ABCDEFGH.PCX"},
      {"A.B.C", "PCX", "A.PCX"},
      {"", "PCX", "*.PCX"},
      {".BMP", "PCX", "*.PCX"},
      {"..\\X", "PCX", "*.PCX"},
      {"SPRITE", "qib", "SPRITE.qib"},
      {"X", "", "X."},
      // The ninth byte is the second byte of a Korean character.
      {"ABCDEFG\x88\x61", "PCX", "ABCDEFG\x88.PCX"},
      // An extension is at most three bytes: the name stays within 13.
      {"ABCDEFGH", "JPEG", "ABCDEFGH.JPE"},
      {"", "LONGEXTENSION", "*.LON"},
  };
  for (const ExtCase& c : cases) {
    SCOPED_TRACE("\"" + c.in + "\" + " + c.ext);
    NameBuffer in(c.in, 13);
    NameBuffer out("", 13);
    ChangeFileExt(in.name(), out.name(), c.ext);
    EXPECT_EQ(out.text(), c.out);
    EXPECT_TRUE(out.GuardIntact());
    EXPECT_EQ(in.text(), c.in) << "the input is only read";

    NameBuffer same(c.in, 13);
    ChangeFileExt(same.name(), same.name(), c.ext);
    EXPECT_EQ(same.text(), c.out) << "in place";
    EXPECT_TRUE(same.GuardIntact());
  }
}

TEST(InsertAll, StarInFrontOfANameWithoutBase) {
  const std::pair<std::string, std::string> cases[] = {
      {".PCX", "*.PCX"},
      {".", "*."},
      {"PIC.PCX", "PIC.PCX"},
      {"", ""},
      {"*.PCX", "*.PCX"},
      // The longest name that gets a star keeps its first 11 bytes.
      {".ABCDEFGHIJ", "*.ABCDEFGHIJ"},
      {".ABCDEFGHIJK", "*.ABCDEFGHIJ"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    NameBuffer b(in, 13);
    InsertAll(b.name());
    EXPECT_EQ(b.text(), out);
    EXPECT_TRUE(b.GuardIntact());
  }
}

TEST(Cap, UpperCasesLatinLettersAndLeavesKoreanAlone) {
  const std::pair<std::string, std::string> cases[] = {
      {"pic01.pcx", "PIC01.PCX"},
      {"MiXeD_z~a", "MIXED_Z~A"},
      // Only a to z: the neighbours of a and z, and DEL (7Fh), a one-byte
      // character below the Korean lead bytes.
      {"`{@[", "`{@["}, {"\x7F" "a", "\x7F" "A"},
      {"", ""},
      // Johab 0x88 0x61 and 0x8B 0x7A: second bytes that look like a and z.
      {"\x88\x61" "a\x8B\x7A" "z", "\x88\x61" "A\x8B\x7A" "Z"},
      // Every byte from 80h starts a two-byte character, FFh too.
      {"\x80" "a" "b\xFF" "c" "d", "\x80" "a" "B\xFF" "c" "D"},
      // A lead byte at the very end.
      {"ab\x88", "AB\x88"},
  };
  for (const auto& [in, out] : cases) {
    std::string s = in;
    Cap(s.data());
    EXPECT_EQ(s, out) << in;
  }
  // The terminator after a lead byte ends the walk: what lies behind it stays.
  char name[13] = "ab\x88\0cd";
  Cap(name);
  EXPECT_EQ(std::string(name, 6), std::string("AB\x88\0cd", 6));
}

}  // namespace
