// The virtual clock, the speaker, presentation, the far heap and the guard
// against loops that never reach a service point.
#include "platform/pc.h"
#include "platform/backend.h"
#include "platform/testing.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using pc::testing::NowMs;

class TimingTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::testing::Reset(); }
};

TEST_F(TimingTest, ServicePointsAdvanceTheClock) {
  pc::delay(250);
  EXPECT_EQ(NowMs(), 250u);
  pc::Idle();
  EXPECT_EQ(NowMs(), 251u);
  pc::delay(0);
  pc::BusyWait(0);
  pc::BusyWait(-1000000);
  EXPECT_EQ(NowMs(), 251u);
}

// A fade writes 64 x 256 entries with a busy wait before each: with 200
// counts a wait that is one second in all.
TEST_F(TimingTest, BusyWaitOfAFadeWith200LastsOneSecond) {
  for (int i = 0; i < 64 * 256; ++i) pc::BusyWait(200);
  EXPECT_EQ(NowMs(), 1000u);
  for (int i = 0; i < 64 * 256; ++i) pc::BusyWait(10);
  EXPECT_EQ(NowMs(), 1050u);
}

TEST_F(TimingTest, SpeakerHistoryHasStartAndDuration) {
  pc::delay(20);
  pc::sound(1000);
  pc::delay(50);
  pc::nosound();
  pc::delay(5);
  pc::sound(3000);
  pc::delay(10);
  pc::sound(2000);  // a new tone ends the last one
  pc::delay(7);
  const auto tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].start_ms, 20u);
  EXPECT_EQ(tones[0].duration_ms, 50u);
  EXPECT_EQ(tones[0].hz, 1000u);
  EXPECT_EQ(tones[1].start_ms, 75u);
  EXPECT_EQ(tones[1].duration_ms, 10u);
  EXPECT_EQ(tones[2].start_ms, 85u);
  EXPECT_EQ(tones[2].duration_ms, 7u) << "still sounding: up to now";
}

TEST_F(TimingTest, TheSameFrequencyAgainIsTheSameTone) {
  pc::sound(1000);
  pc::delay(30);
  pc::sound(1000);
  pc::delay(20);
  pc::nosound();
  pc::nosound();
  pc::delay(5);
  const auto tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].start_ms, 0u);
  EXPECT_EQ(tones[0].duration_ms, 50u);
}

TEST_F(TimingTest, DisplayIsPresentedAtMost70TimesASecondAndOnlyAfterChanges) {
  pc::BiosSetMode(0x13);
  for (int ms = 0; ms < 1000; ++ms) {
    pc::vram[ms] = 1;
    pc::Idle();
  }
  // A change every millisecond: one picture in each 1/70 s slot, from the
  // first tick up to and including the one at 1000 ms.
  EXPECT_EQ(pc::testing::Presentations(), 71u);

  pc::delay(1000);
  EXPECT_EQ(pc::testing::Presentations(), 71u) << "nothing changed";

  pc::vram[0] = 2;
  pc::delay(100);
  EXPECT_EQ(pc::testing::Presentations(), 72u) << "a frame change";

  pc::outportb(0x3C8, 0);
  for (int i = 0; i < 3; ++i) pc::outportb(0x3C9, 63);
  pc::delay(100);
  EXPECT_EQ(pc::testing::Presentations(), 73u) << "a DAC change alone";

  pc::BiosSetMode(0x93);
  pc::delay(100);
  EXPECT_EQ(pc::testing::Presentations(), 74u) << "a mode change alone";
}

// What the keyboard routine draws at a tick is in the picture of that tick:
// keys reach INT 9 before the display is presented.
int drawn = 0;
void DrawingRoutine() {
  (void)pc::inportb(0x60);
  pc::vram[drawn++] = 15;
}

TEST_F(TimingTest, KeysReachTheirRoutineBeforeTheTicksPicture) {
  pc::BiosSetMode(0x13);
  drawn = 0;
  pc::setvect(9, DrawingRoutine);
  pc::testing::ScheduleBytes(0, {0x1E});  // in at the first tick, which presents
  pc::delay(100);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(pc::testing::Presentations(), 1u) << "the first picture had the drawing already";
}

TEST_F(TimingTest, ScheduledActionsRunAtTheFirstServicePointAtOrAfterTheirTime) {
  std::vector<std::uint64_t> ran;
  pc::testing::ScheduleAction(30, [&ran] { ran.push_back(NowMs()); });
  pc::testing::ScheduleAction(30, [&ran] { ran.push_back(NowMs() + 1000); });
  pc::delay(29);
  EXPECT_TRUE(ran.empty());
  pc::delay(100);
  EXPECT_EQ(ran, (std::vector<std::uint64_t>{30, 1030}));
}

// More than a real-mode PC could address fails, as under DOS; a whole
// frame or the largest block the kit asks for does not.
TEST_F(TimingTest, AllocationsBeyondTheAddressSpaceFail) {
  for (const unsigned long bytes : {1ul << 20, 64000ul, 65534ul}) {
    void* block = pc::farmalloc(bytes);
    EXPECT_NE(block, nullptr) << bytes;
    pc::farfree(block);
  }
  EXPECT_EQ(pc::farmalloc((1ul << 20) + 1), nullptr);
  EXPECT_EQ(pc::farmalloc(static_cast<unsigned long>(-1)), nullptr) << "a negative size taken as unsigned";
}

TEST_F(TimingTest, AllocationsFailWhenTold) {
  pc::testing::FailAllocations(2);
  void* a = pc::farmalloc(64000);
  void* b = pc::farmalloc(10);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(pc::farmalloc(1), nullptr);
  EXPECT_EQ(pc::farmalloc(1), nullptr);
  pc::testing::FailAllocations(-1);
  void* c = pc::farmalloc(64000);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(c)[63999], 0) << "blocks come zero-filled";
  pc::farfree(a);
  pc::farfree(b);
  pc::farfree(c);
  pc::farfree(nullptr);
  pc::testing::FailAllocations(0);
  EXPECT_EQ(pc::farmalloc(1), nullptr) << "none succeeds";
  pc::testing::FailAllocations(-1);
}

// Every byte of a block is zero, also where an earlier block left others;
// a block of no bytes is a block too.
TEST_F(TimingTest, BlocksComeZeroFilledWhereverTheyLie) {
  for (int round = 0; round < 2; ++round) {
    auto* block = static_cast<unsigned char*>(pc::farmalloc(64000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::count(block, block + 64000, 0), 64000) << "round " << round;
    std::memset(block, 0xA5, 64000);
    pc::farfree(block);
  }
  void* none = pc::farmalloc(0);
  EXPECT_NE(none, nullptr);
  pc::farfree(none);
}

// Set by the INT 9 routine that a program installed before the Reset.
int stray_interrupts = 0;
void StrayRoutine() { ++stray_interrupts; }

// Whatever a test left behind, Reset powers every device on afresh.
TEST(MachineReset, PowersOnEveryDevice) {
  pc::testing::Reset();
  const auto mode3 = pc::testing::Dac();
  // Leave every device in a state of its own.
  pc::BiosSetMode(0x13);
  std::memset(pc::vram, 0x55, sizeof pc::vram);
  pc::outportb(0x3C8, 0);
  for (int i = 0; i < 3; ++i) pc::outportb(0x3C9, 63);
  pc::outportb(0x3C8, 77);
  pc::outportb(0x3C9, 5);  // an entry half written
  pc::outportb(0x3C7, 9);
  pc::sound(1000);
  pc::testing::ScheduleKey(20, 0x1E, true);  // A held
  pc::testing::ScheduleBytes(30, {0x1E, 0x1E, 0xE0});  // and a prefix the BIOS keeps
  pc::delay(40);
  pc::detail::SetLockStates(true, true, true);
  pc::detail::PostMouseMove(5, 6);
  pc::detail::PostMouseButton(pc::kMouseLeft, true);
  pc::setvect(9, StrayRoutine);
  pc::setvect(8, StrayRoutine);
  pc::disable();
  pc::testing::ScheduleBytes(50, {0x30});  // queued while interrupts are off
  pc::delay(500);
  pc::detail::FollowLockStates(true, true, false);  // due after the bytes queued
  pc::BusyWait(3000);  // most of a millisecond, not yet a tick
  pc::testing::FailAllocations(0);
  pc::detail::RequestQuit(5);  // no service point before the Reset

  pc::testing::Reset();
  stray_interrupts = 0;
  EXPECT_EQ(pc::testing::NowMs(), 0u);
  EXPECT_EQ(pc::BiosGetMode(), 3);
  EXPECT_TRUE(pc::testing::ModeHistory().empty());
  EXPECT_EQ(pc::testing::Dac(), mode3);
  EXPECT_EQ(pc::testing::Dac()[3 * 7], 42) << "mode 3's colours";
  EXPECT_EQ(pc::testing::Dac()[3 * 0x3F], 63) << "mode 3's colours";
  EXPECT_TRUE(std::all_of(std::begin(pc::vram), std::end(pc::vram), [](int c) { return c == 0; }));
  EXPECT_EQ(pc::inportb(0x3C7), 0) << "DAC state after power-on";
  EXPECT_EQ(pc::inportb(0x3C8), 0) << "write index";
  EXPECT_EQ(pc::getvect(8), nullptr);
  EXPECT_EQ(pc::bda.shift_state, 0);
  EXPECT_EQ(pc::bda.buffer_head, 0x1E);
  EXPECT_EQ(pc::bda.buffer_tail, 0x1E);
  EXPECT_EQ(pc::inportb(0x64) & 1, 0) << "no bytes queued";
  EXPECT_TRUE(pc::testing::Tones().empty());
  int x = 0, y = 0;
  EXPECT_EQ(pc::MouseStatus(&x, &y), 0u);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{160, 100}));
  void* block = pc::farmalloc(10);
  EXPECT_NE(block, nullptr);
  pc::farfree(block);

  // The same work from a fresh start: nothing carried over.
  pc::BusyWait(3000);
  EXPECT_EQ(pc::testing::NowMs(), 0u) << "no busy work carried over";
  pc::Idle();
  EXPECT_EQ(pc::testing::Presentations(), 1u) << "the first tick presents";
  for (const int c : {10, 11, 12}) pc::outportb(0x3C9, static_cast<std::uint8_t>(c));
  EXPECT_EQ(pc::testing::Dac()[0], 10) << "writes start at entry 0, red";
  EXPECT_EQ(pc::testing::Dac()[2], 12);
  pc::sound(1000);
  pc::delay(10);
  pc::nosound();
  ASSERT_EQ(pc::testing::Tones().size(), 1u) << "the speaker was silent";
  EXPECT_EQ(pc::testing::Tones()[0].start_ms, 1u);
  pc::testing::ScheduleBytes(20, {0x1D, 0x9D, 0x1D});  // left Ctrl, no E0 before it
  pc::delay(1000);
  EXPECT_EQ(pc::bda.shift_state, 0x104) << "interrupts on, BIOS routine on INT 9, no prefix kept";
  EXPECT_EQ(stray_interrupts, 0);
  EXPECT_EQ(pc::inportb(0x60), 0x1D) << "only the byte sent since: A neither held nor repeating";

  // What the display showed last is forgotten too: a machine that shows
  // the power-on screen presents it again after a Reset.
  pc::testing::Reset();
  pc::delay(5);
  pc::testing::Reset();
  pc::Idle();
  EXPECT_EQ(pc::testing::Presentations(), 1u);
}

// A backend with a window: it keeps the titles the program gave it.
class TitledBackend : public pc::detail::Backend {
 public:
  explicit TitledBackend(std::vector<std::string>& titles) : titles_(titles) {}
  void Tick(std::uint64_t) override {}
  void Present(const pc::detail::Picture&) override {}
  void Speaker(unsigned, std::uint64_t) override {}
  void Title(const std::string& name) override { titles_.push_back(name); }

 private:
  std::vector<std::string>& titles_;
};

// The window's title is the picture's file name: the host's own name where
// the file exists (as the disk spells it), else the last part of the path.
TEST(WindowTitle, IsTheFileNameOfThePicture) {
  test_support::ScratchDir dir;
  test_support::WriteHostText(dir / "Kite.pcx", "");
  pc::testing::Reset();
  std::vector<std::string> titles;
  pc::detail::TheMachine().backend = std::make_unique<TitledBackend>(titles);
  std::string upper = dir.Dos("KITE.PCX");
  std::replace(upper.begin(), upper.end(), '/', '\\');
  for (const std::string& path : {dir.Dos("Kite.pcx"), upper, std::string("C:\\PICS\\GONE.PCX"),
                                  std::string("C:/PICS/GONE.PCX"), std::string("A:GONE.PCX"), std::string("GONE.PCX")}) {
    pc::SetTitle(path.c_str());
  }
  pc::testing::Reset();
  EXPECT_EQ(titles, (std::vector<std::string>{"Kite.pcx", "Kite.pcx", "GONE.PCX", "GONE.PCX", "GONE.PCX", "GONE.PCX"}));
}

// The test controls need the headless machine: on another one they stop the
// test process at once, saying why.
TEST(TestingControls, WithoutTheHeadlessMachineAbortTheTest) {
  EXPECT_EXIT(
      {
        std::vector<std::string> titles;
        pc::detail::TheMachine().backend = std::make_unique<TitledBackend>(titles);
        pc::testing::ScheduleKey(10, 0x1E, true);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "^pc::testing: used without pc::testing::Reset\\(\\)\n$");
}

// ---- The program's end ------------------------------------------------------

// Where the virtual clock stood when the exit sequence ran.
void SayWhenItEnded() { std::fprintf(stderr, "ended at %llu ms\n", static_cast<unsigned long long>(NowMs())); }

// A quit asked for by a backend ends the program through its exit sequence
// at the end of the service point it comes in, with the first status asked
// for: the clock stops there, whatever the program waits for.
TEST(ProgramEnd, AQuitEndsTheProgramAtTheServicePointItComesIn) {
  const struct {
    const char* name;
    void (*wait)();
  } cases[] = {
      {"a delay", [] { pc::delay(1000); }},
      {"a busy wait", [] { pc::BusyWait(3'276'800); }},
      {"idle passes", [] { for (;;) pc::Idle(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          pc::testing::Reset();
          pc::testing::ScheduleAction(10, [] {
            pc::detail::RequestQuit(7);
            pc::detail::RequestQuit(9);
          });
          std::atexit(SayWhenItEnded);
          c.wait();
          std::exit(1);
        },
        ::testing::ExitedWithCode(7), "^ended at 10 ms\n$");
  }
}

void SayTheExitSequenceWentOn() { std::fputs("the exit sequence went on\n", stderr); }

// Sounds a tone, asks for a quit and reaches a service point, as a
// destructor of the program might while the exit sequence runs.
void QuitWhileExiting() {
  pc::sound(440);
  pc::delay(25);
  std::fputs("quit asked\n", stderr);
  pc::detail::RequestQuit(6);
  pc::delay(100);
  std::fputs("the delay returned\n", stderr);
}

// A quit that comes while the exit sequence already runs ends the process
// there, with the quit's status, once the machine has shut down (the tone
// ends, the log is written, buffered output is written out): no second exit
// sequence, nothing after it.
TEST(ProgramEnd, AQuitDuringTheExitSequenceStopsItThere) {
  // The test runs again in a process of its own, which has nothing
  // registered for its exit sequence yet; the tone log stays the first's.
  std::optional<test_support::ScratchDir> dir;
  if (std::getenv("GAWI_TONE_LOG") == nullptr) {
    dir.emplace();
    ::setenv("GAWI_TONE_LOG", dir->Host("tones.txt").c_str(), 1);
  }
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static char buffered[256];  // so that only a flush writes "quit asked" out
        std::setvbuf(stderr, buffered, _IOFBF, sizeof buffered);
        pc::testing::Reset();
        std::atexit(SayTheExitSequenceWentOn);  // runs last
        std::atexit(QuitWhileExiting);
        pc::detail::TheMachine().Restart(nullptr);
        pc::detail::TheMachine().backend = pc::detail::MakeHeadlessBackend(pc::detail::HeadlessOptions{});
        pc::Idle();  // the machine now knows when the exit sequence begins
        std::exit(0);
      },
      ::testing::ExitedWithCode(6), "^quit asked\n$");
  GTEST_FLAG_SET(death_test_style, style);
  ::unsetenv("GAWI_TONE_LOG");
  EXPECT_EQ(test_support::ReadHostText(dir->path() / "tones.txt"), "1 25 440\n");
}

// Code under test that runs on for the hang limit after the last scheduled
// event (60 s unless set; none with 0) is stopped with status 3.
TEST(ProgramEnd, CodeThatRunsOnPastTheHangLimitIsStopped) {
  const struct {
    std::uint64_t limit;  // 0: left as Reset sets it
    std::uint64_t last_event;
    const char* after;
    const char* ended;
  } cases[] = {
      {0, 0, "60 s", "ended at 60000 ms\n$"},
      {0, 250, "60 s", "ended at 60250 ms\n$"},
      {500, 100, "500 ms", "ended at 600 ms\n$"},
      {2000, 0, "2 s", "ended at 2000 ms\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ended);
    EXPECT_EXIT(
        {
          pc::testing::Reset();
          if (c.limit != 0) pc::testing::SetHangLimit(c.limit);
          if (c.last_event != 0) pc::testing::ScheduleAction(c.last_event, [] {});
          std::atexit(SayWhenItEnded);
          for (;;) pc::Idle();
        },
        ::testing::ExitedWithCode(3),
        ::testing::AllOf(::testing::HasSubstr(std::string("pc::testing: ") + c.after +
                                              " of virtual time passed after the last scheduled event;"
                                              " the code under test seems stuck (exit status 3)"),
                         ::testing::ContainsRegex(c.ended)));
  }
  EXPECT_EXIT(
      {
        pc::testing::Reset();
        pc::testing::SetHangLimit(0);
        pc::delay(200'000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- The spin guard -----------------------------------------------------------

// Set by an INT 9 routine of the test's own, as a program's key table is.
volatile bool key_seen = false;

void NoteKey() {
  (void)pc::inportb(0x60);
  key_seen = true;
}

// In a child process: a fresh machine whose Esc goes down at 10 ms, seen by
// NoteKey, and a spin guard of 200 ms of processor time; ends with status 0
// once `wait` returns with the key seen. Should the guard miss a spin, the
// alarm ends the child (a signal, not an exit status).
void AwaitEsc(void (*wait)()) {
  ::alarm(60);
  pc::testing::Reset();
  pc::testing::SetSpinLimit(200);
  key_seen = false;
  pc::setvect(9, NoteKey);
  pc::testing::ScheduleKey(10, 0x01, true);  // Esc
  wait();
  std::exit(key_seen ? 0 : 1);
}

// Polling that never reaches a service point lets in no interrupt and moves
// no clock: the key never comes, and the hang guard on virtual time never
// comes either. The spin guard ends each such loop, with a distinct status.
TEST(SpinGuardTest, LoopsThatNeverReachAServicePointEndTheRun) {
  const struct Case {
    const char* name;
    void (*wait)();
  } cases[] = {
      {"memory that the interrupt routine sets", [] { while (!key_seen) {} }},
      {"the BIOS keyboard buffer", [] { while (pc::bda.buffer_head == pc::bda.buffer_tail) {} }},
      {"the keyboard port", [] { while (pc::inportb(0x60) == 0) {} }},
      {"the BIOS clock", [] { for (const std::uint32_t start = pc::BiosTicks(); pc::BiosTicks() == start;) {} }},
      {"a delay of no time", [] { while (!key_seen) pc::delay(0); }},
      {"a busy wait of nothing", [] { while (!key_seen) pc::BusyWait(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(AwaitEsc(c.wait), ::testing::ExitedWithCode(4),
                ::testing::HasSubstr("pc::testing: virtual time stood still for 200 ms of processor "
                                     "time: the code under test spins in a loop that never reaches "
                                     "a service point"));
  }
}

// The controls: loops that reach service points, also ones that move the
// clock only a little at a time, see the key and end normally.
TEST(SpinGuardTest, LoopsThatReachServicePointsAreNoSpins) {
  const struct Case {
    const char* name;
    void (*wait)();
  } cases[] = {
      {"idle passes", [] { while (!key_seen) pc::Idle(); }},
      {"short busy waits", [] { while (!key_seen) pc::BusyWait(1); }},
      {"a delay", [] { pc::delay(20); }},
      // Half the limit of work between two ticks, again and again: each
      // stretch is judged alone.
      {"long stretches of work between ticks",
       [] {
         while (!key_seen) {
           for (const std::clock_t start = std::clock(); std::clock() - start < CLOCKS_PER_SEC / 10;) {}
           pc::Idle();
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(AwaitEsc(c.wait), ::testing::ExitedWithCode(0), "");
  }
}

// Without a hang limit (benchmarks) there is no spin guard either, nor with
// a spin limit of 0: a long computation between two ticks runs to its end.
TEST(SpinGuardTest, NoHangLimitOrNoSpinLimitMeansNoSpinGuard) {
  const struct {
    const char* name;
    void (*off)();
  } cases[] = {
      {"no hang limit", [] { pc::testing::SetHangLimit(0); }},
      {"no spin limit", [] { pc::testing::SetSpinLimit(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          pc::testing::Reset();
          pc::testing::SetSpinLimit(100);
          c.off();
          for (const std::clock_t start = std::clock(); std::clock() - start < CLOCKS_PER_SEC / 2;) {}
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A long run of virtual time costs processor time too: as long as the
// clock moves, however long the run, it is no spin.
TEST(SpinGuardTest, ALongRunOfTicksIsNoSpin) {
  EXPECT_EXIT(
      {
        pc::testing::Reset();
        pc::testing::SetSpinLimit(1);
        pc::testing::ScheduleAction(2'000'000, [] {});
        pc::delay(1'000'000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
