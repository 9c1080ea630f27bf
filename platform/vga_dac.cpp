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
#include "platform/vga.h"

#include <algorithm>
#include <cstring>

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
  while (count >= 3) {
    const unsigned entries = std::min(count / 3, 256u - read_index);  // up to the wrap
    std::memcpy(bytes, &rgb[3 * read_index], 3 * entries);
    read_index = static_cast<std::uint8_t>(read_index + entries);
    bytes += 3 * entries;
    count -= 3 * entries;
  }
  for (; count > 0; --count) *bytes++ = ReadData();
}

void Dac::WriteBlock(const std::uint8_t* bytes, unsigned count) {
  for (; count > 0 && write_component != 0; --count) WriteData(*bytes++);
  while (count >= 3) {
    const unsigned entries = std::min(count / 3, 256u - write_index);  // up to the wrap
    std::uint8_t* const to = &rgb[3 * write_index];
    for (unsigned k = 0; k < 3 * entries; ++k) to[k] = bytes[k] & 0x3F;
    write_index = static_cast<std::uint8_t>(write_index + entries);
    bytes += 3 * entries;
    count -= 3 * entries;
  }
  for (; count > 0; --count) WriteData(*bytes++);
}

}  // namespace pc::detail
