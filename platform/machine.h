// The machine that ties the virtual PC's devices to a backend. Internal to
// platform/: the program sees only platform/pc.h, backends the services of
// platform/backend.h.
//
// One Machine exists, built on first use (possibly during static
// initialisation). Its backend shuts down after every global object whose
// construction used the machine has been destroyed, so the display, the
// speaker and the logs stay alive until the program's last destructor ran.
#pragma once

#include "platform/pc.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/speaker.h"
#include "platform/vga.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pc::detail {

// Who may touch what: each device's state belongs to the files that model
// it: `mode`, `mode_history` and `dac` to video.cpp, vga_dac.cpp and
// ports.cpp; `vectors` and the interrupt flags to interrupts.cpp and
// machine.cpp; `keyboard` and `bios_keyboard` to keyboard.cpp,
// bios_keyboard.cpp and ports.cpp; `speaker` to speaker.cpp; `mouse` to
// mouse.cpp; `allocations_left` to heap.cpp. Everything else is
// machine.cpp's. Device files may read the clock (`now_ns`) and hand their
// output to `backend`. Beyond the devices, only the headless backend (raw
// scan-code bytes into `keyboard`, the backend it is) and pc::testing
// (testing.cpp: reads `dac` and `mode_history`, sets `allocations_left`)
// reach in; every other file uses the services of backend.h.
struct Machine {
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Every device in its power-on state.
  void PowerOn();
  // Silences the speaker and lets the backend go; the devices go on working
  // without one (a destructor that runs after this still finds a machine).
  void Shutdown();
  // Powers on again with a new backend.
  void Restart(std::unique_ptr<Backend> new_backend);

  // Service points. Each advances the clock in ticks of at most 1 ms.
  void Advance(std::uint64_t ms);
  void AddBusyWork(std::uint64_t units);
  // Ends the program if a quit was requested (called by the service points
  // after the machine's own work is done, so no machine code is on the stack).
  void ExitIfRequested();

  // What every service point does first: interrupts that are pending now.
  void EnterServicePoint();
  void Tick();
  void DeliverKeys();
  void FollowLocksIfDue();
  void PresentIfDue();

  // Clock.
  std::uint64_t now_ns = 0;
  std::uint64_t busy_units = 0;  // BusyWait work not yet a whole millisecond
  std::uint64_t next_frame = 0;  // number of the next 70 Hz frame slot
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  std::uint64_t last_byte_ns = kNever;  // when the keyboard last raised IRQ 1

  // Video.
  std::uint8_t mode = 3;         // as BiosGetMode reports it, bit 7 included
  std::vector<std::uint8_t> mode_history;
  Dac dac;

  // What was presented last, to present only changes.
  bool presented = false;
  std::vector<std::uint8_t> shown_frame;
  std::array<std::uint8_t, 768> shown_dac{};
  std::uint8_t shown_mode = 0;
  Picture picture;  // kept to spare an allocation per presentation

  // CPU and interrupts.
  std::array<InterruptHandler, 256> vectors{};
  bool interrupts_enabled = true;
  bool in_interrupt = false;

  Keyboard keyboard;
  BiosKeyboard bios_keyboard;
  // Lock states to take on once the key bytes queued before them are in.
  struct FollowedLocks {
    bool caps, num, scroll;
    std::size_t bytes_ahead;
  };
  std::optional<FollowedLocks> followed_locks;
  Speaker speaker;
  Mouse mouse;

  // Far heap: allocations left before they start failing, or -1.
  long allocations_left = -1;

  bool quit_requested = false;
  int quit_status = 0;

  std::unique_ptr<Backend> backend;  // null once shut down
};

Machine& TheMachine();

// The backend the machine starts with, made by the host that the executable
// links (platform/CMakeLists.txt): window_host.cpp takes GAWI_BACKEND, else
// SDL where a display is set and opens, else headless; headless_host.cpp
// always makes a headless backend.
std::unique_ptr<Backend> ChooseBackend();
// Whether the process's command line makes ReadCommandLine end the program
// (--help, --version, a mistake): it then ends before the machine is used,
// so it needs no window.
bool CommandLineEndsTheProgram();
// Set by pc::testing before the machine exists, so that it never opens a window.
extern bool testing_machine;

}  // namespace pc::detail
