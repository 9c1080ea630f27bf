// The PCX tests' fixture: a fresh machine, a picture object and a scratch
// directory, with the shared PCX bytes and host files at hand.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pcx/pcx.h"
#include "platform/testing.h"
#include "tests/support/host_files.h"
#include "tests/support/machine.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

namespace pcx_test {

using test_support::Bytes;
using test_support::Concat;
using test_support::HeaderFields;
using test_support::PcxHeader;
using test_support::PcxTrailer;
using test_support::Put16;
using test_support::ReadHostFile;
using test_support::ScratchDir;
using test_support::TrailerDac;
using test_support::WriteHostFile;

inline std::vector<std::uint8_t> SavedPalette() {
  return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(palette),
                                   reinterpret_cast<const std::uint8_t*>(palette) + 768);
}

class PcxFixture : public ::testing::Test {
 protected:
  // A DAC of distinct colours (entry i: i/4, 63 - i/4, (i * 5) mod 64).
  void SetTestDac() {
    std::int8_t pal[768];
    for (int i = 0; i < 256; ++i) {
      pal[3 * i] = static_cast<std::int8_t>(i / 4);
      pal[3 * i + 1] = static_cast<std::int8_t>(63 - i / 4);
      pal[3 * i + 2] = static_cast<std::int8_t>(i * 5 % 64);
    }
    pcx.SetPalette(pal, 0, 256);
  }

  test_support::FreshMachine machine;  // before the picture object, made for mode 13h
  Pcx256 pcx{0x13};
  ScratchDir dir;
};

}  // namespace pcx_test
