// The VGA's DAC and the default colours of each video mode (vga_dac.cpp,
// ports.cpp, video.cpp). Internal to platform/.
#pragma once

#include <array>
#include <cstdint>

namespace pc::detail {

// VGA DAC: 256 entries of 6-bit R, G, B behind ports 3C7h, 3C8h and 3C9h.
struct Dac {
  std::array<std::uint8_t, 768> rgb{};
  std::uint8_t read_index = 0;
  std::uint8_t read_component = 0;   // 0 red, 1 green, 2 blue
  std::uint8_t write_index = 0;
  std::uint8_t write_component = 0;
  std::array<std::uint8_t, 3> write_latch{};  // an entry changes when its blue arrives
  std::uint8_t state = 0;            // what 3C7h reads: 0 after a write index, 3 after a read index

  void SetReadIndex(std::uint8_t index);
  void SetWriteIndex(std::uint8_t index);
  std::uint8_t ReadData();
  void WriteData(std::uint8_t value);
  // count data reads or writes in a row (REP INSB / REP OUTSB on 3C9h).
  void ReadBlock(std::uint8_t* bytes, unsigned count);
  void WriteBlock(const std::uint8_t* bytes, unsigned count);
};

// The default DAC colours that a mode set loads; false for an unknown mode.
bool LoadDefaultColours(Dac& dac, std::uint8_t mode);

}  // namespace pc::detail
