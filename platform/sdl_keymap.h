// Host keys to PC keys: SDL reports a key by its physical position (the
// scancode, independent of the keyboard layout), which is what a PC
// keyboard's set-1 make code names too.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backend.h"

namespace pc::detail {

// The PC key at the position of a host key. False for keys that a PC
// keyboard does not have (media keys, Hangul/Hanja toggles, ...).
bool PcKeyFromScancode(SDL_Scancode scancode, PcKey& key);

// Caps Lock, Num Lock and Scroll Lock.
bool IsLockKey(PcKey position);

// The desktop's lock states as SDL's modifier state tells them.
struct LockStates {
  bool caps = false;
  bool num = false;
  bool scroll = false;
  bool operator==(const LockStates&) const = default;
};
LockStates LocksOfMods(SDL_Keymod mods);

// What a key types in the user's keyboard layout, plain and with Shift, as
// Unicode; 0 for nothing (a dead key, no character). A shifted 0 on a key
// with a plain character leaves Shift to the emulated PC.
struct LayoutChars {
  char32_t plain = 0;
  char32_t shifted = 0;
};

// True for the keys of the main block that type characters (letters,
// digits, punctuation): they follow the user's layout. Space, Enter, the
// keypad and the rest keep their positions.
bool TypesCharacter(PcKey position);

struct PcKeyEvent {
  PcKey key;
  bool down;
  bool operator==(const PcKeyEvent&) const = default;
};

// The host keyboard as the emulated PC sees it, as the PC's own layout
// drivers did: a key that types a character sends the US key that types the
// same character, with Shift pressed or let go around it where the US key
// needs it otherwise; a character the PC cannot type is dropped. Every other
// key sends its position.
class KeyTranslator {
 public:
  // The PC key events for a host key at `position` going down or up; chars
  // is what it types in the layout (read for keys that type characters).
  std::vector<PcKeyEvent> Key(PcKey position, bool down, const LayoutChars& chars);
  // Everything is let go (the machine releases its keys itself).
  void Forget();

 private:
  struct Typed {
    PcKey position;
    PcKey key;  // the US key sent for it
  };
  void ShiftTo(const std::vector<PcKey>& shifts, std::vector<PcKeyEvent>& out);

  std::vector<PcKey> user_shifts_;  // the Shift keys the user holds
  std::vector<PcKey> pc_shifts_;    // the Shift keys the emulated PC sees held
  std::vector<Typed> typed_;        // character keys held
};

}  // namespace pc::detail
