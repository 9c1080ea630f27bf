// The far heap. Blocks come zero-filled so that runs never depend on what
// the host left in memory. Tests can make allocations fail (pc::testing).
#include "platform/machine.h"

#include <cstdlib>

namespace pc {

namespace {

// More than a real-mode PC could ever address: such a request (a negative
// size taken as unsigned, say) fails as it would under DOS.
constexpr unsigned long kAddressSpace = 1ul << 20;

}  // namespace

void* farmalloc(unsigned long bytes) {
  long& left = detail::TheMachine().allocations_left;
  if (left == 0 || bytes > kAddressSpace) return nullptr;
  if (left > 0) --left;
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void farfree(void* block) { std::free(block); }

}  // namespace pc
