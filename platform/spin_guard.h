// The guard against a loop that never reaches a service point. Interrupts
// come only at service points, and with them the keys, the clock and the
// hang guard on the clock: a loop that polls memory an interrupt routine
// would change (a key table, the BIOS data area) without calling Idle waits
// for ever. The guard ends the process once the machine's thread has spent
// the limit in processor time while the virtual clock stood still.
// Processor time, not real time: waiting (for a child process, in a
// debugger, on a busy host) never counts, spinning always does.
#pragma once

#include <cstdint>

namespace pc::detail {

// From now on the calling thread, the machine's, may run limit_ms of
// processor time between two ticks; past that "<who>: virtual time stood
// still ...: <what> (exit status <status>)" goes to the standard error and
// the process ends with `status`, without its exit sequence (the program is
// stopped wherever it spins). limit_ms 0 turns the guard off. Takes SIGVTALRM.
void ArmSpinGuard(std::uint64_t limit_ms, const char* who, const char* what, int status);
void DisarmSpinGuard();
// The virtual clock moved on.
void NoteTick();

}  // namespace pc::detail
