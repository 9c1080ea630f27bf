// The headless machine as a test starts it.
#pragma once

#include <cstdint>

namespace test_support {

// Starts a test on a fresh headless machine; as a fixture's first member it
// comes before any object that the machine's state (mode, DAC) shapes.
struct FreshMachine {
  FreshMachine();
};

// One DAC entry written through the ports, as a program sets it.
void SetDac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace test_support
