// Key scripts: the keys, mouse and snapshots of a headless run, as text.
//
// One command a line, each happening at the script's running time, which
// starts at 0 when the machine starts and moves on with `wait`, `tap` and
// `type`. Blank lines and lines starting with # are ignored; a # after a
// blank ends the line, except in `type`.
//   wait MS                      the running time moves on MS milliseconds
//   down KEY / up KEY            a key goes down / comes up
//   tap KEY [HOLD_MS]            down, up HOLD_MS later (default 120), then
//                                a 30 ms gap before the next command
//   type TEXT                    taps for each character of the rest of the
//                                line (US layout, with left Shift where needed)
//   snapshot FILE.png            what the screen shows, as PNG
//   locks caps|num|scroll on|off lock state, written without an interrupt
//                                (at time 0: before the program starts)
//   drop FILE                    FILE is dropped on the window
//   move X Y                     the mouse pointer to screen pixel (X, Y)
//   press BUTTON / release BUTTON  a mouse button (LEFT, RIGHT, MIDDLE)
//   wheel STEPS                  the mouse wheel, positive towards the user
// KEY names: letters, digits, F1-F12, ESC, ENTER, SPACE, TAB, BACKSPACE,
// LSHIFT, RSHIFT, LCTRL, RCTRL, LALT, RALT, CAPSLOCK, NUMLOCK, SCROLLLOCK,
// UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INSERT, DELETE, KP0-KP9,
// KPENTER, KPSLASH, KPSTAR, KPMINUS, KPPLUS, KPDOT, MINUS, EQUALS, LBRACKET,
// RBRACKET, SEMICOLON, APOSTROPHE, GRAVE, BACKSLASH, COMMA, PERIOD, SLASH,
// PRINTSCREEN, PAUSE. Any mistake, also a running time beyond the clock's
// range (ns in 64 bits, some 584 years), is the script's first mistake.
#pragma once

#include "platform/backend.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pc::detail {

// A run stops this long after its script's last event; the script's times
// keep that much room on the machine clock.
inline constexpr std::uint64_t kScriptIdleLimitMs = 10'000;

enum class Lock { kCaps, kNum, kScroll };

// One thing a script makes happen at its time. File names are as the
// script writes them.
struct ScriptEvent {
  enum class Kind { kKey, kSnapshot, kLocks, kDrop, kMouseMove, kMouseButton, kMouseWheel };
  std::uint64_t at_ms = 0;
  Kind kind = Kind::kKey;
  PcKey key = 0;       // kKey
  bool down = false;   // kKey, kMouseButton; kLocks: on
  Lock lock = Lock::kCaps;
  int button = 0;      // kMouseButton: pc::kMouseLeft, ...
  int x = 0, y = 0;    // kMouseMove
  int steps = 0;       // kMouseWheel
  std::string file;    // kSnapshot, kDrop

  bool operator==(const ScriptEvent&) const = default;
};

struct KeyScript {
  std::vector<ScriptEvent> events;  // in the order of the script
  std::uint64_t end_ms = 0;         // the running time after the last line
};

// The first mistake in a script; line numbers count from 1.
struct KeyScriptError {
  int line = 0;
  std::string message;
  bool operator==(const KeyScriptError&) const = default;
};

std::variant<KeyScript, KeyScriptError> ParseKeyScript(std::string_view text);

}  // namespace pc::detail
