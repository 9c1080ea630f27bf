// The keyboard, its controller and the BIOS keyboard routine (keyboard.cpp,
// bios_keyboard.cpp). Internal to platform/: backends post keys through
// platform/backend.h.
#pragma once

#include "platform/backend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace pc::detail {

// The keyboard and its controller: scan codes made from key events, the
// typematic repeat, and the byte latched at port 60h for the interrupt.
class Keyboard {
 public:
  static constexpr std::uint64_t kRepeatDelayNs = 500 * kNsPerMs;
  static constexpr std::uint64_t kRepeatPeriodNs = 1'000'000'000 / 30;

  void Post(PcKey key, bool down, std::uint64_t now_ns);
  void ReleaseAll();
  void PostBytes(const std::vector<std::uint8_t>& bytes);
  // Queues the typematic repeats that are due by now.
  void Repeat(std::uint64_t now_ns);
  bool HasByte() const { return !output_.empty(); }
  std::size_t Queued() const { return output_.size(); }
  // Moves the next byte into the data port for the interrupt that reports it.
  void LatchNext();
  std::uint8_t data() const { return data_; }

 private:
  void Make(PcKey key);
  void Break(PcKey key);
  void Put(std::uint8_t byte) { output_.push_back(byte); }

  std::deque<std::uint8_t> output_;
  std::vector<PcKey> held_;          // in the order they went down
  PcKey repeat_key_ = 0;             // 0: nothing repeats
  std::uint64_t next_repeat_ns_ = 0;
  std::uint8_t data_ = 0;
};

// The BIOS keyboard routine's own state besides the data area: the prefix
// bytes seen, which physical Ctrl and Alt keys are down, Alt-keypad entry.
struct BiosKeyboard {
  bool e0 = false;       // the previous byte was E0h
  int e1_left = 0;       // bytes of a Pause sequence still to swallow
  bool left_ctrl = false;
  bool right_ctrl = false;
  bool left_alt = false;
  bool right_alt = false;
  std::uint8_t alt_number = 0;  // keypad digits typed with Alt held
};

// Power-on state of the BIOS data area.
void ResetBiosDataArea();
// The routine on INT 9 at power-on.
void BiosKeyboardRoutine();

}  // namespace pc::detail
