// The key path: key events, the keyboard controller's bytes at port 60h, a
// program's INT 9 routine chained to the BIOS routine, and what the BIOS
// keeps in its data area.
#include "platform/pc.h"
#include "platform/headless.h"
#include "platform/pc_keys.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pc::KeyNamed;
using pc::PcKey;
using pc::testing::NowMs;
using pc::testing::ScheduleBytes;
using pc::testing::ScheduleKey;
using pc::testing::ScheduleTap;
using Bytes = std::vector<std::uint8_t>;

constexpr PcKey kA = KeyNamed("A");
constexpr PcKey kB = KeyNamed("B");
constexpr PcKey kLeftShift = KeyNamed("LSHIFT");
constexpr PcKey kRightShift = KeyNamed("RSHIFT");
constexpr PcKey kLeftCtrl = KeyNamed("LCTRL");
constexpr PcKey kRightCtrl = KeyNamed("RCTRL");
constexpr PcKey kLeftAlt = KeyNamed("LALT");
constexpr PcKey kRightAlt = KeyNamed("RALT");
constexpr PcKey kCapsLock = KeyNamed("CAPSLOCK");
constexpr PcKey kNumLock = KeyNamed("NUMLOCK");
constexpr PcKey kScrollLock = KeyNamed("SCROLLLOCK");
constexpr PcKey kUp = KeyNamed("UP");
constexpr PcKey kInsert = KeyNamed("INSERT");
constexpr PcKey kPad0 = KeyNamed("KP0");
constexpr PcKey kPad5 = KeyNamed("KP5");
constexpr PcKey kPad6 = KeyNamed("KP6");

struct Seen {
  std::uint64_t ms;
  std::uint8_t byte;
};

// A program's keyboard routine: notes each byte and passes the interrupt on
// to the routine that was installed before it.
std::vector<Seen> seen;
pc::InterruptHandler previous = nullptr;

void Recorder() {
  seen.push_back({NowMs(), pc::inportb(0x60)});
  previous();
}

Bytes SeenBytes() {
  Bytes bytes;
  for (const Seen& s : seen) bytes.push_back(s.byte);
  return bytes;
}

std::vector<std::uint64_t> TimesOf(std::uint8_t byte) {
  std::vector<std::uint64_t> times;
  for (const Seen& s : seen) {
    if (s.byte == byte) times.push_back(s.ms);
  }
  return times;
}

int Shift() { return pc::bda.shift_state; }

// The words the BIOS put into its keyboard buffer, oldest first.
std::vector<std::uint16_t> Buffered() {
  std::vector<std::uint16_t> words;
  for (unsigned at = pc::bda.buffer_head; at != pc::bda.buffer_tail; at = at + 2 == 0x3E ? 0x1E : at + 2) {
    const std::uint16_t word = pc::bda.buffer[(at - 0x1E) / 2];
    words.push_back(word);
  }
  return words;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::Reset();
    seen.clear();
    previous = pc::getvect(9);
    pc::setvect(9, Recorder);
  }
};

TEST_F(KeyboardTest, ShiftStateKeepsLeftAndRightKeysApart) {
  struct Case {
    const char* what;
    std::vector<PcKey> down;
    std::vector<PcKey> up;  // released afterwards
    int bits;
  };
  const Case cases[] = {
      {"left Shift", {kLeftShift}, {}, 0x002},
      {"right Shift", {kRightShift}, {}, 0x001},
      {"left Ctrl", {kLeftCtrl}, {}, 0x104},
      {"right Ctrl", {kRightCtrl}, {}, 0x004},
      {"left Alt", {kLeftAlt}, {}, 0x208},
      {"right Alt", {kRightAlt}, {}, 0x008},
      {"both Ctrl, left released", {kLeftCtrl, kRightCtrl}, {kLeftCtrl}, 0x004},
      {"both Ctrl, right released", {kLeftCtrl, kRightCtrl}, {kRightCtrl}, 0x104},
      {"both Alt, left released", {kLeftAlt, kRightAlt}, {kLeftAlt}, 0x008},
      {"everything released", {kLeftShift, kRightCtrl, kLeftAlt}, {kLeftShift, kRightCtrl, kLeftAlt}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    for (PcKey key : c.down) ScheduleKey(10, key, true);
    for (PcKey key : c.up) ScheduleKey(20, key, false);
    pc::delay(30);
    EXPECT_EQ(Shift(), c.bits) << c.what;
  }
}

TEST_F(KeyboardTest, LocksToggleOnTheirMakeCodeNotOnRepeats) {
  struct Case {
    PcKey key;
    int bit, held;  // the lock's bit, and the bit that tells its key is down
  };
  for (const Case c : {Case{kCapsLock, 0x40, 0x4000}, Case{kNumLock, 0x20, 0x2000},
                       Case{kScrollLock, 0x10, 0x1000}, Case{kInsert, 0x80, 0x8000}}) {
    SetUp();
    ScheduleTap(10, c.key, 2000);  // long enough for many repeats
    pc::delay(1000);
    EXPECT_EQ(Shift() & 0xFF, c.bit) << "held, key " << c.key;
    EXPECT_EQ(Shift(), c.bit | c.held) << "held, key " << c.key;
    pc::delay(1100);
    EXPECT_EQ(Shift() & 0xFF, c.bit) << "released, key " << c.key;
    EXPECT_EQ(Shift(), c.bit) << "released, key " << c.key;
    EXPECT_GT(TimesOf(c.key & 0x7F).size(), 10u) << "the key repeated";
    ScheduleTap(2200, c.key);
    pc::delay(300);
    EXPECT_EQ(Shift() & 0xFF, 0) << "pressed again, key " << c.key;
  }
}

// Each lock key has its own held state: one lock held does not stop another.
TEST_F(KeyboardTest, ALockHeldLeavesTheOthersFree) {
  struct Case {
    PcKey held, tapped;
    int bits;
  };
  for (const Case c : {Case{kCapsLock, kNumLock, 0x60}, Case{kNumLock, kScrollLock, 0x30},
                       Case{kScrollLock, kCapsLock, 0x50}, Case{kCapsLock, kInsert, 0xC0}}) {
    SetUp();
    ScheduleKey(10, c.held, true);
    ScheduleTap(100, c.tapped, 50);
    ScheduleKey(300, c.held, false);
    pc::delay(400);
    EXPECT_EQ(Shift() & 0xFF, c.bits) << "held " << c.held << ", tapped " << c.tapped;
  }
}

TEST_F(KeyboardTest, KeypadZeroTypesADigitWithNumLockAndTogglesInsertWithout) {
  pc::detail::SetLockStates(false, true, false);
  ScheduleTap(10, kPad0);
  pc::delay(200);
  EXPECT_EQ(Shift(), 0x20);
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x5230}));

  pc::detail::SetLockStates(false, false, false);
  ScheduleTap(300, kPad0);
  pc::delay(300);
  EXPECT_EQ(Shift(), 0x80);
}

TEST_F(KeyboardTest, GreyKeysSendThePrefixAndTheBiosTellsThemApart) {
  ScheduleTap(10, kUp);
  ScheduleTap(200, KeyNamed("KP8"));  // Num Lock off
  pc::delay(400);
  EXPECT_EQ(SeenBytes(), (Bytes{0xE0, 0x48, 0xE0, 0xC8, 0x48, 0xC8}));
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x48E0, 0x4800}));
}

TEST_F(KeyboardTest, PrintScreenAndPauseSendTheirSequences) {
  ScheduleTap(10, KeyNamed("PRINTSCREEN"));
  ScheduleKey(200, KeyNamed("PAUSE"), true);
  ScheduleKey(1500, KeyNamed("PAUSE"), false);  // held: no repeat, no release
  pc::delay(2000);
  EXPECT_EQ(SeenBytes(), (Bytes{0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA,
                                0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
  EXPECT_EQ(Shift(), 0) << "no Shift from E0 2A, no Ctrl and no Num Lock from Pause";
  EXPECT_TRUE(Buffered().empty());
}

// Print Screen's E0 2A is no left Shift, neither while the key is held nor
// for a letter typed meanwhile.
TEST_F(KeyboardTest, PrintScreenHeldIsNoShift) {
  ScheduleKey(10, KeyNamed("PRINTSCREEN"), true);
  ScheduleTap(100, kA, 10);
  ScheduleKey(200, KeyNamed("PRINTSCREEN"), false);
  pc::delay(50);
  EXPECT_EQ(Shift(), 0) << "held";
  pc::delay(100);
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x1E61})) << "a, not A";
  pc::delay(100);
  EXPECT_EQ(Shift(), 0) << "released";
}

TEST_F(KeyboardTest, TypematicRepeatsAfterHalfASecondThirtyTimesASecond) {
  ScheduleKey(100, kA, true);
  ScheduleKey(1090, kA, false);
  pc::delay(1500);
  const auto makes = TimesOf(0x1E);
  ASSERT_EQ(makes.size(), 16u);  // the press and 15 repeats
  EXPECT_EQ(makes[0], 100u);
  EXPECT_EQ(makes[1], 600u);
  EXPECT_EQ(makes[2], 634u);
  EXPECT_EQ(makes[3], 667u);
  EXPECT_EQ(makes[4], 700u);
  EXPECT_EQ(makes[15], 1067u);
  EXPECT_EQ(TimesOf(0x9E), (std::vector<std::uint64_t>{1090}));
}

TEST_F(KeyboardTest, OnlyTheLastKeyPressedRepeats) {
  ScheduleKey(100, kA, true);
  ScheduleKey(300, kB, true);
  ScheduleKey(1000, kB, false);
  ScheduleKey(2000, kA, false);
  pc::delay(2100);
  EXPECT_EQ(TimesOf(0x1E).size(), 1u) << "A stops repeating when B goes down, and stays quiet";
  EXPECT_EQ(TimesOf(0x30).front(), 300u);
  EXPECT_EQ(TimesOf(0x30)[1], 800u);
  EXPECT_LT(TimesOf(0x30).back(), 1000u);
}

// E0 before a Shift code is a fake shift: it neither sets nor clears one.
TEST_F(KeyboardTest, FakeShiftsChangeNoShiftState) {
  ScheduleBytes(10, {0xE0, 0x2A, 0xE0, 0x36});
  pc::delay(20);
  EXPECT_EQ(Shift(), 0) << "fake makes";
  ScheduleKey(30, kLeftShift, true);
  ScheduleKey(30, kRightShift, true);
  ScheduleBytes(40, {0xE0, 0xAA, 0xE0, 0xB6});
  pc::delay(40);
  EXPECT_EQ(Shift(), 0x03) << "fake breaks";
}

// What no keyboard can send is never sent: codes 0 and 80h up, unknown
// prefixes. A host's own repeat of a key held is no second press (the
// typematic delay runs on from the first), and a key not held has no release.
TEST_F(KeyboardTest, KeyEventsNoKeyboardSendsMakeNoBytes) {
  pc::testing::ScheduleAction(10, [] {
    for (const PcKey key : std::initializer_list<PcKey>{0x0000, 0x0080, 0x00FF, 0xE000, 0xE080, 0x1E1E, 0xE11E, 0xE21D}) {
      pc::detail::PostKey(key, true);
      pc::detail::PostKey(key, false);
    }
    pc::detail::PostKey(kB, false);
  });
  ScheduleKey(100, kA, true);
  ScheduleKey(400, kA, true);
  ScheduleKey(620, kA, false);
  ScheduleKey(700, kA, false);
  pc::delay(1000);
  EXPECT_EQ(SeenBytes(), (Bytes{0x1E, 0x1E, 0x9E}));
  EXPECT_EQ(TimesOf(0x1E), (std::vector<std::uint64_t>{100, 600}));
}

// The interrupt vectors 0-255, each its own; other numbers name none.
TEST_F(KeyboardTest, InterruptVectorsAreTwoHundredFiftySixPlaces) {
  const pc::InterruptHandler bios = previous;
  pc::setvect(0, Recorder);
  pc::setvect(255, Recorder);
  pc::setvect(-1, Recorder);
  pc::setvect(256, Recorder);
  EXPECT_EQ(pc::getvect(0), Recorder);
  EXPECT_EQ(pc::getvect(255), Recorder);
  EXPECT_EQ(pc::getvect(1), nullptr);
  EXPECT_EQ(pc::getvect(254), nullptr);
  EXPECT_EQ(pc::getvect(-1), nullptr);
  EXPECT_EQ(pc::getvect(256), nullptr);
  pc::setvect(9, bios);
  EXPECT_EQ(pc::getvect(9), bios);
  pc::setvect(8, Recorder);
  EXPECT_EQ(pc::getvect(9), bios) << "the keyboard's vector is 9 alone";
  ScheduleTap(10, kA, 10);
  pc::delay(50);
  EXPECT_TRUE(seen.empty()) << "INT 9 comes to vector 9, not 8";
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x1E61}));
}

TEST_F(KeyboardTest, ReleasingAnotherKeyLeavesTheRepeatGoing) {
  ScheduleKey(100, kA, true);
  ScheduleKey(300, kB, true);
  ScheduleKey(500, kA, false);
  ScheduleKey(1000, kB, false);
  pc::delay(1100);
  const auto makes = TimesOf(0x30);
  ASSERT_GE(makes.size(), 2u) << "B still repeats after A went up";
  EXPECT_EQ(makes[1], 800u);
  EXPECT_EQ(makes.size(), 7u) << "the press and repeats at 800, 834, 867, 900, 934, 967";
}

TEST_F(KeyboardTest, BiosBufferGetsTheCharacterOfEachKey) {
  struct Case {
    const char* what;
    bool caps, num;
    Bytes bytes;
    std::uint16_t word;
  };
  const Case cases[] = {
      {"a", false, false, {0x1E, 0x9E}, 0x1E61},
      {"Shift a", false, false, {0x2A, 0x1E, 0x9E, 0xAA}, 0x1E41},
      {"Caps a", true, false, {0x1E, 0x9E}, 0x1E41},
      {"Caps Shift a", true, false, {0x36, 0x1E, 0x9E, 0xB6}, 0x1E61},
      {"Caps 1", true, false, {0x02}, 0x0231},
      {"Shift 1", false, false, {0x2A, 0x02}, 0x0221},
      {"Ctrl a", false, false, {0x1D, 0x1E}, 0x1E01},
      {"Alt a", false, false, {0x38, 0x1E}, 0x1E00},
      {"right Alt x", false, false, {0xE0, 0x38, 0x2D}, 0x2D00},
      {"Enter", false, false, {0x1C}, 0x1C0D},
      {"Esc", false, false, {0x01}, 0x011B},
      {"F1", false, false, {0x3B}, 0x3B00},
      {"Shift F2", false, false, {0x2A, 0x3C}, 0x5500},
      {"F12", false, false, {0x58}, 0x8600},
      {"keypad 8, Num Lock", false, true, {0x48}, 0x4838},
      {"keypad 8, Num Lock and Shift", false, true, {0x2A, 0x48}, 0x4800},
      {"keypad Enter", false, false, {0xE0, 0x1C}, 0xE00D},
      {"keypad /", false, false, {0xE0, 0x35}, 0xE02F},
      {"grey Delete, Num Lock", false, true, {0xE0, 0x53}, 0x53E0},
      {"Ctrl grey Left", false, false, {0x1D, 0xE0, 0x4B}, 0x73E0},
  };
  for (const Case& c : cases) {
    SetUp();
    pc::detail::SetLockStates(c.caps, c.num, false);
    ScheduleBytes(10, c.bytes);
    pc::delay(20);
    EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{c.word})) << c.what;
  }
}

// The BIOS's word for each key alone and with Shift, Ctrl or Alt (the left
// ones), Num Lock and Caps Lock off: scan code in the high byte, character in
// the low one (E0h for the grey cursor keys), 0 for a key that types nothing.
// With Alt the keypad's digits go to Alt-number entry, so they type nothing
// yet; Shift turns the keypad's cursor keys into digits, as Num Lock does.
TEST_F(KeyboardTest, BiosBufferWordOfEveryKeyWithEachShiftKey) {
  struct Row {
    PcKey key;
    std::uint16_t plain, shift, ctrl, alt;
  };
  const Row rows[] = {
      {0x01, 0x011B, 0x011B, 0x011B, 0x0100},  // Esc
      {0x02, 0x0231, 0x0221, 0x0000, 0x7800},  // 1
      {0x03, 0x0332, 0x0340, 0x0300, 0x7900},  // 2
      {0x04, 0x0433, 0x0423, 0x0000, 0x7A00},  // 3
      {0x05, 0x0534, 0x0524, 0x0000, 0x7B00},  // 4
      {0x06, 0x0635, 0x0625, 0x0000, 0x7C00},  // 5
      {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},  // 6
      {0x08, 0x0837, 0x0826, 0x0000, 0x7E00},  // 7
      {0x09, 0x0938, 0x092A, 0x0000, 0x7F00},  // 8
      {0x0A, 0x0A39, 0x0A28, 0x0000, 0x8000},  // 9
      {0x0B, 0x0B30, 0x0B29, 0x0000, 0x8100},  // 0
      {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // -
      {0x0D, 0x0D3D, 0x0D2B, 0x0000, 0x8300},  // =
      {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
      {0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
      {0x10, 0x1071, 0x1051, 0x1011, 0x1000},  // q
      {0x11, 0x1177, 0x1157, 0x1117, 0x1100},  // w
      {0x12, 0x1265, 0x1245, 0x1205, 0x1200},  // e
      {0x13, 0x1372, 0x1352, 0x1312, 0x1300},  // r
      {0x14, 0x1474, 0x1454, 0x1414, 0x1400},  // t
      {0x15, 0x1579, 0x1559, 0x1519, 0x1500},  // y
      {0x16, 0x1675, 0x1655, 0x1615, 0x1600},  // u
      {0x17, 0x1769, 0x1749, 0x1709, 0x1700},  // i
      {0x18, 0x186F, 0x184F, 0x180F, 0x1800},  // o
      {0x19, 0x1970, 0x1950, 0x1910, 0x1900},  // p
      {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [
      {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ]
      {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
      {0x1E, 0x1E61, 0x1E41, 0x1E01, 0x1E00},  // a
      {0x1F, 0x1F73, 0x1F53, 0x1F13, 0x1F00},  // s
      {0x20, 0x2064, 0x2044, 0x2004, 0x2000},  // d
      {0x21, 0x2166, 0x2146, 0x2106, 0x2100},  // f
      {0x22, 0x2267, 0x2247, 0x2207, 0x2200},  // g
      {0x23, 0x2368, 0x2348, 0x2308, 0x2300},  // h
      {0x24, 0x246A, 0x244A, 0x240A, 0x2400},  // j
      {0x25, 0x256B, 0x254B, 0x250B, 0x2500},  // k
      {0x26, 0x266C, 0x264C, 0x260C, 0x2600},  // l
      {0x27, 0x273B, 0x273A, 0x0000, 0x2700},  // ;
      {0x28, 0x2827, 0x2822, 0x0000, 0x2800},  // '
      {0x29, 0x2960, 0x297E, 0x0000, 0x2900},  // `
      {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // backslash
      {0x2C, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // z
      {0x2D, 0x2D78, 0x2D58, 0x2D18, 0x2D00},  // x
      {0x2E, 0x2E63, 0x2E43, 0x2E03, 0x2E00},  // c
      {0x2F, 0x2F76, 0x2F56, 0x2F16, 0x2F00},  // v
      {0x30, 0x3062, 0x3042, 0x3002, 0x3000},  // b
      {0x31, 0x316E, 0x314E, 0x310E, 0x3100},  // n
      {0x32, 0x326D, 0x324D, 0x320D, 0x3200},  // m
      {0x33, 0x332C, 0x333C, 0x0000, 0x3300},  // ,
      {0x34, 0x342E, 0x343E, 0x0000, 0x3400},  // .
      {0x35, 0x352F, 0x353F, 0x0000, 0x3500},  // /
      {0x37, 0x372A, 0x372A, 0x9600, 0x3700},  // keypad *
      {0x39, 0x3920, 0x3920, 0x3920, 0x3920},  // Space
      {0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
      {0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
      {0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
      {0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
      {0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
      {0x40, 0x4000, 0x5900, 0x6300, 0x6D00},  // F6
      {0x41, 0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
      {0x42, 0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
      {0x43, 0x4300, 0x5C00, 0x6600, 0x7000},  // F9
      {0x44, 0x4400, 0x5D00, 0x6700, 0x7100},  // F10
      {0x47, 0x4700, 0x4737, 0x7700, 0x0000},  // keypad 7
      {0x48, 0x4800, 0x4838, 0x8D00, 0x0000},  // keypad 8
      {0x49, 0x4900, 0x4939, 0x8400, 0x0000},  // keypad 9
      {0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // keypad -
      {0x4B, 0x4B00, 0x4B34, 0x7300, 0x0000},  // keypad 4
      {0x4C, 0x0000, 0x4C35, 0x8F00, 0x0000},  // keypad 5
      {0x4D, 0x4D00, 0x4D36, 0x7400, 0x0000},  // keypad 6
      {0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // keypad +
      {0x4F, 0x4F00, 0x4F31, 0x7500, 0x0000},  // keypad 1
      {0x50, 0x5000, 0x5032, 0x9100, 0x0000},  // keypad 2
      {0x51, 0x5100, 0x5133, 0x7600, 0x0000},  // keypad 3
      {0x52, 0x5200, 0x5230, 0x9200, 0x0000},  // keypad 0
      {0x53, 0x5300, 0x532E, 0x9300, 0x0000},  // keypad .
      {0x56, 0x565C, 0x567C, 0x0000, 0x0000},  // 102nd key
      {0x57, 0x8500, 0x8700, 0x8900, 0x8B00},  // F11
      {0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
      {0x70, 0x0000, 0x0000, 0x0000, 0x0000},  // Kana
      {0x7D, 0x0000, 0x0000, 0x0000, 0x0000},  // Yen
      {0xE01C, 0xE00D, 0xE00D, 0xE00A, 0xA600},  // keypad Enter
      {0xE035, 0xE02F, 0xE02F, 0x9500, 0xA400},  // keypad /
      {0xE047, 0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
      {0xE048, 0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
      {0xE049, 0x49E0, 0x49E0, 0x84E0, 0x9900},  // Page Up
      {0xE04B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
      {0xE04D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
      {0xE04F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
      {0xE050, 0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
      {0xE051, 0x51E0, 0x51E0, 0x76E0, 0xA100},  // Page Down
      {0xE052, 0x52E0, 0x52E0, 0x92E0, 0xA200},  // Insert
      {0xE053, 0x53E0, 0x53E0, 0x93E0, 0xA300},  // Delete
      {0xE05B, 0x0000, 0x0000, 0x0000, 0x0000},  // left GUI
      {0xE05D, 0x0000, 0x0000, 0x0000, 0x0000},  // Menu
  };
  const struct {
    const char* name;
    Bytes bytes;
  } shifts[] = {{"alone", {}}, {"Shift", {0x2A}}, {"Ctrl", {0x1D}}, {"Alt", {0x38}}};
  // What the BIOS buffers for the key pressed with a shift key held.
  const auto buffered = [&](const Row& row, int s, bool caps) {
    SetUp();
    pc::detail::SetLockStates(caps, false, false);
    Bytes bytes = shifts[s].bytes;
    if (row.key > 0xFF) bytes.push_back(0xE0);
    bytes.push_back(static_cast<std::uint8_t>(row.key));
    ScheduleBytes(10, bytes);
    pc::delay(20);
    return Buffered();
  };
  const auto only = [](std::uint16_t word) {
    return word == 0 ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{word};
  };
  for (const Row& row : rows) {
    const std::uint16_t words[] = {row.plain, row.shift, row.ctrl, row.alt};
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(buffered(row, s, false), only(words[s])) << std::hex << "key " << row.key << ", " << shifts[s].name;
    }
  }
  // Caps Lock turns the case of the letters, and of nothing else.
  for (const Row& row : rows) {
    const int plain = row.plain & 0xFF;
    const bool letter = row.key <= 0xFF && plain >= 'a' && plain <= 'z';
    const std::uint16_t words[] = {letter ? row.shift : row.plain, letter ? row.plain : row.shift};
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(buffered(row, s, true), only(words[s]))
          << std::hex << "key " << row.key << ", Caps Lock, " << shifts[s].name;
    }
  }
}

// With Num Lock on the keypad types digits, and Shift gives its cursor keys back.
TEST_F(KeyboardTest, NumLockSwapsTheKeypadsDigitsAndCursorKeys) {
  struct Row {
    std::uint8_t code;
    std::uint16_t plain, shift;
  };
  const Row rows[] = {
      {0x47, 0x4737, 0x4700}, {0x48, 0x4838, 0x4800}, {0x49, 0x4939, 0x4900}, {0x4A, 0x4A2D, 0x4A2D},
      {0x4B, 0x4B34, 0x4B00}, {0x4C, 0x4C35, 0x0000}, {0x4D, 0x4D36, 0x4D00}, {0x4E, 0x4E2B, 0x4E2B},
      {0x4F, 0x4F31, 0x4F00}, {0x50, 0x5032, 0x5000}, {0x51, 0x5133, 0x5100}, {0x52, 0x5230, 0x5200},
      {0x53, 0x532E, 0x5300},
  };
  for (const Row& row : rows) {
    for (const bool shift : {false, true}) {
      SetUp();
      pc::detail::SetLockStates(false, true, false);
      ScheduleBytes(10, shift ? Bytes{0x36, row.code} : Bytes{row.code});
      pc::delay(20);
      const std::uint16_t word = shift ? row.shift : row.plain;
      EXPECT_EQ(Buffered(), word == 0 ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{word})
          << std::hex << "key " << int{row.code} << (shift ? ", right Shift" : "");
    }
  }
}

TEST_F(KeyboardTest, AltWithKeypadDigitsTypesThatCharacterOnRelease) {
  ScheduleKey(10, kLeftAlt, true);
  ScheduleTap(20, kPad6, 10);
  ScheduleTap(40, kPad5, 10);
  pc::delay(100);
  EXPECT_TRUE(Buffered().empty());
  ScheduleKey(110, kLeftAlt, false);
  pc::delay(20);
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x0041}));
}

// Alt-number entry: the decimal number of the keypad digits typed while Alt
// is held, taken modulo 256, typed when the last Alt comes up; nothing for 0,
// and no entry at all while Ctrl is held too.
TEST_F(KeyboardTest, AltNumbersAreTypedWhenTheLastAltComesUp) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::uint16_t> typed;
  };
  const Case cases[] = {
      {"Alt 9 7", {0x38, 0x49, 0x47, 0xB8}, {0x0061}},
      {"Alt 0 0 9", {0x38, 0x52, 0x52, 0x49, 0xB8}, {0x0009}},
      {"Alt 1 2 4", {0x38, 0x4F, 0x50, 0x4B, 0xB8}, {0x007C}},
      {"Alt 8 3", {0x38, 0x48, 0x51, 0xB8}, {0x0053}},
      {"Alt 3 0 0", {0x38, 0x51, 0x52, 0x52, 0xB8}, {0x002C}},
      {"Alt 0", {0x38, 0x52, 0xB8}, {}},
      {"right Alt 6 6", {0xE0, 0x38, 0x4D, 0x4D, 0xE0, 0xB8}, {0x0042}},
      {"both Alts, left up first", {0x38, 0xE0, 0x38, 0x4D, 0x4C, 0xB8}, {}},
      {"both Alts, both up", {0x38, 0xE0, 0x38, 0x4D, 0x4C, 0xB8, 0xE0, 0xB8}, {0x0041}},
      {"Ctrl Alt 6 5", {0x1D, 0x38, 0x4D, 0x4C, 0xB8}, {}},
      {"two in a row, then Alt alone",
       {0x38, 0x4D, 0x4C, 0xB8, 0x38, 0x4D, 0x4D, 0xB8, 0x38, 0xB8},
       {0x0041, 0x0042}},
      {"Alt 6 5, grey keys are no digits", {0x38, 0xE0, 0x4D, 0x4C, 0xB8}, {0x9D00, 0x0005}},
  };
  for (const Case& c : cases) {
    SetUp();
    ScheduleBytes(10, c.bytes);
    pc::delay(30);
    EXPECT_EQ(Buffered(), c.typed) << c.what;
  }
}

// Insert toggles on the grey key always and on keypad 0 only where it is no
// digit; Scroll Lock's code after E0h is Ctrl+Break and toggles nothing.
TEST_F(KeyboardTest, InsertAndScrollLockToggleOnlyAsTheirKeys) {
  struct Case {
    const char* what;
    bool num;
    Bytes bytes;
    int shift;
  };
  const Case cases[] = {
      {"grey Insert, Num Lock", true, {0xE0, 0x52, 0xE0, 0xD2}, 0xA0},
      {"keypad 0, Num Lock", true, {0x52, 0xD2}, 0x20},
      {"Shift keypad 0", false, {0x2A, 0x52, 0xD2, 0xAA}, 0x00},
      {"Shift keypad 0, Num Lock", true, {0x2A, 0x52, 0xD2, 0xAA}, 0xA0},
      {"Ctrl Break", false, {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}, 0x00},
  };
  for (const Case& c : cases) {
    SetUp();
    pc::detail::SetLockStates(false, c.num, false);
    ScheduleBytes(10, c.bytes);
    pc::delay(30);
    EXPECT_EQ(Shift(), c.shift) << c.what;
  }
}

TEST_F(KeyboardTest, BufferWrapsAndDropsKeysWhenFull) {
  Bytes makes;
  for (int i = 0; i < 20; ++i) makes.push_back(0x1E);
  ScheduleBytes(10, makes);
  pc::delay(40);  // one byte a millisecond
  EXPECT_EQ(Buffered().size(), 15u) << "16 words hold 15 keys";

  // The program's routine empties the buffer by writing 30h to the low bytes
  // of head and tail; the next key lands at offset 30h.
  SetUp();
  auto* head = reinterpret_cast<volatile std::uint8_t*>(&pc::bda.buffer_head);
  auto* tail = reinterpret_cast<volatile std::uint8_t*>(&pc::bda.buffer_tail);
  head[0] = 0x30;
  tail[0] = 0x30;
  ScheduleBytes(10, {0x30});
  pc::delay(20);
  EXPECT_EQ(pc::bda.buffer_tail, 0x32);
  EXPECT_EQ(pc::bda.buffer[(0x30 - 0x1E) / 2], 0x3062);

  // Pointers outside the buffer are never followed.
  pc::bda.buffer_head = 0x0000;
  pc::bda.buffer_tail = 0xFFFF;
  ScheduleBytes(40, {0x30});
  pc::delay(20);
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x3062}));
}

// Where the next key goes for each place of the pointers: after the last
// word the tail wraps to the first; head and tail outside the buffer, at its
// end or on an odd offset mean an empty buffer at its start. A program's
// routine that emptied the buffer at 30h gets 15 keys in, across the wrap.
TEST_F(KeyboardTest, BufferPointersDecideWhereTheNextKeyGoes) {
  struct Case {
    std::uint16_t head, tail;  // before the key
    unsigned at;               // where the key lands
    std::uint16_t new_head, new_tail;
  };
  const Case cases[] = {
      {0x1E, 0x1E, 0x1E, 0x1E, 0x20}, {0x30, 0x30, 0x30, 0x30, 0x32}, {0x3C, 0x3C, 0x3C, 0x3C, 0x1E},
      {0x2A, 0x22, 0x22, 0x2A, 0x24},
      {0x24, 0x22, 0x22, 0x24, 0x22}, {0x1E, 0x3C, 0x3C, 0x1E, 0x3C},  // full: the key is lost
      {0x30, 0x3E, 0x1E, 0x1E, 0x20}, {0x30, 0x31, 0x1E, 0x1E, 0x20}, {0x30, 0x1D, 0x1E, 0x1E, 0x20},
      {0x30, 0x1C, 0x1E, 0x1E, 0x20}, {0x30, 0x40, 0x1E, 0x1E, 0x20},
  };
  for (const Case& c : cases) {
    SetUp();
    pc::bda.buffer_head = c.head;
    pc::bda.buffer_tail = c.tail;
    ScheduleBytes(10, {0x30});  // b
    pc::delay(20);
    EXPECT_EQ(pc::bda.buffer_head, c.new_head) << std::hex << "head " << c.head << ", tail " << c.tail;
    EXPECT_EQ(pc::bda.buffer_tail, c.new_tail) << std::hex << "head " << c.head << ", tail " << c.tail;
    if (c.new_tail != c.tail) {
      EXPECT_EQ(pc::bda.buffer[(c.at - 0x1E) / 2], 0x3062) << std::hex << c.at;
    }
  }

  SetUp();
  pc::bda.buffer_head = 0x30;
  pc::bda.buffer_tail = 0x30;
  const Bytes letters = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                         0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};
  ScheduleBytes(10, letters);
  pc::delay(40);
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x1071, 0x1177, 0x1265, 0x1372, 0x1474, 0x1579, 0x1675,
                                                    0x1769, 0x186F, 0x1970, 0x1E61, 0x1F73, 0x2064, 0x2166,
                                                    0x2267}))
      << "qwertyuiopasdfg, and h lost";
  EXPECT_EQ(pc::bda.buffer_tail, 0x2E);
}

// The controller hands over one byte a millisecond however often the program
// reaches a service point: a grey key's two bytes are 1 ms apart.
TEST_F(KeyboardTest, OneByteAMillisecondAlsoForAFastPollingLoop) {
  ScheduleBytes(10, {0xE0, 0x48, 0xE0, 0xC8});
  for (int pass = 0; pass < 60; ++pass) {
    pc::delay(0);
    pc::Idle();
  }
  ASSERT_EQ(seen.size(), 4u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].ms, 10 + i) << "byte " << i;
}

// Port 64h bit 0: a byte waits at port 60h.
TEST_F(KeyboardTest, StatusPortTellsWhetherBytesWait) {
  EXPECT_EQ(pc::inportb(0x64) & 1, 0);
  ScheduleBytes(10, {0x1E, 0x9E});
  pc::disable();
  pc::delay(20);
  EXPECT_EQ(pc::inportb(0x64) & 1, 1) << "bytes held back while interrupts are off";
  pc::enable();
  pc::delay(5);
  EXPECT_EQ(pc::inportb(0x64) & 1, 0);
}

TEST_F(KeyboardTest, NoInterruptWhileInterruptsAreDisabled) {
  ScheduleTap(10, kA, 20);
  pc::disable();
  pc::delay(100);
  EXPECT_TRUE(seen.empty());
  pc::enable();
  EXPECT_TRUE(seen.empty()) << "enable is no service point";
  pc::Idle();
  EXPECT_EQ(SeenBytes(), (Bytes{0x1E, 0x9E})) << "one interrupt per byte, in order";
  EXPECT_EQ(seen[0].ms, 100u);
}

TEST_F(KeyboardTest, ReleasingAllKeysSendsTheirBreaks) {
  ScheduleKey(10, kLeftShift, true);
  ScheduleKey(10, kUp, true);
  pc::delay(20);
  seen.clear();
  pc::detail::ReleaseAllKeys();
  pc::delay(3);
  EXPECT_EQ(SeenBytes(), (Bytes{0xE0, 0xC8, 0xAA}));
  EXPECT_EQ(Shift(), 0);
  pc::delay(1000);
  EXPECT_EQ(seen.size(), 3u) << "no repeats after the release";
}

TEST_F(KeyboardTest, LockStatesAreSetWithoutAnInterrupt) {
  pc::detail::SetLockStates(true, false, true);
  pc::delay(10);
  EXPECT_EQ(Shift(), 0x50);
  EXPECT_TRUE(seen.empty());
}

// The shift state as a program's keyboard routine finds it, byte by byte.
std::vector<std::pair<std::uint8_t, int>> shift_at_byte;
void ShiftRecorder() {
  shift_at_byte.push_back({pc::inportb(0x60), pc::bda.shift_state & 0xFF});
  previous();
}

// A key script's "locks" line sets the one lock it names; the others stay
// as they are.
TEST_F(KeyboardTest, AScriptsLocksLineSetsOnlyTheLockItNames) {
  using pc::detail::Lock;
  struct Case {
    bool caps, num, scroll;  // before
    Lock lock;
    bool on;
    int bits;  // Caps 40h, Num 20h, Scroll 10h after
  };
  const Case cases[] = {
      {false, false, false, Lock::kCaps, true, 0x40},
      {false, true, false, Lock::kScroll, true, 0x30},
      {true, true, true, Lock::kNum, false, 0x50},
      {true, false, true, Lock::kCaps, false, 0x10},
      {false, true, false, Lock::kNum, true, 0x20},
  };
  for (const Case& c : cases) {
    SetUp();
    pc::detail::SetLockStates(c.caps, c.num, c.scroll);
    pc::detail::ScriptEvent locks;
    locks.kind = pc::detail::ScriptEvent::Kind::kLocks;
    locks.lock = c.lock;
    locks.down = c.on;
    pc::detail::Headless()->Schedule(10, pc::detail::HeadlessBackend::Event::Script(locks));
    pc::delay(100);
    EXPECT_EQ(Shift() & 0x70, c.bits) << static_cast<int>(c.lock) << (c.on ? " on" : " off");
  }
}

TEST_F(KeyboardTest, FollowedLockStatesTakeTheirPlaceAmongTheKeyBytes) {
  using Bytes = std::vector<std::pair<std::uint8_t, int>>;
  shift_at_byte.clear();
  pc::setvect(9, ShiftRecorder);
  // The desktop turned Caps Lock on with its own key, posted behind another
  // key's bytes (one a millisecond): the state is followed after that key
  // toggled it, not toggled again by it.
  pc::testing::ScheduleAction(10, [] {
    pc::detail::PostKey(kA, true);
    pc::detail::PostKey(kA, false);
    pc::detail::PostKey(kCapsLock, true);
    pc::detail::FollowLockStates(true, false, false);
  });
  pc::delay(20);
  EXPECT_EQ(Shift() & 0xFF, 0x40);
  EXPECT_EQ(shift_at_byte, (Bytes{{0x1E, 0}, {0x9E, 0}, {0x3A, 0}}));
  // Num Lock turned on in another window, then a key: the program's
  // routine finds it on at that key's first byte, and no byte of its own.
  shift_at_byte.clear();
  pc::testing::ScheduleAction(30, [] {
    pc::detail::FollowLockStates(true, true, false);
    pc::detail::PostKey(kUp, true);
  });
  pc::delay(20);
  EXPECT_EQ(shift_at_byte, (Bytes{{0xE0, 0x60}, {0x48, 0x60}}));
  // Followed once, the states are the machine's again: Caps Lock pressed
  // in the window turns Caps Lock off, and it stays off.
  ScheduleKey(50, kCapsLock, false);  // held since 10 ms
  ScheduleTap(60, kCapsLock, 20);
  pc::delay(200);
  EXPECT_EQ(Shift() & 0xFF, 0x20);
  // Scroll Lock turned on elsewhere behind a key's two bytes: on once they are in.
  shift_at_byte.clear();
  pc::testing::ScheduleAction(300, [] {
    pc::detail::PostKey(kA, true);
    pc::detail::PostKey(kA, false);
    pc::detail::FollowLockStates(false, true, true);
  });
  pc::delay(200);
  EXPECT_EQ(shift_at_byte, (Bytes{{0x1E, 0x20}, {0x9E, 0x20}}));
  EXPECT_EQ(Shift() & 0xFF, 0x30);
}

TEST(KeyNames, ScriptNamesMapToPhysicalKeys) {
  struct Case {
    const char* name;
    PcKey key;
  };
  for (const Case c : {Case{"ESC", 0x01}, Case{"a", 0x1E}, Case{"0", 0x0B}, Case{"F11", 0x57},
                       Case{"RCTRL", 0xE01D}, Case{"KP8", 0x48}, Case{"UP", 0xE048},
                       Case{"KPENTER", 0xE01C}, Case{"GRAVE", 0x29},
                       Case{"PRINTSCREEN", 0xE037}, Case{"PAUSE", 0xE11D},
                       Case{"102nd", 0x56}, Case{"RO", 0x73}, Case{"MENU", 0xE05D}}) {
    PcKey key = 0;
    EXPECT_TRUE(pc::detail::KeyFromName(c.name, key)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
  PcKey key = 0;
  EXPECT_FALSE(pc::detail::KeyFromName("F13", key));
  EXPECT_FALSE(pc::detail::KeyFromName("", key));
}

// Every script name with the set-1 make code its key sends (E0h or E1h
// first for the grey keys and Pause), and no other name.
TEST(KeyNames, EveryNameIsTheKeyOfItsSetOneCode) {
  constexpr std::string_view kCodes =
      "ESC 01 1 02 2 03 3 04 4 05 5 06 6 07 7 08 8 09 9 0A 0 0B MINUS 0C EQUALS 0D BACKSPACE 0E TAB 0F "
      "Q 10 W 11 E 12 R 13 T 14 Y 15 U 16 I 17 O 18 P 19 LBRACKET 1A RBRACKET 1B ENTER 1C LCTRL 1D "
      "A 1E S 1F D 20 F 21 G 22 H 23 J 24 K 25 L 26 SEMICOLON 27 APOSTROPHE 28 GRAVE 29 LSHIFT 2A "
      "BACKSLASH 2B Z 2C X 2D C 2E V 2F B 30 N 31 M 32 COMMA 33 PERIOD 34 SLASH 35 RSHIFT 36 KPSTAR 37 "
      "LALT 38 SPACE 39 CAPSLOCK 3A F1 3B F2 3C F3 3D F4 3E F5 3F F6 40 F7 41 F8 42 F9 43 F10 44 "
      "NUMLOCK 45 SCROLLLOCK 46 KP7 47 KP8 48 KP9 49 KPMINUS 4A KP4 4B KP5 4C KP6 4D KPPLUS 4E KP1 4F "
      "KP2 50 KP3 51 KP0 52 KPDOT 53 102ND 56 F11 57 F12 58 KANA 70 RO 73 HENKAN 79 MUHENKAN 7B YEN 7D "
      "KPCOMMA 7E KPENTER E01C RCTRL E01D KPSLASH E035 PRINTSCREEN E037 RALT E038 HOME E047 UP E048 "
      "PGUP E049 LEFT E04B RIGHT E04D END E04F DOWN E050 PGDN E051 INSERT E052 DELETE E053 LGUI E05B "
      "RGUI E05C MENU E05D PAUSE E11D";
  std::istringstream words{std::string(kCodes)};
  std::set<std::string> listed;
  for (std::string name, code; words >> name >> code;) {
    listed.insert(name);
    PcKey key = 0;
    EXPECT_TRUE(pc::detail::KeyFromName(name, key)) << name;
    EXPECT_EQ(key, std::stoul(code, nullptr, 16)) << name;
  }
  std::set<std::string> named;
  for (const pc::PcKeyEntry& entry : pc::kPcKeys) named.insert(std::string(entry.name));
  EXPECT_EQ(named, listed);
}

// The key of a US keyboard that types each character, without and with Shift.
TEST(KeyNames, EachCharacterIsTypedByItsUsKey) {
  const struct {
    const char* names;
    std::string_view plain, shifted;
  } rows[] = {
      {"GRAVE 1 2 3 4 5 6 7 8 9 0 MINUS EQUALS", "`1234567890-=", "~!@#$%^&*()_+"},
      {"Q W E R T Y U I O P LBRACKET RBRACKET BACKSLASH", "qwertyuiop[]\\", "QWERTYUIOP{}|"},
      {"A S D F G H J K L SEMICOLON APOSTROPHE", "asdfghjkl;'", "ASDFGHJKL:\""},
      {"Z X C V B N M COMMA PERIOD SLASH", "zxcvbnm,./", "ZXCVBNM<>?"},
      {"SPACE", " ", ""},
  };
  for (const auto& row : rows) {
    std::istringstream names{std::string(row.names)};
    std::size_t i = 0;
    for (std::string name; names >> name; ++i) {
      PcKey expected = 0;
      ASSERT_TRUE(pc::detail::KeyFromName(name, expected)) << name;
      for (const bool shifted : {false, true}) {
        const std::string_view chars = shifted ? row.shifted : row.plain;
        if (i >= chars.size()) continue;
        PcKey key = 0;
        bool shift = !shifted;
        ASSERT_TRUE(pc::detail::KeyForChar(chars[i], key, shift)) << chars[i];
        EXPECT_EQ(key, expected) << chars[i];
        EXPECT_EQ(shift, shifted) << chars[i];
      }
    }
    EXPECT_EQ(i, row.plain.size()) << row.names;
  }
  // Nothing but printable ASCII is typed: no control character, no byte
  // from 7Fh up.
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x20 && c < 0x7F) continue;
    PcKey key = 0;
    bool shift = false;
    EXPECT_FALSE(pc::detail::KeyForChar(static_cast<char>(c), key, shift)) << c;
  }
}

// Every name can be written in a script and names one well-formed key, and
// every printable character has one key that types it, with or without
// Shift, on a US keyboard.
TEST(KeyNames, TheTableNamesEachKeyOnceAndTypesEachCharacterOnce) {
  constexpr std::string_view kUnshifted = "abcdefghijklmnopqrstuvwxyz`1234567890-=[]\\;',./ ";
  std::map<std::string_view, PcKey> named;
  for (const pc::PcKeyEntry& entry : pc::kPcKeys) {
    const PcKey key = entry.key();
    EXPECT_FALSE(entry.name.empty());
    EXPECT_EQ(entry.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos)
        << entry.name << ": scripts' names are taken in upper case";
    EXPECT_TRUE(key == 0xE11D || ((entry.prefix == 0 || entry.prefix == 0xE0) && entry.code >= 1 &&
                                  entry.code < 0x80))
        << entry.name;
    const auto [at, fresh] = named.emplace(entry.name, key);
    EXPECT_TRUE(fresh || at->second == key) << entry.name << " names two keys";
  }
  for (char c = 0x20; c < 0x7F; ++c) {
    std::set<PcKey> typing;
    for (const pc::PcKeyEntry& entry : pc::kPcKeys) {
      if (entry.plain == c || entry.shifted == c) typing.insert(entry.key());
    }
    ASSERT_EQ(typing.size(), 1u) << "keys that type '" << c << "'";
    PcKey key = 0;
    bool shift = false;
    ASSERT_TRUE(pc::detail::KeyForChar(c, key, shift)) << c;
    EXPECT_EQ(key, *typing.begin()) << c;
    EXPECT_EQ(shift, kUnshifted.find(c) == std::string_view::npos) << c;
  }
}

}  // namespace

// A tap holds its key 120 ms unless told otherwise.
TEST_F(KeyboardTest, ATapHoldsItsKeyFor120MsUnlessTold) {
  ScheduleTap(10, kA);
  ScheduleTap(200, kB, 7);
  pc::delay(400);
  EXPECT_EQ(TimesOf(0x1E), (std::vector<std::uint64_t>{10}));
  EXPECT_EQ(TimesOf(0x9E), (std::vector<std::uint64_t>{130}));
  EXPECT_EQ(TimesOf(0x30), (std::vector<std::uint64_t>{200}));
  EXPECT_EQ(TimesOf(0xB0), (std::vector<std::uint64_t>{207}));
}

// A key pressed and released within one millisecond (a synthetic tap) still
// shows as held to a loop that polls between service points.
TEST_F(KeyboardTest, AnInstantTapIsSeenByAPollingLoop) {
  ScheduleKey(10, kLeftShift, true);
  ScheduleKey(10, kLeftShift, false);
  bool seenHeld = false;
  for (int pass = 0; pass < 30; ++pass) {
    pc::Idle();
    seenHeld = seenHeld || (Shift() & 0x02) != 0;
  }
  EXPECT_TRUE(seenHeld);
  EXPECT_EQ(Shift() & 0x02, 0);
}
