// The PC speaker: a tone of a given frequency until switched off. The
// backend hears every change, stamped with the machine clock.
#include "platform/machine.h"

namespace pc {

void sound(unsigned hz) {
  detail::Machine& machine = detail::TheMachine();
  if (machine.speaker.hz == hz) return;
  machine.speaker.hz = hz;
  if (machine.backend != nullptr) machine.backend->Speaker(hz, machine.now_ns);
}

void nosound() { sound(0); }

}  // namespace pc
