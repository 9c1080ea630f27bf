// How a real-time host follows the machine clock: the machine never runs
// ahead of real time, and a host that has fallen far behind (a stalled
// process, a suspended laptop) carries on from its present instead of
// racing through the missed time.
#pragma once

#include <cstdint>

namespace pc::detail {

// Behind by more than this, the host stops trying to catch up.
inline constexpr std::int64_t kMaxLagNs = 50'000'000;

struct ClockStep {
  std::int64_t base_ns;  // host time at machine time 0, from now on
  std::int64_t due_ns;   // host time to wait for; 0 = the tick is already due
};

// The step for a machine tick that has reached machine_ns while the host
// clock reads host_ns; base_ns is the host time of machine time 0 so far.
ClockStep FollowMachineClock(std::int64_t host_ns, std::int64_t machine_ns, std::int64_t base_ns);

}  // namespace pc::detail
