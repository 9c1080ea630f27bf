// The machine: its clock, the service points that advance it, interrupt
// delivery, presentation and the program's end.
//
// Time model
//   The clock moves only at service points (delay, BusyWait, Idle), one tick
//   of 1 ms at a time. After each tick the backend sees the new time, the
//   keyboard makes its typematic repeats, the key bytes that are due reach
//   INT 9 (one byte per interrupt, never while interrupts are disabled or an
//   interrupt is being served), and a changed display is presented in the
//   next free slot of the 70 Hz frame clock.
//   BusyWait counts cost 1/3276800 s each, so a fade of 64 x 256 x 200 counts
//   lasts one second.
#include "platform/machine.h"

#include "platform/dos_path.h"
#include "platform/spin_guard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pc::detail {

namespace {

// BusyWait work is kept in units of 1/256 ns: one count (1/3276800 s) is
// 78125 of them.
constexpr std::uint64_t kUnitsPerCount = 78125;
constexpr std::uint64_t kUnitsPerMs = 256'000'000;
constexpr std::uint64_t kFramesPerSecond = 70;
constexpr std::uint64_t kNsPerSecond = 1'000'000'000;

// Set once the exit sequence has begun (std::exit or main's return).
bool exiting = false;

void NoteExit() { exiting = true; }

struct ShutdownAtExit {
  Machine& machine;
  ~ShutdownAtExit() { machine.Shutdown(); }
};

}  // namespace

bool testing_machine = false;

Machine& TheMachine() {
  // The machine itself is never destroyed, so that a destructor that runs
  // late still finds it; its backend shuts down when `shutdown` is destroyed,
  // which is after every global object whose construction built the machine.
  static Machine& machine = *new Machine;
  static ShutdownAtExit shutdown{machine};
  return machine;
}

Machine::Machine() {
  PowerOn();
  backend = ChooseBackend();
}

void Machine::Shutdown() {
  if (backend == nullptr) return;
  if (speaker.hz != 0) backend->Speaker(0, now_ns);
  backend->Shutdown();
  backend.reset();
}

void Machine::PowerOn() {
  now_ns = 0;
  busy_units = 0;
  next_frame = 0;
  last_byte_ns = kNever;
  mode = 3;
  mode_history.clear();
  dac = Dac{};
  LoadDefaultColours(dac, mode);
  presented = false;
  shown_frame.assign(kFrameBytes, 0);
  vectors.fill(nullptr);
  vectors[9] = BiosKeyboardRoutine;
  interrupts_enabled = true;
  in_interrupt = false;
  keyboard = Keyboard{};
  bios_keyboard = BiosKeyboard{};
  followed_locks.reset();
  speaker = Speaker{};
  mouse = Mouse{};
  allocations_left = -1;
  quit_requested = false;
  quit_status = 0;
  std::memset(vram, 0, sizeof vram);
  ResetBiosDataArea();
}

void Machine::Restart(std::unique_ptr<Backend> new_backend) {
  Shutdown();
  PowerOn();
  backend = std::move(new_backend);
}

void Machine::EnterServicePoint() {
  // Registered at the first service point, the handler runs before the
  // destructors of every global object built before it: from then on a
  // requested quit must not start a second exit sequence.
  static const bool registered = std::atexit(NoteExit) == 0;
  (void)registered;
  DeliverKeys();
}

void Machine::Advance(std::uint64_t ms) {
  EnterServicePoint();
  for (std::uint64_t i = 0; i < ms && !quit_requested; ++i) Tick();
}

void Machine::AddBusyWork(std::uint64_t units) {
  EnterServicePoint();
  busy_units += units;
  while (busy_units >= kUnitsPerMs && !quit_requested) {
    busy_units -= kUnitsPerMs;
    Tick();
  }
}

void Machine::Tick() {
  now_ns += kNsPerMs;
  NoteTick();
  if (backend != nullptr) backend->Tick(now_ns);
  keyboard.Repeat(now_ns);
  DeliverKeys();
  PresentIfDue();
}

void Machine::FollowLocksIfDue() {
  if (!followed_locks || followed_locks->bytes_ahead != 0 || in_interrupt) return;
  SetLockStates(followed_locks->caps, followed_locks->num, followed_locks->scroll);
  followed_locks.reset();
}

// The keyboard sends a byte in about a millisecond: one interrupt a tick at
// most, so a key pressed and released at once is still seen held by a loop
// that polls between ticks.
void Machine::DeliverKeys() {
  FollowLocksIfDue();
  if (!interrupts_enabled || in_interrupt || !keyboard.HasByte() || last_byte_ns == now_ns) return;
  last_byte_ns = now_ns;
  keyboard.LatchNext();
  if (followed_locks && followed_locks->bytes_ahead > 0) --followed_locks->bytes_ahead;
  const InterruptHandler handler = vectors[9];
  if (handler == nullptr) return;
  // The CPU clears the interrupt flag on entry; IRET sets it again.
  in_interrupt = true;
  interrupts_enabled = false;
  handler();
  in_interrupt = false;
  interrupts_enabled = true;
  FollowLocksIfDue();
}

void Machine::PresentIfDue() {
  if (now_ns * kFramesPerSecond < next_frame * kNsPerSecond) return;
  next_frame = now_ns * kFramesPerSecond / kNsPerSecond + 1;
  const bool changed = !presented || mode != shown_mode || dac.rgb != shown_dac ||
                       std::memcmp(vram, shown_frame.data(), kFrameBytes) != 0;
  if (!changed || backend == nullptr) return;
  RenderPicture(picture);
  backend->Present(picture);
  presented = true;
  shown_mode = mode;
  shown_dac = dac.rgb;
  std::memcpy(shown_frame.data(), vram, kFrameBytes);
}

void Machine::ExitIfRequested() {
  if (!quit_requested) return;
  if (exiting) {
    // Already inside the exit sequence (a destructor reached a service
    // point): finish the machine's own business and stop here.
    Shutdown();
    std::fflush(nullptr);
    std::_Exit(quit_status);
  }
  std::exit(quit_status);
}

// ---- Services for backends -------------------------------------------------

std::uint64_t NowNs() { return TheMachine().now_ns; }

void FollowLockStates(bool caps, bool num, bool scroll) {
  Machine& machine = TheMachine();
  machine.followed_locks = Machine::FollowedLocks{caps, num, scroll, machine.keyboard.Queued()};
}

void RequestQuit(int status) {
  Machine& machine = TheMachine();
  if (machine.quit_requested) return;
  machine.quit_requested = true;
  machine.quit_status = status;
}

}  // namespace pc::detail

namespace pc {

using detail::TheMachine;

void delay(unsigned ms) {
  TheMachine().Advance(ms);
  TheMachine().ExitIfRequested();
}

void BusyWait(int counts) {
  if (counts <= 0) return;
  TheMachine().AddBusyWork(static_cast<std::uint64_t>(counts) * detail::kUnitsPerCount);
  TheMachine().ExitIfRequested();
}

void Idle() {
  TheMachine().Advance(1);
  TheMachine().ExitIfRequested();
}

void exit(int status) { std::exit(status); }

void SetTitle(const char* path) {
  detail::Machine& machine = TheMachine();
  if (machine.backend == nullptr) return;
  // The file's own name where it exists (a long name rather than its alias).
  std::string host;
  const bool found = dos::ResolveExisting(path, host);
  const std::string name = found ? host : path;
  machine.backend->Title(name.substr(name.find_last_of(found ? "/" : "\\/:") + 1));
}

}  // namespace pc
