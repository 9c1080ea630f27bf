// The mouse and the state its INT 33h driver keeps. Internal to platform/:
// the program calls the driver through platform/pc.h, backends feed it
// through platform/backend.h.
#pragma once

#include <array>

namespace pc::detail {

struct Mouse {
  static constexpr int kButtons = 3;  // left, right, middle

  // The host pointer on the 320 x 200 screen, and the driver's pointer:
  // the same place, held inside the range the program set.
  int host_x = 160, host_y = 100;
  int x = 160, y = 100;
  int min_x = 0, max_x = 319, min_y = 0, max_y = 199;
  unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle

  // Presses and releases of each button since the program last asked, and
  // where the last of each was.
  struct Transitions {
    unsigned count = 0;
    int x = 0, y = 0;
  };
  std::array<Transitions, kButtons> presses{};
  std::array<Transitions, kButtons> releases{};

  int mickeys_x = 0, mickeys_y = 0;  // motion since the program last asked
  int wheel = 0;                      // wheel steps since the program last asked
  int shown = -1;                     // the pointer shows while this is 0
};

}  // namespace pc::detail
