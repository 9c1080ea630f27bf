// The interrupt vector table and the processor's interrupt flag. Hardware
// interrupts are taken only at service points (machine.cpp), so disable and
// enable just move the flag.
#include "platform/machine.h"

namespace pc {

InterruptHandler getvect(int interrupt) {
  if (interrupt < 0 || interrupt > 255) return nullptr;
  return detail::TheMachine().vectors[static_cast<std::size_t>(interrupt)];
}

void setvect(int interrupt, InterruptHandler handler) {
  if (interrupt < 0 || interrupt > 255) return;
  detail::TheMachine().vectors[static_cast<std::size_t>(interrupt)] = handler;
}

void disable() { detail::TheMachine().interrupts_enabled = false; }

void enable() { detail::TheMachine().interrupts_enabled = true; }

}  // namespace pc
