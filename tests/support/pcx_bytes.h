// PCX files put together byte by byte, for the loader's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "tests/support/host_files.h"

namespace test_support {

// The fields of a PCX header that a test varies; the rest stay 0.
struct HeaderFields {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int bpl = -1;  // bytes per line; -1: the width
  int nplanes = 1;
  int bpp = 8;
  int code = 1;  // 1: run-length encoded
  int maker = 0x0A;
};
// A little-endian 16-bit field at `at`.
void Put16(Bytes& bytes, std::size_t at, int value);
// The 128-byte header, version 5.
Bytes PcxHeader(const HeaderFields& fields);
// `id` (0Ch marks a palette) and 768 palette bytes: entry i is
// (i, 255 - i, 7i mod 256).
Bytes PcxTrailer(std::uint8_t id = 0x0C);
// The DAC that a trailer's palette gives: every component shifted right by 2.
Bytes TrailerDac(const Bytes& trailer);
// A w x h picture of one-byte pixels (x + 3y) mod C0h, with PcxTrailer.
Bytes PcxPicture(int w, int h);
Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace test_support
