// The test's own line to the X server, kept apart from the tests so that
// Xlib's macros (None, Bool, Status, ...) stay out of them. While it is open
// a private server keeps its state (lock keys) between windows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gawi_test {

// Measured figures are checked only where timings mean something: not
// under the sanitizers.
#ifdef GAWI_SANITIZED
inline constexpr bool kTimed = false;
#else
inline constexpr bool kTimed = true;
#endif

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, 3 bytes a pixel
};

class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // False when no X server can be reached.
  bool Open();
  // True when XTest key injection is available.
  bool CanType() const { return fake_key_ != nullptr; }

  // Caps Lock and Num Lock as the server's keyboard holds them.
  void SetLocks(bool caps, bool num);
  // A key event at an X key code (Linux input code + 8), as from the
  // keyboard itself.
  void Key(unsigned keycode, bool down);
  // Gives the keyboard focus to the window, or to a fresh window of ours.
  void Focus(SDL_Window* window);
  void FocusElsewhere();
  // What the window shows, after every request of SDL's connection is done.
  Capture Grab(SDL_Window* window);
  // The window manager's close request (WM_DELETE_WINDOW).
  void RequestClose(SDL_Window* window);
  // Another client destroys the window (as xdotool's windowclose does).
  void Destroy(SDL_Window* window);

  // From now on, counts the top-level windows that are mapped, and notes the
  // windows whose frame is asked of the window manager.
  void WatchTopLevel();
  struct TopLevel {
    int maps = 0;
    std::vector<unsigned long> frame_requests;  // X windows
  };
  TopLevel TopLevelSince();
  // The window's own X window.
  unsigned long XWindowOf(SDL_Window* window);
  // The minimum size in the window's WM_NORMAL_HINTS; 0 x 0 without one.
  std::pair<int, int> MinimumSize(SDL_Window* window);
  // A UTF-8 text property (_NET_WM_NAME) and whether a property is set at all.
  std::string Text(SDL_Window* window, const char* property);
  bool Has(SDL_Window* window, const char* property);

 private:
  void* display_ = nullptr;   // Display*
  void* xtst_ = nullptr;      // libXtst, loaded at run time (no headers needed)
  void* fake_key_ = nullptr;  // its XTestFakeKeyEvent
  unsigned long other_window_ = 0;
};

}  // namespace gawi_test
