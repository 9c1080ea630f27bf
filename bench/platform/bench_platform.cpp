// The headless machine's own costs, per second of virtual time where that is
// what the program spends: a run's speed is bounded by these.
#include "platform/pc.h"
#include "platform/pc_keys.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A still screen: 1000 idle passes, no presentation needed.
void BM_IdleSecondStillScreen(benchmark::State& state) {
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);
  pc::BiosSetMode(0x13);
  for (auto _ : state) {
    for (int ms = 0; ms < 1000; ++ms) pc::Idle();
  }
  state.SetLabel("1 s virtual per iteration");
}
BENCHMARK(BM_IdleSecondStillScreen)->Unit(benchmark::kMillisecond);

// The frame changes every millisecond: 70 comparisons and presentations.
void BM_IdleSecondBusyScreen(benchmark::State& state) {
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);
  pc::BiosSetMode(0x13);
  unsigned char value = 0;
  for (auto _ : state) {
    for (int ms = 0; ms < 1000; ++ms) {
      pc::vram[32000] = ++value;
      pc::Idle();
    }
  }
  state.SetLabel("1 s virtual per iteration");
}
BENCHMARK(BM_IdleSecondBusyScreen)->Unit(benchmark::kMillisecond);

// A fade as the screen module does it: per step and entry a busy wait, the
// write index and three components (64 x 256 entries, 1 s with 200 counts).
void BM_FadeTraffic(benchmark::State& state) {
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);
  pc::BiosSetMode(0x13);
  for (auto _ : state) {
    for (int step = 0; step < 64; ++step) {
      for (int i = 0; i < 256; ++i) {
        pc::BusyWait(200);
        pc::outportb(0x3C8, static_cast<std::uint8_t>(i));
        pc::outportb(0x3C9, static_cast<std::uint8_t>(step));
        pc::outportb(0x3C9, static_cast<std::uint8_t>(step));
        pc::outportb(0x3C9, static_cast<std::uint8_t>(step));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 64 * 256);
}
BENCHMARK(BM_FadeTraffic)->Unit(benchmark::kMillisecond);

// Key taps through the BIOS routine, 10 ms apart.
void BM_KeyTaps(benchmark::State& state) {
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);
  std::uint64_t taps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      pc::testing::ScheduleTap(pc::testing::NowMs() + 1, pc::KeyNamed("A"), 5);
      pc::delay(10);
    }
    taps += 100;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(taps));
}
BENCHMARK(BM_KeyTaps);

void BM_Screenshot(benchmark::State& state) {
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);
  pc::BiosSetMode(0x13);
  for (auto _ : state) benchmark::DoNotOptimize(pc::testing::Screenshot());
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
