// The far heap. Blocks come zero-filled so that runs never depend on what
// the host left in memory. Tests can make allocations fail (pc::testing).
#include "platform/machine.h"

#include <cstdlib>

namespace pc {

void* farmalloc(unsigned long bytes) {
  long& left = detail::TheMachine().allocations_left;
  if (left == 0) return nullptr;
  if (left > 0) --left;
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void farfree(void* block) { std::free(block); }

}  // namespace pc
