// A 320 x 200 frame between guard bytes, for drawing that must never reach
// outside its frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/pc.h"

namespace test_support {

// The frame sits in the middle of one allocation, with 4096 guard bytes on each side, so drawing
// that strays by up to that much lands in owned memory and shows up in GuardsIntact.
class GuardedFrame {
 public:
  static constexpr unsigned char kGuardByte = 0x5A;
  static constexpr std::ptrdiff_t kGuard = 4096;

  GuardedFrame() { Fill(0); }

  unsigned char* Frame() { return memory_.data() + kGuard; }
  // Coordinates are not checked: At(320, 0) is the same byte as At(0, 1), and At(-1, 0) is the
  // last byte of the front guard.
  unsigned char& At(int x, int y) { return Frame()[y * 320 + x]; }
  // Only the frame is filled, so damage to the guards outlasts a Fill and still shows afterwards.
  void Fill(unsigned char value) { std::fill_n(Frame(), pc::kFrameBytes, value); }
  std::vector<unsigned char> Snapshot() { return {Frame(), Frame() + pc::kFrameBytes}; }
  bool AllZero() { return std::count(Frame(), Frame() + pc::kFrameBytes, 0) == pc::kFrameBytes; }
  bool GuardsIntact() const {
    const auto guard = [](unsigned char c) { return c == kGuardByte; };
    return std::all_of(memory_.begin(), memory_.begin() + kGuard, guard) &&
           std::all_of(memory_.end() - kGuard, memory_.end(), guard);
  }

 private:
  std::vector<unsigned char> memory_ =
      std::vector<unsigned char>(2 * kGuard + pc::kFrameBytes, kGuardByte);
};

}  // namespace test_support
