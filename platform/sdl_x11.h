// What SDL does not tell about a window on an X11 desktop. Kept apart so
// that Xlib's macros (None, Bool, Status, ...) stay out of the backend.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>
#include <string>

#include "platform/sdl_keymap.h"
#include "platform/sdl_layout.h"

namespace pc::detail {

// Xlib ends the process on any protocol error it is not told to expect; a
// request that fails (a window the window manager has just taken away, say)
// is not worth the user's work. From the call on, such errors are passed
// over; a lost connection still ends the program.
void PassOverXErrors();

// Whether a desktop event (SDL_SYSWMEVENT) tells that another client has
// destroyed the window: SDL reports nothing then, and the program would go
// on with nothing to see or close.
bool IsWindowDestroyed(const SDL_SysWMmsg* message, SDL_Window* window);

// Asks the window manager which frame it will put around a window that is
// not yet shown (_NET_REQUEST_FRAME_EXTENTS); FrameBeforeShowing takes the
// answer, so that other work can be done while it comes. Nothing when the
// display is not X11 or the window manager does not answer; no frame
// without a window manager.
void AskForFrame(SDL_Window* window);
std::optional<Borders> FrameBeforeShowing(SDL_Window* window);

// Sets the title as UTF-8 where SDL would pass it through the C library's
// locale (the program runs in the "C" locale, which knows no em dash).
void SetUtf8Title(SDL_Window* window, const std::string& title);

// A keysym of the X server's keymap as the character it types, in Unicode;
// 0 for a dead key, a key that types nothing, or a keysym of an older
// character set that has no place in Latin-1 or Unicode (X's KeySym).
char32_t CharOfKeysym(unsigned long keysym);

// What the key at a PC key position types in the keyboard layout in use, by
// the X server's keymap; nothing when the display is not X11.
std::optional<LayoutChars> LayoutCharsOfX11(SDL_Window* window, PcKey position);

}  // namespace pc::detail
