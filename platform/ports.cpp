// The I/O ports the machine decodes.
//
//   20h (W)        interrupt controller command: accepted, nothing to do
//   60h (R)        keyboard controller data: the scan-code byte of this IRQ
//   64h (R)        keyboard controller status: bit 0 set while bytes wait
//   3C7h-3C9h      VGA DAC (vga_dac.cpp); 3C9h also as a block (REP OUTSB/INSB)
// Other ports read FFh, as an empty bus does, and ignore writes.
#include "platform/machine.h"

namespace pc {

void outportb(std::uint16_t port, std::uint8_t value) {
  detail::Dac& dac = detail::TheMachine().dac;
  switch (port) {
    case 0x3C7:
      dac.SetReadIndex(value);
      break;
    case 0x3C8:
      dac.SetWriteIndex(value);
      break;
    case 0x3C9:
      dac.WriteData(value);
      break;
    default:
      break;
  }
}

std::uint8_t inportb(std::uint16_t port) {
  detail::Machine& machine = detail::TheMachine();
  switch (port) {
    case 0x60:
      return machine.keyboard.data();
    case 0x64:
      return machine.keyboard.HasByte() ? 0x1D : 0x1C;
    case 0x3C7:
      return machine.dac.state;
    case 0x3C8:
      return machine.dac.write_index;
    case 0x3C9:
      return machine.dac.ReadData();
    default:
      return 0xFF;
  }
}

void outportsb(std::uint16_t port, const std::uint8_t* bytes, unsigned count) {
  if (port == 0x3C9) {
    detail::TheMachine().dac.WriteBlock(bytes, count);
    return;
  }
  for (unsigned i = 0; i < count; ++i) outportb(port, bytes[i]);
}

void inportsb(std::uint16_t port, std::uint8_t* bytes, unsigned count) {
  if (port == 0x3C9) {
    detail::TheMachine().dac.ReadBlock(bytes, count);
    return;
  }
  for (unsigned i = 0; i < count; ++i) bytes[i] = inportb(port);
}

}  // namespace pc
