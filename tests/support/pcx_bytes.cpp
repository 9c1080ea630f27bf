/*
 * Builds PCX files in memory from a header, pixel data and a palette trailer, which Concat joins
 * in that order. The parts can be made separately, so a test can damage or leave out one of them.
 */
#include "tests/support/pcx_bytes.h"

namespace test_support {

void Put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  // A negative value is stored in two's complement: -1 becomes FFh FFh.
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

Bytes PcxHeader(const HeaderFields& fields) {
  Bytes bytes(128, 0);
  bytes[0] = static_cast<std::uint8_t>(fields.maker);
  bytes[1] = 5;
  bytes[2] = static_cast<std::uint8_t>(fields.code);
  bytes[3] = static_cast<std::uint8_t>(fields.bpp);
  Put16(bytes, 4, fields.x1);
  Put16(bytes, 6, fields.y1);
  Put16(bytes, 8, fields.x2);
  Put16(bytes, 10, fields.y2);
  bytes[65] = static_cast<std::uint8_t>(fields.nplanes);
  // With x1 = 0 and x2 = 319 the default is 320; any bpl from 0 up is written as given, even if it
  // contradicts the width.
  Put16(bytes, 66, fields.bpl >= 0 ? fields.bpl : fields.x2 - fields.x1 + 1);
  return bytes;
}

Bytes PcxTrailer(std::uint8_t id) {
  Bytes trailer{id};
  for (int i = 0; i < 256; ++i) {
    trailer.push_back(static_cast<std::uint8_t>(i));
    trailer.push_back(static_cast<std::uint8_t>(255 - i));
    // The cast wraps: entry 37 gives 259, stored as 3.
    trailer.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return trailer;
}

Bytes TrailerDac(const Bytes& trailer) {
  Bytes dac;
  // Starts at 1 to skip the id byte; 255 becomes 63, the top of the DAC's range.
  for (std::size_t k = 1; k < trailer.size(); ++k) dac.push_back(static_cast<std::uint8_t>(trailer[k] >> 2));
  return dac;
}

Bytes PcxPicture(int w, int h) {
  Bytes data;
  for (int y = 0; y < h; ++y) {
    // Staying below C0h keeps the two top bits from both being set, which would mark a run count,
    // so every pixel stands for itself in the encoded data.
    for (int x = 0; x < w; ++x) data.push_back(static_cast<std::uint8_t>((x + 3 * y) % 0xC0));
  }
  return Concat({PcxHeader({0, 0, w - 1, h - 1}), data, PcxTrailer()});
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace test_support
