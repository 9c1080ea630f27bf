// Every far-heap allocation of the program made to fail in turn, in a whole
// session (start-up, save, load, help, Esc) of the real main program: the two
// immediate exits (the background frame at start-up, the help screen's
// scratch frame) end with status 0 through the exit sequence, which restores
// the keyboard vector and the start-up video mode; every other failure is
// survived: the operation that could not allocate fails and the run goes on.
// And the kit's allocating operations, without memory.
#include "tests/hostile/app_state.h"
#include "han/han.h"
#include "pcx/pcx.h"
#include "platform/pc_keys.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hostile {

using namespace test_support;
namespace {

// What the run left, printed on stderr after the last global object has been
// destroyed. It is constructed before them (this file comes first in the
// link), so its destructor runs after theirs; if it did not, the modes it
// reports would show it.
struct EndReport {
  bool armed = false;
  pc::InterruptHandler biosVector = nullptr;
  fs::path dir;
  std::string tones;  // taken before the destructors run: they end the backend

  ~EndReport() {
    if (!armed) return;
    std::string modes;
    for (const std::uint8_t mode : pc::testing::ModeHistory()) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", mode);
      modes += hex;
    }
    std::fprintf(stderr, "end: modes%s; INT 9 %s; tones%s; A.PCX %s\n", modes.c_str(),
                 pc::getvect(9) == biosVector ? "restored" : "NOT restored", tones.c_str(),
                 fs::exists(dir / "A.PCX") ? "saved" : "absent");
  }
} report;

void TakeTones() {
  for (const pc::testing::Tone& tone : pc::testing::Tones()) report.tones += " " + std::to_string(tone.hz);
}

constexpr pc::PcKey kEsc = pc::KeyNamed("ESC");
constexpr pc::PcKey kEnter = pc::KeyNamed("ENTER");
constexpr pc::PcKey kA = pc::KeyNamed("A");
constexpr pc::PcKey kB = pc::KeyNamed("B");
constexpr pc::PcKey kF1 = pc::KeyNamed("F1");
constexpr pc::PcKey kF2 = pc::KeyNamed("F2");
constexpr pc::PcKey kF3 = pc::KeyNamed("F3");
constexpr pc::PcKey kDown = pc::KeyNamed("DOWN");

// The session, in virtual milliseconds: start-up (fade-in and beep) until
// about 1100; save A.PCX from 1500; load the file below the parent entry
// from 3000; help from 4500 until B at 5500; Esc at 7000.
void Script() {
  using pc::testing::ScheduleTap;
  ScheduleTap(1500, kF2, 150);
  ScheduleTap(1900, kA, 100);
  ScheduleTap(2200, kEnter, 100);
  ScheduleTap(3000, kF3, 150);
  ScheduleTap(3300, kDown, 50);
  ScheduleTap(3600, kEnter, 100);
  ScheduleTap(4500, kF1, 150);
  ScheduleTap(5500, kB, 100);
  for (const std::uint64_t at : {7000, 7700, 8400}) ScheduleTap(at, kEsc, 150);
}

struct Phase {
  const char* what;
  std::uint64_t fromMs;  // the allocations from here
  std::uint64_t untilMs;
};
constexpr Phase kStartUp{"start-up", 0, 1400};
constexpr Phase kSave{"save", 1400, 2900};
constexpr Phase kLoad{"load", 2900, 4400};
constexpr Phase kHelp{"help", 4400, 6900};

// Runs the session with the allocations of `phase` after the first
// `succeed` failing, and ends as returning from main does.
void Session(const ScratchDir& dir, const Phase& phase, int succeed) {
  pc::testing::Reset();
  report.biosVector = pc::getvect(9);
  report.dir = dir.path();
  report.armed = true;
  std::atexit(TakeTones);
  SetInterrupt();  // the global Key installed it on the machine before Reset
  if (::chdir(dir.path().c_str()) != 0) std::abort();
  Script();
  if (succeed >= 0) {
    if (phase.fromMs == 0) {
      pc::testing::FailAllocations(succeed);
    } else {
      pc::testing::ScheduleAction(phase.fromMs, [succeed] { pc::testing::FailAllocations(succeed); });
    }
    pc::testing::ScheduleAction(phase.untilMs, [] { pc::testing::FailAllocations(-1); });
  }
  char name[] = "gawi";
  char* argv[] = {name, nullptr};
  app::Run(1, argv);
  std::exit(0);
}

// Before main, the text object selects mode 13h and the plain screen object
// mode 7, where the display stays until the main program selects 13h again
// (so the start-up frame cannot show before its picture is loaded).
TEST(StartUp, TheGlobalObjectsSelect13hThenMode7) {
  EXPECT_EQ(pc::testing::ModeHistory(), (std::vector<std::uint8_t>{0x13, 0x07}));
}

TEST(AllocationFailure, EveryAllocationOfASessionInTurn) {
  struct Case {
    const Phase& phase;
    int succeed;  // -1: nothing fails
    const char* allocation;
    const char* end;  // what the run leaves
  };
  const Case cases[] = {
      // Ends at once, in mode 7: the plain screen object selects 13h, the text object mode 3.
      {kStartUp, 0, "background frame", "modes 13 03; INT 9 restored; tones; A.PCX absent"},
      {kStartUp, 1, "start-up picture's read buffer", "modes 13 03; INT 9 restored; tones 1000 3000 3000 2000; A.PCX saved"},
      {kSave, 0, "line editor's copy", "modes 13 03; INT 9 restored; tones 1000 3000 3000 2000; A.PCX absent"},
      // The failed save is reported (300 Hz) until a key: F3 is that key.
      {kSave, 1, "write buffer", "modes 13 03; INT 9 restored; tones 1000 3000 300 2000; A.PCX absent"},
      {kLoad, 0, "chosen picture's read buffer", "modes 13 03; INT 9 restored; tones 1000 3000 3000 2000; A.PCX saved"},
      {kHelp, 0, "help screen's scratch frame", "modes 13 03; INT 9 restored; tones 1000 3000 3000; A.PCX saved"},
      {kHelp, 1, "help picture's read buffer", "modes 13 03; INT 9 restored; tones 1000 3000 3000 2000; A.PCX saved"},
      {kHelp, -1, "none", "modes 13 03; INT 9 restored; tones 1000 3000 3000 2000; A.PCX saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phase.what) + ": " + c.allocation);
    ScratchDir dir;
    WriteHostFile(dir / "PIC.PCX", PcxPicture(40, 30));
    EXPECT_EXIT(Session(dir, c.phase, c.succeed), ::testing::ExitedWithCode(0), std::string("end: ") + c.end + "\n");
  }
}

// The kit's operations that allocate: without memory they fail at once and
// change nothing.
TEST(AllocationFailure, KitOperationsChangeNothingWithoutMemory) {
  pc::testing::Reset();
  pc::BiosSetMode(0x13);
  ScratchDir dir;
  Pcx256 pcx(0x13);
  Hangul han;
  const Bytes old(300, 0xAA);
  WriteHostFile(dir / "PIC.PCX", PcxPicture(8, 8));
  WriteHostFile(dir / "OLD.PCX", old);
  std::vector<unsigned char> frame(pc::kFrameBytes, 0x55);
  std::memset(pc::vram, 0x44, pc::kFrameBytes);
  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  const PCXHEADER header = pcx.header;
  char text[14] = "NAME.PCX";
  pc::testing::ScheduleTap(10, kEnter);

  pc::testing::FailAllocations(0);
  EXPECT_EQ(pcx.Load(dir.Dos("PIC.PCX").c_str(), frame.data(), 1), -1);
  EXPECT_EQ(pcx.Save(dir.Dos("OLD.PCX").c_str(), 0, 0, 9, 9, frame.data()), -1);
  EXPECT_EQ(pcx.Save(dir.Dos("NEW.PCX").c_str(), 0, 0, 9, 9, frame.data()), -1);
  const std::uint64_t before = pc::testing::NowMs();
  EXPECT_EQ(han.In(text, 12, 125, 99, 1, 2, 8, 0), -1);
  EXPECT_EQ(pc::testing::NowMs(), before) << "the editor waited for keys";
  pc::testing::FailAllocations(-1);

  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](unsigned char c) { return c == 0x55; }));
  EXPECT_TRUE(std::all_of(pc::vram, pc::vram + pc::kFrameBytes, [](unsigned char c) { return c == 0x44; }));
  EXPECT_EQ(pc::testing::Dac(), dac);
  EXPECT_EQ(std::memcmp(&pcx.header, &header, sizeof header), 0);
  EXPECT_EQ(ReadHostFile(dir / "OLD.PCX"), old);
  EXPECT_FALSE(fs::exists(dir / "NEW.PCX"));
  EXPECT_STREQ(text, "NAME.PCX");
}

}  // namespace
}  // namespace hostile
