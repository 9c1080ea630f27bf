// The DAC through ports 3C7h, 3C8h and 3C9h.
#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb Entry(int index) {
  const auto dac = pc::testing::Dac();
  return {dac[3 * index], dac[3 * index + 1], dac[3 * index + 2]};
}

void Write(std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) pc::outportb(0x3C9, byte);
}

class DacTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::Reset(); }
};

TEST_F(DacTest, WritesKeepSixBitsAndMoveOnAfterBlue) {
  pc::outportb(0x3C8, 10);
  Write({0xFF, 0x40, 0x3F, 1, 2, 3});
  EXPECT_EQ(Entry(10), (Rgb{63, 0, 63}));
  EXPECT_EQ(Entry(11), (Rgb{1, 2, 3}));
  EXPECT_EQ(pc::inportb(0x3C8), 12);
}

TEST_F(DacTest, ReadsReturnComponentsInOrderAndMoveOnAfterBlue) {
  pc::outportb(0x3C8, 200);
  Write({10, 20, 30, 40, 50, 60});
  pc::outportb(0x3C7, 200);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(pc::inportb(0x3C9));
  EXPECT_EQ(read, (std::vector<int>{10, 20, 30, 40, 50, 60}));
}

TEST_F(DacTest, ReadAndWriteIndexesAreSeparate) {
  pc::outportb(0x3C8, 0);
  Write({1, 2, 3});
  pc::outportb(0x3C7, 0);
  EXPECT_EQ(pc::inportb(0x3C9), 1);
  pc::outportb(0x3C8, 5);  // the read goes on at entry 0, green
  EXPECT_EQ(pc::inportb(0x3C9), 2);
  Write({7, 8});
  EXPECT_EQ(pc::inportb(0x3C9), 3);
  Write({9});  // the write goes on at entry 5, blue
  EXPECT_EQ(Entry(5), (Rgb{7, 8, 9}));
}

TEST_F(DacTest, ReadIndexLeavesAWriteInProgressAlone) {
  pc::outportb(0x3C8, 30);
  Write({40, 41, 42});
  pc::outportb(0x3C8, 20);
  Write({4, 5});
  pc::outportb(0x3C7, 30);  // the write goes on at entry 20, blue
  EXPECT_EQ(pc::inportb(0x3C9), 40);
  Write({6, 7, 8, 9});
  EXPECT_EQ(Entry(20), (Rgb{4, 5, 6}));
  EXPECT_EQ(Entry(21), (Rgb{7, 8, 9}));
  EXPECT_EQ(Entry(30), (Rgb{40, 41, 42}));
  EXPECT_EQ(pc::inportb(0x3C9), 41) << "and the read at entry 30, green";
  EXPECT_EQ(pc::inportb(0x3C8), 22);
}

TEST_F(DacTest, EntryChangesOnlyWhenItsBlueArrives) {
  pc::outportb(0x3C8, 3);
  Write({63, 63, 63});
  pc::outportb(0x3C8, 3);
  Write({1, 2});
  EXPECT_EQ(Entry(3), (Rgb{63, 63, 63}));
  pc::outportb(0x3C8, 3);  // a new index drops the unfinished entry
  Write({4, 5, 6});
  EXPECT_EQ(Entry(3), (Rgb{4, 5, 6}));
}

TEST_F(DacTest, IndexWrapsFromLastEntryToFirst) {
  pc::outportb(0x3C8, 255);
  Write({11, 12, 13, 21, 22, 23});
  EXPECT_EQ(Entry(255), (Rgb{11, 12, 13}));
  EXPECT_EQ(Entry(0), (Rgb{21, 22, 23}));
  pc::outportb(0x3C7, 255);
  for (int i = 0; i < 3; ++i) pc::inportb(0x3C9);
  EXPECT_EQ(pc::inportb(0x3C9), 21);
}

TEST_F(DacTest, StatePortTellsTheLastIndexWritten) {
  pc::outportb(0x3C7, 9);
  EXPECT_EQ(pc::inportb(0x3C7), 3);
  pc::outportb(0x3C8, 9);
  EXPECT_EQ(pc::inportb(0x3C7), 0);
}

// Ports the machine does not decode read FFh, as an empty bus does, and
// writes to them change nothing; a block on such a port is single accesses.
TEST_F(DacTest, OtherPortsReadFFAndIgnoreWrites) {
  pc::outportb(0x3C8, 40);
  pc::outportb(0x3C7, 50);
  const auto dac = pc::testing::Dac();
  for (const std::uint16_t port : std::initializer_list<std::uint16_t>{0x00, 0x21, 0x40, 0x61, 0x3C6, 0x3CA, 0x3C0, 0x3D4, 0x3DA, 0x4C9}) {
    EXPECT_EQ(pc::inportb(port), 0xFF) << std::hex << port;
    pc::outportb(port, 7);
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    pc::outportsb(port, bytes, 4);
    pc::inportsb(port, bytes, 4);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF})) << std::hex << port;
  }
  EXPECT_EQ(pc::testing::Dac(), dac);
  EXPECT_EQ(pc::inportb(0x3C8), 40) << "the write index stays";
  EXPECT_EQ(pc::inportb(0x3C7), 3) << "the state stays";
  EXPECT_EQ(pc::inportb(0x3C9), dac[3 * 50]) << "the read index stays";
}

// A block on a decoded port other than 3C9h is single accesses too: the
// last index written is the one that counts, each read reads the port.
TEST_F(DacTest, BlocksOnTheIndexPortsAreSingleAccesses) {
  const auto dac = pc::testing::Dac();
  const std::uint8_t indexes[] = {3, 7, 11};
  pc::outportsb(0x3C8, indexes, 3);
  std::uint8_t read[3] = {};
  pc::inportsb(0x3C8, read, 3);
  EXPECT_EQ(std::vector<int>(read, read + 3), (std::vector<int>{11, 11, 11}));
  pc::outportsb(0x3C7, indexes, 2);
  pc::inportsb(0x3C7, read, 1);
  EXPECT_EQ(read[0], 3) << "the DAC reads";
  pc::inportsb(0x3C9, read, 3);
  EXPECT_EQ(std::vector<int>(read, read + 3), (std::vector<int>{dac[21], dac[22], dac[23]})) << "from entry 7";
  pc::outportsb(0x3C8, indexes + 1, 1);
  EXPECT_EQ(pc::inportb(0x3C8), 7) << "a block of one";
  pc::inportsb(0x64, read, 2);
  EXPECT_EQ(std::vector<int>(read, read + 2), (std::vector<int>{0x1C, 0x1C})) << "no key bytes wait";
}

// A block of any length from any component on, wrapping past entry 255,
// does what as many single accesses do: the same DAC, the same indexes.
TEST_F(DacTest, BlockTransfersAreSingleAccessesInARow) {
  std::vector<std::uint8_t> bytes(800);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
  for (const int skip : {0, 1, 2}) {
    for (const unsigned count : {0u, 1u, 2u, 5u, 768u, 800u}) {
      SCOPED_TRACE(std::to_string(skip) + " components first, then " + std::to_string(count));
      const auto run = [&](bool block) {
        pc::testing::Reset();
        pc::outportb(0x3C8, 250);
        Write({7, 8, 9});
        for (int i = 0; i < skip; ++i) pc::outportb(0x3C9, 60);
        if (block) {
          pc::outportsb(0x3C9, bytes.data(), count);
        } else {
          for (unsigned i = 0; i < count; ++i) pc::outportb(0x3C9, bytes[i]);
        }
        Write({1});  // the next single write goes on where the block ended
        pc::outportb(0x3C7, 251);
        for (int i = 0; i < skip; ++i) pc::inportb(0x3C9);
        std::vector<std::uint8_t> read(count);
        if (block) {
          pc::inportsb(0x3C9, read.data(), count);
        } else {
          for (std::uint8_t& byte : read) byte = pc::inportb(0x3C9);
        }
        read.push_back(pc::inportb(0x3C9));
        read.push_back(pc::inportb(0x3C8));
        const std::vector<std::uint8_t> dac = pc::testing::Dac();
        read.insert(read.end(), dac.begin(), dac.end());
        return read;
      };
      EXPECT_EQ(run(true), run(false));
    }
  }
}

}  // namespace
