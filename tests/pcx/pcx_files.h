// Helpers for the PCX tests: a scratch host directory, host file access, and
// PCX files put together byte by byte.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pcx/pcx.h"
#include "platform/testing.h"

namespace pcx_test {

using Bytes = std::vector<std::uint8_t>;

// A fresh host directory, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gawipcx.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch directory";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Host(const std::string& name) const { return (path_ / name).string(); }
  // The same file as the program names it: drive C: is the host's root.
  std::string Dos(const std::string& name) const { return "C:" + Host(name); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline Bytes ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteHostFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void Put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The fields of a PCX header that a test varies.
struct HeaderFields {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int bpl = 0;  // 0: the width
  int code = 1;
  int bpp = 8;
  int nplanes = 1;
  int maker = 0x0A;
};

inline Bytes MakeHeaderBytes(const HeaderFields& f) {
  Bytes h(128, 0);
  h[0] = static_cast<std::uint8_t>(f.maker);
  h[1] = 5;
  h[2] = static_cast<std::uint8_t>(f.code);
  h[3] = static_cast<std::uint8_t>(f.bpp);
  Put16(h, 4, f.x1);
  Put16(h, 6, f.y1);
  Put16(h, 8, f.x2);
  Put16(h, 10, f.y2);
  h[65] = static_cast<std::uint8_t>(f.nplanes);
  Put16(h, 66, f.bpl != 0 ? f.bpl : f.x2 - f.x1 + 1);
  return h;
}

// 0x0C and 768 palette bytes; entry i is (i, 255 - i, i * 7 mod 256).
inline Bytes MakeTrailer(std::uint8_t id = 0x0C) {
  Bytes t{id};
  for (int i = 0; i < 256; ++i) {
    t.push_back(static_cast<std::uint8_t>(i));
    t.push_back(static_cast<std::uint8_t>(255 - i));
    t.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return t;
}

// The DAC that MakeTrailer's palette gives: every component shifted right by 2.
inline std::vector<std::uint8_t> TrailerDac(const Bytes& trailer) {
  std::vector<std::uint8_t> dac;
  for (std::size_t k = 1; k < trailer.size(); ++k) dac.push_back(static_cast<std::uint8_t>(trailer[k] >> 2));
  return dac;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::vector<std::uint8_t> SavedPalette() {
  return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(palette),
                                   reinterpret_cast<const std::uint8_t*>(palette) + 768);
}

// Starts every test on a fresh headless machine, before the picture object
// (constructed for mode 13h) is made.
struct FreshMachine {
  FreshMachine() { pc::testing::Reset(); }
};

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

  FreshMachine machine;
  Pcx256 pcx{0x13};
  ScratchDir dir;
};

}  // namespace pcx_test
