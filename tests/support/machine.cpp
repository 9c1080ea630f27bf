/*
 * Resets the headless machine and loads DAC entries through its ports: the index goes first, then
 * red, green and blue in that order.
 */
#include "tests/support/machine.h"

#include "platform/testing.h"

namespace test_support {

FreshMachine::FreshMachine() { pc::testing::Reset(); }

void SetDac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  pc::outportb(0x3C8, index);
  pc::outportb(0x3C9, r);
  pc::outportb(0x3C9, g);
  pc::outportb(0x3C9, b);
}

}  // namespace test_support
