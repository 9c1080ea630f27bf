// In-process control of the headless machine, for tests. Everything runs on
// the machine's virtual clock: nothing sleeps.
#pragma once

#include "platform/pc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace pc::testing {

// A fresh machine on the headless backend: text mode 3 with its default
// colours, video memory cleared, the BIOS routine on INT 9, interrupts
// enabled, BIOS data area at power-on (shift state 0, keyboard buffer empty
// with head and tail at 001Eh), clock at 0, no keys held or queued, tone log
// empty, no allocation failures. Scheduled work must not itself call delay,
// BusyWait or Idle. Code that runs for 60 s of virtual time after the last
// scheduled event is taken to hang: the process ends with exit status 3. So
// is code that spends 30 s of processor time while virtual time stands still
// (a loop that never reaches a service point): exit status 4, at once.
void Reset();

// How long after the last scheduled event a run counts as hanging; 0 turns
// this guard and the spin guard below off (benchmarks). Back to 60 s at the
// next Reset.
void SetHangLimit(std::uint64_t ms);
// How much processor time may pass while virtual time stands still (the spin
// guard); 0 turns it off. Back to 30 s at the next Reset.
void SetSpinLimit(std::uint64_t ms);

// Virtual time since Reset, in milliseconds (rounded down).
std::uint64_t NowMs();

// Key events at a virtual time (ms since Reset), for keys named with
// pc::KeyNamed (pc_keys.h); delivered at the first service point at or
// after that time, in the order scheduled.
void ScheduleKey(std::uint64_t at_ms, PcKey key, bool down);
// Down at at_ms, up hold_ms later.
void ScheduleTap(std::uint64_t at_ms, PcKey key, std::uint64_t hold_ms = 120);
// Raw scan-code bytes, delivered one byte per interrupt (no typematic).
void ScheduleBytes(std::uint64_t at_ms, const std::vector<std::uint8_t>& bytes);
// Runs action at the first service point at or after at_ms (a snapshot, a
// check, a file change while a dialog shows).
void ScheduleAction(std::uint64_t at_ms, std::function<void()> action);

// The speaker's history: every tone that was switched on.
using detail::Tone;
std::vector<Tone> Tones();

// The DAC as it is now: 768 components, 0..63.
std::vector<std::uint8_t> Dac();
// What the screen shows (frame through the DAC; black in text modes).
detail::Picture Screenshot();

// Mode switches since Reset, in order (the mode numbers passed to the BIOS).
std::vector<std::uint8_t> ModeHistory();

// Pictures handed to the display since Reset: at most 70 a second, and only
// after the frame, the DAC or the mode changed.
std::uint64_t Presentations();

// The name a window would carry now (pc::SetTitle); empty until one is set.
std::string Title();

// The next `after` far-heap allocations succeed, then every one fails until
// FailAllocations(-1).
void FailAllocations(int after);

}  // namespace pc::testing
