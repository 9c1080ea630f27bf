// VGA DAC (colour table), 256 entries of 6-bit red, green and blue.
//
//   3C7h (W)  read index: the entry the next 3C9h reads start at
//   3C7h (R)  DAC state: 3 after a read index was written, 0 after a write index
//   3C8h (W)  write index: the entry the next 3C9h writes start at
//   3C8h (R)  the write index
//   3C9h (RW) one component per access, red, green, blue; after blue the
//             index moves on to the next entry (255 wraps to 0). Reads and
//             writes keep separate indexes and component counters. A written
//             entry changes when its blue arrives; only the low 6 bits of each
//             written byte are kept, so reads return 0..63.
#include "platform/machine.h"

namespace pc::detail {

void Dac::SetReadIndex(std::uint8_t index) {
  read_index = index;
  read_component = 0;
  state = 3;
}

void Dac::SetWriteIndex(std::uint8_t index) {
  write_index = index;
  write_component = 0;
  state = 0;
}

std::uint8_t Dac::ReadData() {
  const std::uint8_t value = rgb[3 * read_index + read_component];
  if (++read_component == 3) {
    read_component = 0;
    ++read_index;
  }
  return value;
}

void Dac::WriteData(std::uint8_t value) {
  write_latch[write_component] = value & 0x3F;
  if (++write_component == 3) {
    write_component = 0;
    rgb[3 * write_index] = write_latch[0];
    rgb[3 * write_index + 1] = write_latch[1];
    rgb[3 * write_index + 2] = write_latch[2];
    ++write_index;
  }
}

// Whole entries at a time in between, with what single accesses do at the
// ends: the same result as count single accesses.
void Dac::ReadBlock(std::uint8_t* bytes, unsigned count) {
  for (; count > 0 && read_component != 0; --count) *bytes++ = ReadData();
  for (; count >= 3; count -= 3, bytes += 3) {
    const std::uint8_t* entry = &rgb[3 * read_index++];
    bytes[0] = entry[0];
    bytes[1] = entry[1];
    bytes[2] = entry[2];
  }
  for (; count > 0; --count) *bytes++ = ReadData();
}

void Dac::WriteBlock(const std::uint8_t* bytes, unsigned count) {
  for (; count > 0 && write_component != 0; --count) WriteData(*bytes++);
  for (; count >= 3; count -= 3, bytes += 3) {
    std::uint8_t* entry = &rgb[3 * write_index++];
    entry[0] = bytes[0] & 0x3F;
    entry[1] = bytes[1] & 0x3F;
    entry[2] = bytes[2] & 0x3F;
  }
  for (; count > 0; --count) WriteData(*bytes++);
}

}  // namespace pc::detail
