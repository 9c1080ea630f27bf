// The seam between the virtual PC (machine.cpp and its devices) and a host
// backend (SDL window, or the headless machine for tests and scripts).
//
// The machine owns time. Every service point (delay, BusyWait, Idle) advances
// the machine clock in ticks of at most one millisecond; after each tick the
// machine calls Backend::Tick, delivers the key events that are due as
// keyboard interrupts, and calls Backend::Present when a frame is due.
#pragma once

#include "platform/pc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc_keys.h"

namespace pc::detail {

using pc::PcKey;
// The two keys whose bytes follow rules of their own.
inline constexpr PcKey kPrintScreen = KeyNamed("PRINTSCREEN");
inline constexpr PcKey kPause = KeyNamed("PAUSE");

// The machine clock counts nanoseconds and moves in ticks of 1 ms.
inline constexpr std::uint64_t kNsPerMs = 1'000'000;

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;

// What the display shows: 320 x 200 RGB triples, 8 bits each.
struct Picture {
  std::vector<std::uint8_t> rgb;  // kScreenWidth * kScreenHeight * 3
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Called once per machine tick with the machine clock (nanoseconds since the
  // machine started). A real-time backend waits here until the host clock has
  // caught up and collects host events (key presses, window close).
  virtual void Tick(std::uint64_t now_ns) = 0;
  // At most 70 times a second, only when frame, DAC or mode changed.
  virtual void Present(const Picture& picture) = 0;
  // Speaker changes, stamped with the machine clock. hz == 0 means off.
  virtual void Speaker(unsigned hz, std::uint64_t now_ns) = 0;
  // The file name of the picture on display (pc::SetTitle).
  virtual void Title(const std::string& /*name*/) {}
  // The machine is shutting down (after the last global destructor).
  virtual void Shutdown() {}
};

// ---- Services the machine offers its backends ------------------------------

// A host key went down or up. The machine makes the scan codes, the
// typematic repeat (about 500 ms, then about 30 a second, last key pressed
// only) and delivers them one byte per interrupt.
void PostKey(PcKey key, bool down);
// Break codes for every key held (window lost focus).
void ReleaseAllKeys();
// Lock states written into the shift-state word without an interrupt.
void SetLockStates(bool caps, bool num, bool scroll);
// The desktop's lock states, for the shift-state word to take on once the
// key bytes posted so far are in (a lock key among them toggles its state)
// and before those posted after.
void FollowLockStates(bool caps, bool num, bool scroll);
// A file was dropped on the window (its host path): it waits in the mailbox
// that TakeDroppedFile empties. Directories and other non-files are ignored.
void DropFile(const std::string& host);
// The host pointer moved to (x, y) on the 320 x 200 screen; a place outside
// it counts as its nearest edge.
void PostMouseMove(int x, int y);
// A mouse button (pc::kMouseLeft, ...) went down or up where the pointer is.
void PostMouseButton(int button, bool down);
// The wheel turned by steps, positive towards the user.
void PostMouseWheel(int steps);
// True while the program shows the mouse pointer.
bool MousePointerShown();
// Ends the program through its normal exit sequence, with that exit status,
// at the end of the current service point.
void RequestQuit(int status = 0);
// The display as it is now (frame through the DAC in mode 13h, black otherwise).
void RenderPicture(Picture& picture);
// 6-bit DAC component to 8 bits: (c * 255 + 31) / 63.
constexpr std::uint8_t Expand6To8(unsigned c) {
  return static_cast<std::uint8_t>((c * 255 + 31) / 63);
}
std::uint64_t NowNs();

// The key of that name in kPcKeys (pc_keys.h), in any case. Returns false
// for an unknown name.
bool KeyFromName(const std::string& name, PcKey& key);
// The key of a US PC keyboard that types c, and whether with Shift (letters:
// lower case without). False for a character it cannot type.
bool KeyForChar(char c, PcKey& key, bool& shift);

// Backends, made by the host's ChooseBackend when the machine starts. The
// machine is still being built while they are made: of the services above
// only SetLockStates may be called then.
//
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
// Null when no display can be opened (never SDL's invisible stand-ins for
// one); then *why says what went wrong.
std::unique_ptr<Backend> MakeSdlBackend(std::string* why = nullptr);

}  // namespace pc::detail
