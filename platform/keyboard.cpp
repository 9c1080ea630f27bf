// The keyboard and its controller (8042): key events become set-1 scan
// codes, queued for the keyboard interrupt and handed over one byte per IRQ
// through port 60h.
//
//   ordinary key   make = code, break = code | 80h
//   E0 key         make = E0 code, break = E0 code | 80h (0xE000 | code)
//   Print Screen   make = E0 2A E0 37, break = E0 B7 E0 AA
//   Pause          E1 1D 45 E1 9D C5 on press, nothing on release, no repeat
//
// No "fake shift" codes (E0 2A / E0 AA around the grey keys): a routine that
// keeps its own key table would take them for a held left Shift.
//
// Typematic repeat runs on the machine clock, the same for every backend:
// the last key pressed repeats its make code 500 ms after going down, then
// 30 times a second, until it is released or another key goes down.
#include "platform/machine.h"

#include <algorithm>

namespace pc::detail {

namespace {

bool IsExtended(PcKey key) { return (key & 0xFF00) == 0xE000; }

bool IsValid(PcKey key) {
  const unsigned code = key & 0xFF;
  if (key == kPause) return true;
  return ((key & 0xFF00) == 0 || IsExtended(key)) && code > 0 && code < 0x80;
}

}  // namespace

void Keyboard::Post(PcKey key, bool down, std::uint64_t now_ns) {
  if (!IsValid(key)) return;
  if (key == kPause) {
    if (down) PostBytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    return;
  }
  const auto held = std::find(held_.begin(), held_.end(), key);
  if (down) {
    if (held != held_.end()) return;  // already down: a host repeat
    held_.push_back(key);
    Make(key);
    repeat_key_ = key;
    next_repeat_ns_ = now_ns + kRepeatDelayNs;
  } else {
    if (held == held_.end()) return;
    held_.erase(held);
    Break(key);
    if (repeat_key_ == key) repeat_key_ = 0;
  }
}

void Keyboard::ReleaseAll() {
  for (auto key = held_.rbegin(); key != held_.rend(); ++key) Break(*key);
  held_.clear();
  repeat_key_ = 0;
}

void Keyboard::PostBytes(const std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t byte : bytes) Put(byte);
}

void Keyboard::Repeat(std::uint64_t now_ns) {
  while (repeat_key_ != 0 && now_ns >= next_repeat_ns_) {
    Make(repeat_key_);
    next_repeat_ns_ += kRepeatPeriodNs;
  }
}

void Keyboard::LatchNext() {
  data_ = output_.front();
  output_.pop_front();
}

void Keyboard::Make(PcKey key) {
  if (key == kPrintScreen) {
    PostBytes({0xE0, 0x2A, 0xE0, 0x37});
    return;
  }
  if (IsExtended(key)) Put(0xE0);
  Put(static_cast<std::uint8_t>(key & 0x7F));
}

void Keyboard::Break(PcKey key) {
  if (key == kPrintScreen) {
    PostBytes({0xE0, 0xB7, 0xE0, 0xAA});
    return;
  }
  if (IsExtended(key)) Put(0xE0);
  Put(static_cast<std::uint8_t>((key & 0x7F) | 0x80));
}

// ---- Services for backends -------------------------------------------------

void PostKey(PcKey key, bool down) {
  Machine& machine = TheMachine();
  machine.keyboard.Post(key, down, machine.now_ns);
}

void ReleaseAllKeys() {
  TheMachine().keyboard.ReleaseAll();
}

}  // namespace pc::detail
