// KeyBoard on INT 9 in front of the machine's BIOS routine, fed with raw
// scan-code bytes: the key-down table, the last key, the shift-state flags,
// the emptied BIOS buffer, and installing and removing the routine.
#include "key/key.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Every test runs in a process of its own (ctest), so this one sees the
// state as the program starts: all zero, and the flags stay zero until the
// first keyboard interrupt, whatever the BIOS shift state says.
TEST(KeyState, AllZeroUntilTheFirstInterrupt) {
  volatile int* const flags[] = {&CTRL, &CTRL_L, &CTRL_R, &ALT,  &ALT_L,  &ALT_R, &SHIFT,
                                 &SHIFT_L, &SHIFT_R, &CAPS, &SCROLL, &NUM, &INS};
  EXPECT_EQ(keyValue, 0);
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(scan[k], 0) << "key " << k;
    EXPECT_EQ(asc[k], 0) << "key " << k;
  }
  for (volatile int* flag : flags) EXPECT_EQ(*flag, 0);
  EXPECT_EQ(p, &pc::bda.shift_state);

  pc::testing::Reset();
  pc::bda.shift_state = 0x0060;  // Caps Lock and Num Lock on
  SetInterrupt();
  pc::delay(10);
  for (volatile int* flag : flags) EXPECT_EQ(*flag, 0);
  pc::testing::ScheduleBytes(pc::testing::NowMs(), {0x1E, 0x9E});
  pc::delay(3);
  EXPECT_EQ(CAPS, 0x40);
  EXPECT_EQ(NUM, 0x20);
  PopInterrupt();
}

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::Reset();
    bios_ = pc::getvect(9);
    SetInterrupt();
    keyValue = 0;
  }
  void TearDown() override { PopInterrupt(); }

  // The bytes reach port 60h now, one interrupt each, a millisecond apart.
  static void Send(const std::vector<std::uint8_t>& bytes) {
    pc::testing::ScheduleBytes(pc::testing::NowMs(), bytes);
    pc::delay(static_cast<unsigned>(bytes.size()) + 1);
  }

  pc::InterruptHandler bios_ = nullptr;
};

TEST_F(HandlerTest, RepeatedMakeCodesOfAHeldKeyChangeNothing) {
  Send({0x1E});
  EXPECT_EQ(scan[0x1E], 1);
  EXPECT_EQ(asc[0x1E], 1);
  EXPECT_EQ(keyValue, 0x1E);

  keyValue = 0;
  Send({0x1E, 0x1E, 0x1E});
  EXPECT_EQ(keyValue, 0) << "a repeat must not look like a new press";
  EXPECT_EQ(scan[0x1E], 1);

  Send({0x9E});
  EXPECT_EQ(scan[0x1E], 0);
  EXPECT_EQ(asc[0x1E], 1) << "a release keeps the pressed-once mark";
  EXPECT_EQ(keyValue, 0);

  Send({0x1E});
  EXPECT_EQ(keyValue, 0x1E) << "pressed again after the release";
}

TEST_F(HandlerTest, TwoKeysHeldKeepTheLastPressedInKeyValue) {
  Send({0x1E, 0x30});
  EXPECT_EQ(scan[0x1E], 1);
  EXPECT_EQ(scan[0x30], 1);
  EXPECT_EQ(keyValue, 0x30);

  Send({0xB0});
  EXPECT_EQ(scan[0x30], 0);
  EXPECT_EQ(scan[0x1E], 1);
  EXPECT_EQ(keyValue, 0x30);
  Send({0x9E});
  EXPECT_EQ(keyValue, 0x30);
  EXPECT_EQ(asc[0x1E], 1);
  EXPECT_EQ(asc[0x30], 1);
  EXPECT_EQ(asc[0x2E], 0);
}

TEST_F(HandlerTest, PrefixClearsKey60hOnlyAndPrefixedKeysShareTheirEntry) {
  Send({0x60, 0x1E});
  ASSERT_EQ(scan[0x60], 1);
  keyValue = 0;

  Send({0xE0});
  EXPECT_EQ(scan[0x60], 0);
  EXPECT_EQ(scan[0x1E], 1);
  EXPECT_EQ(keyValue, 0);
  EXPECT_EQ(asc[0x60], 1);
  for (int k = 0; k < 128; ++k) {
    if (k != 0x1E && k != 0x60) {
      EXPECT_EQ(scan[k], 0) << "key " << k;
    }
  }

  Send({0xE0, 0x48});  // the separate Up arrow
  EXPECT_EQ(scan[0x48], 1);
  EXPECT_EQ(keyValue, 0x48);
  Send({0xE0, 0xC8});
  EXPECT_EQ(scan[0x48], 0);
  Send({0x48});  // keypad 8
  EXPECT_EQ(scan[0x48], 1);
}

struct FlagCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  int shiftL, shiftR, shift, ctrl, ctrlL, ctrlR, alt, altL, altR, caps;
};

TEST_F(HandlerTest, FlagsHoldTheMaskedBitsOfTheBiosShiftState) {
  const FlagCase cases[] = {
      // what                   bytes                     SL SR S  C  CL     CR A  AL     AR CAPS
      {"caps lock, left shift", {0x3A, 0xBA, 0x2A},       2, 0, 1, 0, 0,     0, 0, 0,     0, 0x40},
      {"right shift",           {0x36},                   0, 1, 1, 0, 0,     0, 0, 0,     0, 0},
      {"both shifts",           {0x2A, 0x36},             2, 1, 1, 0, 0,     0, 0, 0,     0, 0},
      {"right ctrl",            {0xE0, 0x1D},             0, 0, 0, 4, 0,     1, 0, 0,     0, 0},
      {"both ctrls",            {0xE0, 0x1D, 0x1D},       0, 0, 0, 4, 0x100, 0, 0, 0,     0, 0},
      {"left ctrl",             {0x1D},                   0, 0, 0, 4, 0x100, 0, 0, 0,     0, 0},
      {"right alt",             {0xE0, 0x38},             0, 0, 0, 0, 0,     0, 8, 0,     1, 0},
      {"left alt",              {0x38},                   0, 0, 0, 0, 0,     0, 8, 0x200, 0, 0},
      {"caps lock twice",       {0x3A, 0xBA, 0x3A, 0xBA}, 0, 0, 0, 0, 0,     0, 0, 0,     0, 0},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.what);
    pc::testing::Reset();
    SetInterrupt();
    Send(c.bytes);
    EXPECT_EQ(SHIFT_L, c.shiftL);
    EXPECT_EQ(SHIFT_R, c.shiftR);
    EXPECT_EQ(SHIFT, c.shift);
    EXPECT_EQ(CTRL, c.ctrl);
    EXPECT_EQ(CTRL_L, c.ctrlL);
    EXPECT_EQ(CTRL_R, c.ctrlR);
    EXPECT_EQ(ALT, c.alt);
    EXPECT_EQ(ALT_L, c.altL);
    EXPECT_EQ(ALT_R, c.altR);
    EXPECT_EQ(CAPS, c.caps);
  }
}

// Every flag is its own bit of the word, read at the next interrupt.
TEST_F(HandlerTest, EachFlagFollowsItsBitAtTheNextInterrupt) {
  struct Bit {
    std::uint16_t bit;
    volatile int* flag;
    int value;
  };
  const Bit bits[] = {
      {0x0001, &SHIFT_R, 0x01}, {0x0002, &SHIFT_L, 0x02}, {0x0004, &CTRL, 0x04},
      {0x0008, &ALT, 0x08},     {0x0010, &SCROLL, 0x10},  {0x0020, &NUM, 0x20},
      {0x0040, &CAPS, 0x40},    {0x0080, &INS, 0x80},     {0x0100, &CTRL_L, 0x100},
      {0x0200, &ALT_L, 0x200},
  };
  volatile int* const all[] = {&SHIFT_L, &SHIFT_R, &ALT, &ALT_L, &CTRL, &CTRL_L,
                               &SCROLL, &NUM, &CAPS, &INS};
  for (const Bit& b : bits) {
    SCOPED_TRACE(b.bit);
    Send({0x1E, 0x9E});
    ASSERT_EQ(*p, 0);
    pc::bda.shift_state = b.bit;
    EXPECT_NE(*b.flag, b.value) << "flags change only at an interrupt";
    Send({0x1E, 0x9E});  // a key that leaves the shift state alone
    for (volatile int* flag : all) EXPECT_EQ(*flag, flag == b.flag ? b.value : 0);
    EXPECT_EQ(SHIFT, b.bit <= 0x0002 ? 1 : 0);
    EXPECT_EQ(CTRL_R, b.bit == 0x0004 ? 1 : 0);
    EXPECT_EQ(ALT_R, b.bit == 0x0008 ? 1 : 0);
    pc::bda.shift_state = 0;
  }
}

// The buffer is emptied before the BIOS routine runs: it then holds the
// character of this key event, and only that one (none for a release).
TEST_F(HandlerTest, BiosBufferHoldsAtMostOneCharacter) {
  const std::pair<std::uint8_t, char> typing[] = {
      {0x1E, 'a'}, {0x9E, 0}, {0x30, 'b'}, {0x2E, 'c'}, {0xB0, 0}, {0x20, 'd'}, {0x12, 'e'}, {0x39, ' '},
  };
  for (const auto& [byte, typed] : typing) {
    SCOPED_TRACE(int{byte});
    Send({byte});
    EXPECT_EQ(pc::bda.buffer_head, 0x0030);
    EXPECT_EQ(pc::bda.buffer_tail - pc::bda.buffer_head, typed == 0 ? 0 : 2);
    if (typed != 0) {
      EXPECT_EQ(pc::bda.buffer[(0x0030 - 0x001E) / 2], (byte << 8) | static_cast<unsigned char>(typed));
    }
  }
}

TEST_F(HandlerTest, SetInterruptClearsTheTablesAndPopInterruptRestoresTheVector) {
  EXPECT_EQ(pc::getvect(9), &KeyBoard);
  EXPECT_EQ(old_vector, bios_);
  Send({0x3A, 0xBA, 0x1E, 0x30, 0xB0});
  ASSERT_EQ(CAPS, 0x40);

  PopInterrupt();
  EXPECT_EQ(pc::getvect(9), bios_);
  Send({0x2C, 0x2A});
  EXPECT_EQ(scan[0x2C], 0) << "nothing updates the tables once removed";
  EXPECT_EQ(keyValue, 0x30);
  EXPECT_EQ(SHIFT, 0);
  EXPECT_NE(*p & 0x0002, 0) << "the BIOS still sees the keys";

  SetInterrupt();
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(scan[k], 0) << "key " << k;
    EXPECT_EQ(asc[k], 0) << "key " << k;
  }
  EXPECT_EQ(keyValue, 0x30) << "SetInterrupt leaves the last key alone";
  EXPECT_EQ(CAPS, 0x40) << "and the flags";
  EXPECT_EQ(pc::getvect(9), &KeyBoard);
  EXPECT_EQ(old_vector, bios_);
}

// Every make code marks its own entry and every break code clears it, the
// first and the last key number too; a break of a key that is not held
// changes nothing. Installing the routine again clears every entry.
TEST_F(HandlerTest, EveryKeyNumberHasItsEntryAndSetInterruptClearsThemAll) {
  std::vector<std::uint8_t> makes, breaks;
  for (int k = 0; k < 128; ++k) {
    makes.push_back(static_cast<std::uint8_t>(k));
    breaks.push_back(static_cast<std::uint8_t>(0x80 + k));
  }
  keyValue = 0x55;
  Send(breaks);
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(scan[k], 0) << "key " << k;
    EXPECT_EQ(asc[k], 0) << "key " << k;
  }
  EXPECT_EQ(keyValue, 0x55);

  Send(makes);
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(scan[k], 1) << "key " << k;
    EXPECT_EQ(asc[k], 1) << "key " << k;
  }
  EXPECT_EQ(keyValue, 0x7F);
  Send(breaks);
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(scan[k], 0) << "key " << k;
    EXPECT_EQ(asc[k], 1) << "key " << k;
  }
  EXPECT_EQ(keyValue, 0x7F);
  Send(makes);

  PopInterrupt();
  SetInterrupt();
  for (int k = 0; k < 128; ++k) {
    EXPECT_EQ(scan[k], 0) << "key " << k;
    EXPECT_EQ(asc[k], 0) << "key " << k;
  }
}

TEST_F(HandlerTest, KeyObjectInstallsForItsLifetime) {
  PopInterrupt();
  {
    Key key;
    EXPECT_EQ(pc::getvect(9), &KeyBoard);
    Send({0x1E});
    EXPECT_EQ(scan[0x1E], 1);
  }
  EXPECT_EQ(pc::getvect(9), bios_);
}

}  // namespace
