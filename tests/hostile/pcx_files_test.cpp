// PCX files that other programs wrote, or that are no PCX files at all:
// Load gives its result and message, never writes outside the frame, and a
// refused file leaves frame, DAC and palette as they were.
#include "platform/testing.h"
#include "pcx/pcx.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace hostile {

using namespace test_support;
namespace {

constexpr std::size_t kGuard = 4096;
constexpr unsigned char kKept = 0x77;
const std::string kHeaderError = "Not PCX file ( header error )\n";
const std::string kFooterError = "Not PCX file ( footer error ) \n";

class HostilePcx : public ::testing::Test {
 protected:
  HostilePcx() { pc::testing::Reset(); }

  void SetUp() override { SetCanary(); }

  // A DAC unlike any trailer's colours, and palette equal to it.
  void SetCanary() {
    for (int i = 0; i < 256; ++i) {
      pcx.SetRGB(static_cast<std::uint8_t>(i), static_cast<std::int8_t>(i % 64), 7,
                 static_cast<std::int8_t>(63 - i % 64), 1);
    }
  }

  unsigned char* Frame() { return memory.data() + kGuard; }
  bool GuardsIntact() const {
    const auto kept = [](unsigned char c) { return c == kKept; };
    return std::all_of(memory.begin(), memory.begin() + kGuard, kept) &&
           std::all_of(memory.end() - kGuard, memory.end(), kept);
  }
  // Frame rows from `row` on hold what they held before the load.
  bool KeptFromRow(int row) const {
    return std::all_of(memory.begin() + kGuard + row * 320, memory.end(), [](unsigned char c) { return c == kKept; });
  }

  Pcx256 pcx{0x13};
  ScratchDir dir;
  std::vector<unsigned char> memory = std::vector<unsigned char>(2 * kGuard + pc::kFrameBytes, kKept);
};

// The colours of a file's last 768 bytes as the DAC takes them.
std::vector<std::uint8_t> TrailerDac(const Bytes& file) {
  std::vector<std::uint8_t> dac;
  for (std::size_t k = file.size() - 768; k < file.size(); ++k) dac.push_back(static_cast<std::uint8_t>(file[k] >> 2));
  return dac;
}

TEST_F(HostilePcx, EveryFileGivesItsResultAndStaysInsideTheFrame) {
  struct Case {
    const char* what;
    Bytes file;
    int result;
    std::string printed;
    int keptFromRow;  // rows from here on are untouched (200: no row is)
  };
  const Bytes trailer = PcxTrailer();
  Bytes lastCount = Concat({PcxHeader({0, 0, 3, 0}), {1, 2, 0xC5}, trailer});  // 0xC5's value is the 0Ch mark
  Bytes cutInRun = Concat({PcxHeader({0, 0, 319, 199}), Bytes(2000, 0xC3)});  // ends after a count byte
  cutInRun[cutInRun.size() - 769] = 0x0C;  // and still passes for a trailer
  const Case cases[] = {
      {"empty file", {}, -1, kHeaderError, 0},
      {"header only", PcxHeader({0, 0, 3, 3}), -1, kFooterError, 0},
      {"trailer missing", Concat({PcxHeader({0, 0, 3, 3}), Bytes(900, 1)}), -1, kFooterError, 0},
      {"cut off in a run", Concat({PcxHeader({0, 0, 319, 199}), Bytes(5001, 0xC9)}), -1, kFooterError, 0},
      {"cut off in a run, last 769 bytes pass for a trailer", cutInRun, 0, "", 200},
      {"count byte as the last data byte", lastCount, 0, "", 1},
      {"inverted window", Concat({PcxHeader({10, 10, 0, 0}), Bytes(64, 1), trailer}), 0, "", 0},
      {"empty window", Concat({PcxHeader({5, 5, 4, 9}), Bytes(64, 1), trailer}), 0, "", 0},
      {"65535 wide (signed: -1)", Concat({PcxHeader({0, 0, 0xFFFE, 3}), Bytes(64, 1), trailer}), 0, "", 0},
      {"65535 high (signed: -1)", Concat({PcxHeader({0, 0, 3, 0xFFFE}), Bytes(64, 1), trailer}), 0, "", 0},
      {"32767 wide, data runs out", Concat({PcxHeader({0, 0, 32766, 3}), Bytes(700, 1), trailer}), 0, "", 1},
      {"32767 high, data runs out", Concat({PcxHeader({0, 0, 3, 32766}), Bytes(900, 1), trailer}), 0, "", 200},
      {"bpl 0", Concat({PcxHeader({0, 0, 3, 3, 0}), Bytes(16, 1), trailer}), 0, "", 4},
      {"bpl 32767", Concat({PcxHeader({0, 0, 3, 3, 0x7FFF}), Bytes(16, 1), trailer}), 0, "", 4},
      {"bpl -1", Concat({PcxHeader({0, 0, 3, 3, 0xFFFF}), Bytes(16, 1), trailer}), 0, "", 4},
      {"16 colours, 4 planes of 1 bit", Concat({PcxHeader({0, 0, 7, 7, 1, 4, 1}), Bytes(32, 0), trailer}), -1,
       kHeaderError, 0},
      {"24 bits, 3 planes of 8 bits", Concat({PcxHeader({0, 0, 7, 7, 8, 3, 8}), Bytes(192, 0), trailer}), -1,
       kHeaderError, 0},
      {"shorter than a trailer", Concat({PcxHeader({0, 0, 1, 1}), {1, 2, 3, 4}, {0x0C}}), -1, kFooterError, 0},
  };
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(memory.begin(), memory.end(), kKept);
    SetCanary();
    WriteHostFile(dir / "in.pcx", c.file);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pcx.Load(dir.Dos("in.pcx").c_str(), Frame(), 1), c.result);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_TRUE(GuardsIntact());
    if (c.keptFromRow < 200) {
      EXPECT_TRUE(KeptFromRow(c.keptFromRow));
    }
    if (c.result == -1) {
      EXPECT_EQ(pc::testing::Dac(), dac);
      EXPECT_EQ(std::memcmp(palette, dac.data(), 768), 0);
    } else {
      EXPECT_EQ(pc::testing::Dac(), TrailerDac(c.file));
    }
  }
}

// Names that are no regular files: nothing is printed, nothing changes, and
// nothing waits for a writer that never comes.
TEST_F(HostilePcx, NamesThatAreNoFilesFailSilently) {
  fs::create_directory(dir / "PICS.PCX");
  ASSERT_EQ(::mkfifo((dir / "FIFO.PCX").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "ZERO.PCX");
  fs::create_symlink(dir / "nothing", dir / "GHOST.PCX");
  fs::create_symlink(dir / "LOOP.PCX", dir / "LOOP.PCX");
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  for (const char* name : {"PICS.PCX", "FIFO.PCX", "ZERO.PCX", "GHOST.PCX", "LOOP.PCX", "NONE.PCX", ""}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pcx.Load(dir.Dos(name).c_str(), Frame(), 1), -1);
    EXPECT_EQ(pcx.ReadHeader(dir.Dos(name).c_str()), -1);
    EXPECT_EQ(pcx.ReadFooter(dir.Dos(name).c_str(), 1), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
  EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](unsigned char c) { return c == kKept; }));
  EXPECT_EQ(pc::testing::Dac(), dac);
}

}  // namespace
}  // namespace hostile
