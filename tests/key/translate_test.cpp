// Key translation through codeConvTable, and the lock functions on the BIOS
// shift-state word.
#include "key/key.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// The table is a flat list of pairs, the character at an even index and its key number right after
// it. 97 pairs fill indices 0 to 193, and the zero pair at 194 and 195 closes the list, so no real
// entry may hold a zero in either half.
TEST(CodeConvTable, NinetySevenPairsThenTheEndMark) {
  for (int i = 0; i < 194; i += 2) {
    EXPECT_NE(codeConvTable[i], 0) << "pair " << i / 2;
    EXPECT_NE(codeConvTable[i + 1], 0) << "pair " << i / 2;
  }
  EXPECT_EQ(codeConvTable[192], '\t');
  EXPECT_EQ(codeConvTable[193], 0x0F);
  EXPECT_EQ(codeConvTable[194], 0);
  EXPECT_EQ(codeConvTable[195], 0);
  // Both occurrences of every letter are lower case and on the same key.
  for (int i = 0; i < 26; ++i) {
    // The two runs of letters start at 40 and 92, 52 entries apart, which is 26 pairs. For 'c', i
    // is 2: the character stands at 44 and 96, its key number at 45 and 97.
    EXPECT_EQ(codeConvTable[40 + 2 * i], 'a' + i);
    EXPECT_EQ(codeConvTable[92 + 2 * i], 'a' + i);
    EXPECT_EQ(codeConvTable[41 + 2 * i], codeConvTable[93 + 2 * i]);
  }
}

// One call of Scan2Asc: key and cap are its arguments, while shift goes in through the global
// SHIFT. An expected 0 means that the key gives no character.
struct Translation {
  std::int8_t key;
  std::int8_t cap;
  int shift;
  int expected;
};

TEST(Scan2Asc, PlainShiftedAndCappedCharacters) {
  const Translation cases[] = {
      {0x1E, 0, 0, 'a'}, {0x1E, 0, 1, 'a'}, {0x1E, 1, 0, 'A'}, {0x1E, 1, 1, 'A'},
      {0x1E, 2, 0, 'a'},  // only exactly 1 capitalises
      {0x2C, 1, 0, 'Z'}, {0x10, 0, 1, 'q'},
      {0x02, 0, 0, '1'}, {0x02, 0, 1, '!'}, {0x02, 1, 0, '1'}, {0x0B, 0, 1, ')'},
      {0x35, 0, 0, '/'}, {0x35, 0, 1, '?'},
      {0x0C, 0, 0, '-'}, {0x0C, 0, 1, '_'}, {0x29, 0, 1, '~'}, {0x34, 0, 1, '>'},
      {0x28, 0, 0, '\''}, {0x28, 0, 1, '"'}, {0x2B, 0, 1, '|'},
      {0x39, 0, 0, ' '}, {0x39, 0, 1, 0},  // space has no shifted entry
      {0x1C, 0, 0, 0}, {0x0F, 0, 0, 0},    // carriage return and tab fall below 1Eh
      {0x01, 0, 0, 0}, {0x01, 0, 1, 0}, {0x0E, 0, 0, 0}, {0x3B, 0, 0, 0}, {0x48, 0, 0, 0},
      {0x2A, 0, 1, 0}, {0x1D, 0, 0, 0}, {0x00, 0, 0, 0}, {0x7F, 0, 1, 0},
  };
  for (const Translation& t : cases) {
    // Scan2Asc takes the Shift state from this global and not from an argument. The test can set
    // it by hand because it never installs the handler, which would overwrite it at an interrupt.
    SHIFT = t.shift;
    EXPECT_EQ(Scan2Asc(t.key, t.cap), t.expected)
        << "key " << int{t.key} << " cap " << int{t.cap} << " shift " << t.shift;
  }
  SHIFT = 0;
}

// The US keyboard, row by row, as printed on its keys: the key numbers of
// set 1 and what each key types without and with Shift.
struct Row {
  // The three members run in parallel: position i of each string belongs to keys[i].
  std::vector<std::int8_t> keys;
  std::string plain;
  std::string shifted;
};

std::vector<Row> UsLayout() {
  // The key left of 1 has number 29h, out of sequence, so it is put in front of 02h to 0Dh. That
  // makes 13 keys for 13 characters.
  std::vector<std::int8_t> digits{0x29};
  for (std::int8_t key = 0x02; key <= 0x0D; ++key) digits.push_back(key);
  std::vector<std::int8_t> top;
  for (std::int8_t key = 0x10; key <= 0x1B; ++key) top.push_back(key);
  // The backslash key, 2Bh, does not follow 1Bh in number either and is appended to match the last
  // character of the row.
  top.push_back(0x2B);
  std::vector<std::int8_t> home;
  for (std::int8_t key = 0x1E; key <= 0x28; ++key) home.push_back(key);
  std::vector<std::int8_t> bottom;
  for (std::int8_t key = 0x2C; key <= 0x35; ++key) bottom.push_back(key);
  return {
      {digits, "`1234567890-=", "~!@#$%^&*()_+"},
      {top, "qwertyuiop[]\\", "QWERTYUIOP{}|"},
      {home, "asdfghjkl;'", "ASDFGHJKL:\""},
      {bottom, "zxcvbnm,./", "ZXCVBNM<>?"},
  };
}

TEST(Scan2Asc, EveryKeyOfTheUsLayoutTypesItsCharacters) {
  for (const Row& row : UsLayout()) {
    ASSERT_EQ(row.keys.size(), row.plain.size());
    ASSERT_EQ(row.keys.size(), row.shifted.size());
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      const std::int8_t key = row.keys[i];
      // The result expected with Shift but cap 0: 'Q' becomes 'q', while '!' has no lower case and
      // stays as it is.
      const auto lower = static_cast<std::int8_t>(std::tolower(row.shifted[i]));
      SCOPED_TRACE(testing::Message() << "key " << int{key} << " '" << row.plain[i] << "'");
      SHIFT = 0;
      EXPECT_EQ(Scan2Asc(key, 0), row.plain[i]);
      EXPECT_EQ(Scan2Asc(key, 1), std::toupper(row.plain[i])) << "cap";
      SHIFT = 1;
      EXPECT_EQ(Scan2Asc(key, 1), row.shifted[i]) << "Shift, cap";
      EXPECT_EQ(Scan2Asc(key, 0), lower) << "Shift: letters keep their case from cap";
      EXPECT_EQ(Asc2Scan(row.plain[i]), key);
      // The lookup must also find shifted characters, so '!' gives 02h just as '1' does. Capitals
      // are left out because Asc2Scan returns 0 for them.
      EXPECT_EQ(Asc2Scan(lower), key);
    }
  }
  SHIFT = 0;
}

TEST(Asc2Scan, FirstPairOfTheCharacter) {
  const std::pair<int, int> cases[] = {
      {'a', 0x1E}, {'z', 0x2C}, {'m', 0x32}, {'A', 0}, {'\r', 0x1C}, {'\t', 0x0F},
      {'?', 0x35}, {'/', 0x35}, {'1', 0x02}, {')', 0x0B}, {'~', 0x29}, {'"', 0x28},
      {' ', 0x39}, {0, 0}, {0x7F, 0}, {'\n', 0},
  };
  for (const auto& [c, key] : cases) {
    EXPECT_EQ(Asc2Scan(static_cast<std::int8_t>(c)), key) << "character " << c;
  }
}

TEST(LockKeys, OnlyExactlyOneSetsAndNoOtherBitChanges) {
  pc::testing::Reset();
  struct Lock {
    std::function<void(std::int8_t)> set;
    std::uint16_t bit;
  };
  const Lock locks[] = {{CapsLock, 0x40}, {NumLock, 0x20}, {ScrollLock, 0x10}, {Insert, 0x80}};
  for (const Lock& lock : locks) {
    SCOPED_TRACE(lock.bit);
    // All zeros shows a stray bit being set, all ones a stray bit being cleared. For CapsLock and
    // FFFFh the word goes from FFBFh to FFFFh and back.
    for (const std::uint16_t others : {std::uint16_t{0x0000}, std::uint16_t{0xFFFF}}) {
      pc::bda.shift_state = others & ~lock.bit;
      lock.set(1);
      EXPECT_EQ(pc::bda.shift_state, others | lock.bit);
      // A second call with 1 must leave the bit on, so the function sets it and does not toggle
      // it.
      lock.set(1);
      EXPECT_EQ(pc::bda.shift_state, others | lock.bit);
      lock.set(2);
      EXPECT_EQ(pc::bda.shift_state, others & ~lock.bit) << "2 clears";
      // The bit is set again first, otherwise -1 would have nothing to clear.
      lock.set(1);
      lock.set(-1);
      EXPECT_EQ(pc::bda.shift_state, others & ~lock.bit) << "-1 clears";
      lock.set(0);
      EXPECT_EQ(pc::bda.shift_state, others & ~lock.bit);
    }
  }
}

TEST(LockKeys, HandlerTakesUpTheNewStateAtTheNextInterrupt) {
  pc::testing::Reset();
  SetInterrupt();
  pc::testing::ScheduleBytes(0, {0x1E, 0x9E});
  pc::delay(1);
  ASSERT_EQ(CAPS, 0);
  CapsLock(1);
  NumLock(1);
  // The lock functions write the BIOS word only; the flags keep their old values until the handler
  // runs again.
  EXPECT_EQ(CAPS, 0);
  EXPECT_EQ(NUM, 0);
  pc::testing::ScheduleBytes(pc::testing::NowMs(), {0x1E, 0x9E});
  pc::delay(1);
  EXPECT_EQ(CAPS, 0x40);
  EXPECT_EQ(NUM, 0x20);
  PopInterrupt();
}

}  // namespace
