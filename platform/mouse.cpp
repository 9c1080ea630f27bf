// The INT 33h mouse driver on the host's pointer, and the BIOS timer count.
#include "platform/machine.h"

#include <algorithm>
#include <utility>

namespace pc::detail {

namespace {

Mouse& TheMouse() { return TheMachine().mouse; }

// Starts from the host position, not the old driver position, so a pointer held at a range edge
// rejoins the host once that is back inside: with max_x 100, host 160 gives 100 and host 90 gives
// 90.
void Clamp(Mouse& mouse) {
  mouse.x = std::clamp(mouse.host_x, mouse.min_x, mouse.max_x);
  mouse.y = std::clamp(mouse.host_y, mouse.min_y, mouse.max_y);
}

bool IsButton(int button) { return button >= 0 && button < Mouse::kButtons; }

// Reading clears only the count. The position stays, so a second call returns 0 with the last
// place still in x and y; an unknown button gives 0 at (0, 0).
unsigned Take(int button, std::array<Mouse::Transitions, Mouse::kButtons>& all, int* x, int* y) {
  *x = *y = 0;
  if (!IsButton(button)) return 0;
  Mouse::Transitions& transitions = all[static_cast<std::size_t>(button)];
  *x = transitions.x;
  *y = transitions.y;
  return std::exchange(transitions.count, 0u);
}

}  // namespace

void PostMouseMove(int x, int y) {
  Mouse& mouse = TheMouse();
  x = std::clamp(x, 0, kScreenWidth - 1);
  y = std::clamp(y, 0, kScreenHeight - 1);
  // Taken before host_x is overwritten and from the clamped x, so motion ignores the program's
  // range but ends at the screen edge: from 310, a post of 400 adds 9.
  mouse.mickeys_x += x - mouse.host_x;
  mouse.mickeys_y += y - mouse.host_y;
  mouse.host_x = x;
  mouse.host_y = y;
  Clamp(mouse);
}

void PostMouseButton(int button, bool down) {
  Mouse& mouse = TheMouse();
  if (!IsButton(button)) return;
  const unsigned bit = 1u << button;
  // A repeated state must stop here: the XOR below would flip the bit the wrong way and the
  // transition would count twice.
  if (((mouse.buttons & bit) != 0) == down) return;
  mouse.buttons ^= bit;
  Mouse::Transitions& transitions = (down ? mouse.presses : mouse.releases)[static_cast<std::size_t>(button)];
  ++transitions.count;
  transitions.x = mouse.x;
  transitions.y = mouse.y;
}

void PostMouseWheel(int steps) { TheMouse().wheel += steps; }

bool MousePointerShown() { return TheMouse().shown >= 0; }

}  // namespace pc::detail

namespace pc {

using detail::Mouse;
using detail::TheMachine;

std::uint32_t BiosTicks() {
  // The timer chip's 1193182 Hz divided by 65536.
  return static_cast<std::uint32_t>(TheMachine().now_ns / 1000 * 1193182 / 65536 / 1'000'000);
}

int MouseReset() {
  Mouse& mouse = TheMachine().mouse;
  const Mouse fresh;
  const int host_x = mouse.host_x;
  const int host_y = mouse.host_y;
  const unsigned buttons = mouse.buttons;
  mouse = fresh;
  // The driver centres its pointer; the host's stays where it is, and its
  // next move brings the two together again.
  mouse.host_x = host_x;
  mouse.host_y = host_y;
  // Held buttons survive the reset, so that their later release still registers as a change in
  // PostMouseButton.
  mouse.buttons = buttons;
  return Mouse::kButtons;
}

void MouseShow() {
  Mouse& mouse = TheMachine().mouse;
  // Stops at 0, so surplus calls are not saved up against a later MouseHide.
  if (mouse.shown < 0) ++mouse.shown;
}

void MouseHide() { --TheMachine().mouse.shown; }

unsigned MouseStatus(int* x, int* y) {
  const Mouse& mouse = TheMachine().mouse;
  *x = mouse.x;
  *y = mouse.y;
  return mouse.buttons;
}

void MouseSetPosition(int x, int y) {
  Mouse& mouse = TheMachine().mouse;
  // The host position and the motion counters stay untouched; the next PostMouseMove puts the
  // pointer back at the host's place.
  mouse.x = std::clamp(x, mouse.min_x, mouse.max_x);
  mouse.y = std::clamp(y, mouse.min_y, mouse.max_y);
}

unsigned MousePresses(int button, int* x, int* y) {
  return detail::Take(button, TheMachine().mouse.presses, x, y);
}

unsigned MouseReleases(int button, int* x, int* y) {
  return detail::Take(button, TheMachine().mouse.releases, x, y);
}

void MouseSetRangeX(int min, int max) {
  Mouse& mouse = TheMachine().mouse;
  // std::clamp requires min <= max, here and in each later use of the stored range.
  if (min > max) std::swap(min, max);
  mouse.min_x = min;
  mouse.max_x = max;
  mouse.x = std::clamp(mouse.x, min, max);
}

void MouseSetRangeY(int min, int max) {
  Mouse& mouse = TheMachine().mouse;
  if (min > max) std::swap(min, max);
  mouse.min_y = min;
  mouse.max_y = max;
  mouse.y = std::clamp(mouse.y, min, max);
}

void MouseMotion(int* dx, int* dy) {
  Mouse& mouse = TheMachine().mouse;
  *dx = std::exchange(mouse.mickeys_x, 0);
  *dy = std::exchange(mouse.mickeys_y, 0);
}

int MouseWheel() { return std::exchange(TheMachine().mouse.wheel, 0); }

}  // namespace pc
