/*
 * Sorts each tick into early, slightly late or hopelessly late, keeping no state itself.
 */
#include "platform/sdl_clock.h"

namespace pc::detail {

ClockStep FollowMachineClock(std::int64_t host_ns, std::int64_t machine_ns, std::int64_t base_ns) {
  const std::int64_t due_ns = base_ns + machine_ns;
  if (host_ns < due_ns) return {base_ns, due_ns};
  // With base 0, machine 100 ms and host 180 ms, the base becomes 80 ms.
  if (host_ns - due_ns > kMaxLagNs) return {host_ns - machine_ns, 0};
  return {base_ns, 0};
}

}  // namespace pc::detail
