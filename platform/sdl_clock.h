// How a real-time host follows the machine clock: the machine never runs
// ahead of real time, and a host that has fallen far behind (a stalled
// process, a suspended laptop) carries on from its present instead of
// racing through the missed time.
//
// The machine ticks every millisecond; waking the host for each tick would
// cost more than the idle program itself. A host that has to wait therefore
// sleeps a little past the tick's time and then runs the ticks that have
// come due in one go: the machine trails real time by a few milliseconds.
#pragma once

#include <cstdint>

namespace pc::detail {

// Behind by more than this, the host stops trying to catch up.
inline constexpr std::int64_t kMaxLagNs = 20'000'000;
// How far past a tick's time a waiting host sleeps.
inline constexpr std::int64_t kWakeSlackNs = 15'000'000;

struct ClockStep {
  std::int64_t base_ns;  // host time at machine time 0, from now on
  std::int64_t wake_ns;  // host time to sleep until; 0 = go on at once
};

// The step for a machine tick that has reached machine_ns while the host
// clock reads host_ns; base_ns is the host time of machine time 0 so far.
ClockStep FollowMachineClock(std::int64_t host_ns, std::int64_t machine_ns, std::int64_t base_ns);

}  // namespace pc::detail
