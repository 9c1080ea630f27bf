// demo: draws colour bands in mode 13h, fades them in, beeps, and lets
// the arrow keys steer a box (Shift: faster) until Esc. Space beeps; C
// cycles the colours. Everything goes through platform/pc.h, as in a DOS
// program: the frame at A000h, the DAC ports, INT 9 and port 60h; only the
// key numbers come from the kit.
#include "platform/pc.h"

#include <cstdint>

#include "key/keys.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kBoxSize = 24;

constexpr std::uint16_t kShiftBits = 0x0003;

// Written by the keyboard routine, polled by the main loop.
volatile std::uint8_t held[128];
volatile std::uint8_t lastPressed = 0;
pc::InterruptHandler biosKeyboard = nullptr;

void KeyboardRoutine() {
  const std::uint8_t code = pc::inportb(0x60);
  if (code < 0x80) {
    if (held[code] == 0) lastPressed = code;
    held[code] = 1;
  } else if (code != 0xE0 && code != 0xE1) {
    held[code & 0x7F] = 0;
  }
  biosKeyboard();  // keeps the shift state and acknowledges the interrupt
}

// Like the program's screen object: switches to mode 13h before main runs
// and restores the start-up mode after main returns.
class Display {
 public:
  Display() : startMode_(pc::BiosGetMode() & 0x7F) { pc::BiosSetMode(0x13); }
  ~Display() { pc::BiosSetMode(startMode_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

 private:
  std::uint8_t startMode_;
};

Display display;

std::uint8_t colours[768];

void MakeColours() {
  for (int i = 0; i < 256; ++i) {
    const int band = i / 64;
    const int level = i % 64;
    colours[3 * i] = static_cast<std::uint8_t>(band == 0 || band == 3 ? level : 0);
    colours[3 * i + 1] = static_cast<std::uint8_t>(band == 1 || band == 3 ? level : 0);
    colours[3 * i + 2] = static_cast<std::uint8_t>(band == 2 || band == 3 ? level : 0);
  }
}

// 64 steps from black to the colours, each entry written after a short
// busy wait, so the fade lasts a quarter of a second.
void FadeIn() {
  for (int step = 1; step <= 64; ++step) {
    for (int i = 0; i < 256; ++i) {
      pc::BusyWait(50);
      pc::outportb(0x3C8, static_cast<std::uint8_t>(i));
      for (int c = 0; c < 3; ++c) {
        const int target = colours[3 * i + c];
        const int shown = target + step - 64;
        pc::outportb(0x3C9, static_cast<std::uint8_t>(shown > 0 ? shown : 0));
      }
    }
  }
}

void FadeOut() {
  std::uint8_t dac[768];
  pc::outportb(0x3C7, 0);
  for (std::uint8_t& c : dac) c = pc::inportb(0x3C9);
  for (int step = 0; step < 64; ++step) {
    pc::outportb(0x3C8, 0);
    for (std::uint8_t& c : dac) {
      if (c > 0) --c;
      pc::outportb(0x3C9, c);
    }
    pc::BusyWait(256 * 50);
  }
}

void CycleColours() {
  std::uint8_t dac[768];
  pc::outportb(0x3C7, 0);
  for (std::uint8_t& c : dac) c = pc::inportb(0x3C9);
  pc::outportb(0x3C8, 0);
  for (int i = 0; i < 768; ++i) pc::outportb(0x3C9, dac[(i + 3) % 768]);
}

void DrawBands() {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      pc::vram[y * kWidth + x] = static_cast<unsigned char>((y / 50) * 64 + x * 64 / kWidth);
    }
  }
}

void XorBox(int left, int top) {
  for (int y = top; y < top + kBoxSize; ++y) {
    for (int x = left; x < left + kBoxSize; ++x) pc::vram[y * kWidth + x] ^= 0xFF;
  }
}

void Beep(unsigned hz, unsigned ms) {
  pc::sound(hz);
  pc::delay(ms);
  pc::nosound();
}

// The last key pressed since the previous call, taken with the keyboard
// interrupt held off so that none is lost.
std::uint8_t TakeKey() {
  pc::disable();
  const std::uint8_t key = lastPressed;
  lastPressed = 0;
  pc::enable();
  return key;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

int main() {
  MakeColours();
  DrawBands();
  FadeIn();
  Beep(1000, 50);

  biosKeyboard = pc::getvect(9);
  pc::setvect(9, KeyboardRoutine);

  int x = (kWidth - kBoxSize) / 2;
  int y = (kHeight - kBoxSize) / 2;
  XorBox(x, y);
  for (;;) {
    const std::uint8_t key = TakeKey();
    if (key == kEsc) break;
    if (key == kSpace) Beep(2000, 10);
    if (key == kC) CycleColours();
    const int speed = (pc::bda.shift_state & kShiftBits) != 0 ? 4 : 1;
    const int nx = Clamp(x + speed * (held[kRight] - held[kLeft]), 0, kWidth - kBoxSize);
    const int ny = Clamp(y + speed * (held[kDown] - held[kUp]), 0, kHeight - kBoxSize);
    if (nx != x || ny != y) {
      XorBox(x, y);
      x = nx;
      y = ny;
      XorBox(x, y);
    }
    pc::delay(10);
  }

  pc::setvect(9, biosKeyboard);
  Beep(500, 30);
  FadeOut();
  return 0;
}
