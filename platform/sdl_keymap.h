// Host keys to PC keys: SDL reports a key by its physical position (the
// scancode, independent of the keyboard layout), which is what a PC
// keyboard's set-1 make code names too.
#pragma once

#include <SDL.h>

#include "platform/backend.h"

namespace pc::detail {

// The PC key at the position of a host key. False for keys that a PC
// keyboard does not have (media keys, Hangul/Hanja toggles, ...).
bool PcKeyFromScancode(SDL_Scancode scancode, PcKey& key);

}  // namespace pc::detail
