// BIOS video service (INT 10h functions 00h and 0Fh), the mode-13h video
// memory at A000h:0000h, and what the display shows.
//
//   AH=00h  set mode AL: loads the mode's default DAC colours; clears video
//           memory unless bit 7 of AL is set (function 0Fh then reports it)
//   AH=0Fh  get mode: AL = current mode, bit 7 as the last mode set left it
//
// Modes known: 0-7 text and CGA, 0Dh-12h EGA/VGA planar, 13h 320x200x256.
// Only 13h shows a picture here; every other mode shows black.
#include "platform/machine.h"

#include <array>
#include <cstring>

namespace pc {

unsigned char vram[kFrameBytes];

}  // namespace pc

namespace pc::detail {

namespace {

using Palette = std::array<std::uint8_t, 768>;

// The 16 CGA/EGA colours that start the mode-13h table.
constexpr std::uint8_t kEgaColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};

constexpr std::uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                     0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The hue circle blue, magenta, red, yellow, green, cyan in 24 steps; each
// component is one of five levels of the block's intensity and saturation.
constexpr std::uint8_t kHueRed[24] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4,
                                      4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kHueGreen[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,
                                        4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1};
constexpr std::uint8_t kHueBlue[24] = {4, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};

// Levels of the nine blocks: high, medium and low intensity, each with high,
// medium and low saturation.
constexpr std::uint8_t kHueLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};

constexpr Palette MakeVga256() {
  Palette p{};
  int entry = 0;
  const auto put = [&p, &entry](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    p[3 * entry] = r;
    p[3 * entry + 1] = g;
    p[3 * entry + 2] = b;
    ++entry;
  };
  for (const auto& c : kEgaColours) put(c[0], c[1], c[2]);
  for (std::uint8_t grey : kGreys) put(grey, grey, grey);
  for (const auto& levels : kHueLevels) {
    for (int hue = 0; hue < 24; ++hue) {
      put(levels[kHueRed[hue]], levels[kHueGreen[hue]], levels[kHueBlue[hue]]);
    }
  }
  return p;  // entries 248-255 stay black
}

// The 64 colours of the EGA's rgbRGB signals, for the 16-colour modes.
constexpr Palette MakeEga64() {
  Palette p{};
  for (int i = 0; i < 64; ++i) {
    p[3 * i] = static_cast<std::uint8_t>(((i >> 2) & 1) * 0x2A + ((i >> 5) & 1) * 0x15);
    p[3 * i + 1] = static_cast<std::uint8_t>(((i >> 1) & 1) * 0x2A + ((i >> 4) & 1) * 0x15);
    p[3 * i + 2] = static_cast<std::uint8_t>((i & 1) * 0x2A + ((i >> 3) & 1) * 0x15);
  }
  return p;
}

// Monochrome modes: video (bit 3) and intensity (bit 4) as grey levels.
constexpr Palette MakeMono64() {
  Palette p{};
  for (int i = 0; i < 64; ++i) {
    const auto grey = static_cast<std::uint8_t>(((i >> 3) & 1) * 0x2A + ((i >> 4) & 1) * 0x15);
    p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = grey;
  }
  return p;
}

constexpr Palette kVga256 = MakeVga256();
constexpr Palette kEga64 = MakeEga64();
constexpr Palette kMono64 = MakeMono64();

// The default colours of a mode, or null for a mode the BIOS does not know.
const Palette* DefaultColours(std::uint8_t mode) {
  switch (mode) {
    case 0x13:
      return &kVga256;
    case 0x07:
    case 0x0F:
      return &kMono64;
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
    case 0x0D: case 0x0E: case 0x10: case 0x11: case 0x12:
      return &kEga64;
    default:
      return nullptr;
  }
}

}  // namespace

bool LoadDefaultColours(Dac& dac, std::uint8_t mode) {
  const Palette* colours = DefaultColours(mode & 0x7F);
  if (colours == nullptr) return false;
  dac = Dac{};
  dac.rgb = *colours;
  return true;
}

void RenderPicture(Picture& picture) {
  const Machine& machine = TheMachine();
  picture.rgb.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3, 0);
  if ((machine.mode & 0x7F) != 0x13) return;
  std::array<std::uint8_t, 768> lut;
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = Expand6To8(machine.dac.rgb[i]);
  std::uint8_t* out = picture.rgb.data();
  for (unsigned char index : vram) {
    const std::uint8_t* rgb = &lut[3 * index];
    *out++ = rgb[0];
    *out++ = rgb[1];
    *out++ = rgb[2];
  }
}

}  // namespace pc::detail

namespace pc {

std::uint8_t BiosGetMode() { return detail::TheMachine().mode; }

void BiosSetMode(std::uint8_t mode) {
  detail::Machine& machine = detail::TheMachine();
  machine.mode_history.push_back(mode);
  if (!detail::LoadDefaultColours(machine.dac, mode)) return;  // unknown modes change nothing
  machine.mode = mode;
  if ((mode & 0x80) == 0) std::memset(vram, 0, sizeof vram);
}

}  // namespace pc
