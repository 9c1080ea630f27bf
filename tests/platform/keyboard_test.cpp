// The key path: key events, the keyboard controller's bytes at port 60h, a
// program's INT 9 routine chained to the BIOS routine, and what the BIOS
// keeps in its data area.
#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using pc::detail::PcKey;
using pc::testing::NowMs;
using pc::testing::ScheduleBytes;
using pc::testing::ScheduleKey;
using pc::testing::ScheduleTap;
using Bytes = std::vector<std::uint8_t>;

constexpr PcKey kA = 0x1E;
constexpr PcKey kB = 0x30;
constexpr PcKey kLeftShift = 0x2A;
constexpr PcKey kRightShift = 0x36;
constexpr PcKey kLeftCtrl = 0x1D;
constexpr PcKey kRightCtrl = 0xE01D;
constexpr PcKey kLeftAlt = 0x38;
constexpr PcKey kRightAlt = 0xE038;
constexpr PcKey kCapsLock = 0x3A;
constexpr PcKey kNumLock = 0x45;
constexpr PcKey kScrollLock = 0x46;
constexpr PcKey kUp = 0xE048;
constexpr PcKey kInsert = 0xE052;
constexpr PcKey kPad0 = 0x52;
constexpr PcKey kPad5 = 0x4C;
constexpr PcKey kPad6 = 0x4D;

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
    int bit;
  };
  for (const Case c : {Case{kCapsLock, 0x40}, Case{kNumLock, 0x20}, Case{kScrollLock, 0x10},
                       Case{kInsert, 0x80}}) {
    SetUp();
    ScheduleTap(10, c.key, 2000);  // long enough for many repeats
    pc::delay(1000);
    EXPECT_EQ(Shift() & 0xFF, c.bit) << "held, key " << c.key;
    pc::delay(1100);
    EXPECT_EQ(Shift() & 0xFF, c.bit) << "released, key " << c.key;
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
  ScheduleTap(200, 0x48);  // keypad 8, Num Lock off
  pc::delay(400);
  EXPECT_EQ(SeenBytes(), (Bytes{0xE0, 0x48, 0xE0, 0xC8, 0x48, 0xC8}));
  EXPECT_EQ(Buffered(), (std::vector<std::uint16_t>{0x48E0, 0x4800}));
}

TEST_F(KeyboardTest, PrintScreenAndPauseSendTheirSequences) {
  ScheduleTap(10, pc::detail::kPrintScreen);
  ScheduleKey(200, pc::detail::kPause, true);
  ScheduleKey(1500, pc::detail::kPause, false);  // held: no repeat, no release
  pc::delay(2000);
  EXPECT_EQ(SeenBytes(), (Bytes{0xE0, 0x2A, 0xE0, 0x37, 0xE0, 0xB7, 0xE0, 0xAA,
                                0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
  EXPECT_EQ(Shift(), 0) << "no Shift from E0 2A, no Ctrl and no Num Lock from Pause";
  EXPECT_TRUE(Buffered().empty());
}

// Print Screen's E0 2A is no left Shift, neither while the key is held nor
// for a letter typed meanwhile.
TEST_F(KeyboardTest, PrintScreenHeldIsNoShift) {
  ScheduleKey(10, pc::detail::kPrintScreen, true);
  ScheduleTap(100, kA, 10);
  ScheduleKey(200, pc::detail::kPrintScreen, false);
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
}

TEST(KeyNames, ScriptNamesMapToPhysicalKeys) {
  struct Case {
    const char* name;
    PcKey key;
  };
  for (const Case c : {Case{"ESC", 0x01}, Case{"a", 0x1E}, Case{"0", 0x0B}, Case{"F11", 0x57},
                       Case{"RCTRL", 0xE01D}, Case{"KP8", 0x48}, Case{"UP", 0xE048},
                       Case{"KPENTER", 0xE01C}, Case{"GRAVE", 0x29},
                       Case{"PRINTSCREEN", pc::detail::kPrintScreen},
                       Case{"PAUSE", pc::detail::kPause}}) {
    PcKey key = 0;
    EXPECT_TRUE(pc::detail::KeyFromName(c.name, key)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
  PcKey key = 0;
  EXPECT_FALSE(pc::detail::KeyFromName("F13", key));
  EXPECT_FALSE(pc::detail::KeyFromName("", key));
}

}  // namespace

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
