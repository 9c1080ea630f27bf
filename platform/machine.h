// The virtual PC's devices and the machine that ties them to a backend.
// Internal to platform/: the program sees only platform/pc.h.
//
// One Machine exists, built on first use (possibly during static
// initialisation). Its backend shuts down after every global object whose
// construction used the machine has been destroyed, so the display, the
// speaker and the logs stay alive until the program's last destructor ran.
#pragma once

#include "platform/pc.h"
#include "platform/backend.h"
#include "platform/mouse.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc::detail {

inline constexpr std::uint64_t kNsPerMs = 1'000'000;

// VGA DAC: 256 entries of 6-bit R, G, B behind ports 3C7h, 3C8h and 3C9h.
struct Dac {
  std::array<std::uint8_t, 768> rgb{};
  std::uint8_t read_index = 0;
  std::uint8_t read_component = 0;   // 0 red, 1 green, 2 blue
  std::uint8_t write_index = 0;
  std::uint8_t write_component = 0;
  std::array<std::uint8_t, 3> write_latch{};  // an entry changes when its blue arrives
  std::uint8_t state = 0;            // what 3C7h reads: 0 after a write index, 3 after a read index

  void SetReadIndex(std::uint8_t index);
  void SetWriteIndex(std::uint8_t index);
  std::uint8_t ReadData();
  void WriteData(std::uint8_t value);
  // count data reads or writes in a row (REP INSB / REP OUTSB on 3C9h).
  void ReadBlock(std::uint8_t* bytes, unsigned count);
  void WriteBlock(const std::uint8_t* bytes, unsigned count);
};

// The keyboard and its controller: scan codes made from key events, the
// typematic repeat, and the byte latched at port 60h for the interrupt.
class Keyboard {
 public:
  static constexpr std::uint64_t kRepeatDelayNs = 500 * kNsPerMs;
  static constexpr std::uint64_t kRepeatPeriodNs = 1'000'000'000 / 30;

  void Post(PcKey key, bool down, std::uint64_t now_ns);
  void ReleaseAll();
  void PostBytes(const std::vector<std::uint8_t>& bytes);
  // Queues the typematic repeats that are due by now.
  void Repeat(std::uint64_t now_ns);
  bool HasByte() const { return !output_.empty(); }
  std::size_t Queued() const { return output_.size(); }
  // Moves the next byte into the data port for the interrupt that reports it.
  void LatchNext();
  std::uint8_t data() const { return data_; }

 private:
  void Make(PcKey key);
  void Break(PcKey key);
  void Put(std::uint8_t byte) { output_.push_back(byte); }

  std::deque<std::uint8_t> output_;
  std::vector<PcKey> held_;          // in the order they went down
  PcKey repeat_key_ = 0;             // 0: nothing repeats
  std::uint64_t next_repeat_ns_ = 0;
  std::uint8_t data_ = 0;
};

// The BIOS keyboard routine's own state besides the data area: the prefix
// bytes seen, which physical Ctrl and Alt keys are down, Alt-keypad entry.
struct BiosKeyboard {
  bool e0 = false;       // the previous byte was E0h
  int e1_left = 0;       // bytes of a Pause sequence still to swallow
  bool left_ctrl = false;
  bool right_ctrl = false;
  bool left_alt = false;
  bool right_alt = false;
  std::uint8_t alt_number = 0;  // keypad digits typed with Alt held
};

// The PC speaker as the backend hears it.
struct Speaker {
  unsigned hz = 0;
};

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

// Power-on state of the BIOS data area.
void ResetBiosDataArea();
// The default DAC colours that a mode set loads; false for an unknown mode.
bool LoadDefaultColours(Dac& dac, std::uint8_t mode);
// The routine on INT 9 at power-on.
void BiosKeyboardRoutine();

// The backend the machine starts with: GAWI_BACKEND, else SDL where a display
// is set and opens, else headless.
std::unique_ptr<Backend> ChooseBackend();

// A program run takes its script and tone log from the environment and stops
// 10 s after the script; in-process tests schedule their own events and get
// a 60 s hang guard.
struct HeadlessOptions {
  bool from_environment = true;  // GAWI_SCRIPT, GAWI_TONE_LOG
};
std::unique_ptr<Backend> MakeHeadlessBackend(const HeadlessOptions& options);
// The headless backend of a run that nobody asked to be headless: no window
// opened (`why`). Without a script the run ends saying so, exit status 1.
std::unique_ptr<Backend> MakeFallbackBackend(const std::string& why);
// Whether the process's command line makes ReadCommandLine end the program
// (--help, --version, a mistake): it then ends before the machine is used,
// so it needs no window.
bool CommandLineEndsTheProgram();
// Set by pc::testing before the machine exists, so that it never opens a window.
extern bool testing_machine;

}  // namespace pc::detail
