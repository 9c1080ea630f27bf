/*
 * Talks to the X server directly through the display and window that SDL already holds. Functions
 * that take a window first pass through X11Of, so under another video driver they do nothing or
 * return an empty result. The frame's size takes two calls in order: AskForFrame sends the
 * request, and FrameBeforeShowing later polls the property that the window manager sets in answer.
 * Property does the reading for that and for the checks on the window manager. LayoutCharsOfX11
 * supplies the characters that KeyTranslator works from.
 */
#include "platform/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace pc::detail {
namespace {

// A window manager that supports the request answers within a few
// milliseconds; one that does not would keep the window from showing.
constexpr auto kFrameAnswerLimit = std::chrono::milliseconds(20);

// Both handles belong to SDL and are only borrowed: nothing here closes the display or destroys
// the window.
struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<X11Window> X11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version in info to learn which structure layout the caller was built with, so it
  // must be filled in before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  return X11Window{info.info.x11.display, info.info.x11.window};
}

// The 32-bit items of a window property of type `type`; empty when absent.
std::vector<long> Property(Display* display, Window window, const char* name, Atom type) {
  Atom actual_type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  // Reads at most 1024 items of 32 bits from the start of the property and leaves it in place
  // (delete is False).
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                         &actual_type, &format, &count, &rest, &data) == Success &&
      data != nullptr) {
    if (actual_type == type && format == 32) {
      // Xlib hands over format 32 items as an array of long, even where long has 64 bits, so
      // reading them as 32-bit integers would split each in two.
      const long* values = reinterpret_cast<const long*>(data);
      items.assign(values, values + count);
    }
    // Xlib allocated the data, which must be freed even when its type or format was not the one
    // wanted.
    XFree(data);
  }
  return items;
}

bool Supports(Display* display, const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  for (long atom : Property(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM)) {
    if (static_cast<Atom>(atom) == wanted) return true;
  }
  return false;
}

// Xlib ignores the returned value; having a handler that returns is what replaces the default one,
// which exits.
int PassOver(Display*, XErrorEvent*) { return 0; }

}  // namespace

char32_t CharOfKeysym(unsigned long keysym) {
  // In these two ranges a keysym's number equals its Latin-1 code, which is also its Unicode code
  // point.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return static_cast<char32_t>(keysym);
  }
  // Other Unicode characters carry 01 in the top byte above the code point: 0x010020AC gives
  // U+20AC, the euro sign. Dead keys such as 0xFE51 match neither test and give 0.
  if ((keysym & 0xFF000000) == 0x01000000) return static_cast<char32_t>(keysym & 0x00FFFFFF);
  return 0;
}

void PassOverXErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // The handler is one for the whole process. The driver name is known only once SDL's video is
  // initialized; before that it is null and nothing is set.
  if (driver != nullptr && std::string_view(driver) == "x11") XSetErrorHandler(PassOver);
}

bool IsWindowDestroyed(const SDL_SysWMmsg* message, SDL_Window* window) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type != DestroyNotify) return false;
  const std::optional<X11Window> x11 = X11Of(window);
  // The event may concern some other window, so its window is compared with ours.
  return x11 && event.xdestroywindow.window == x11->window;
}

void AskForFrame(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11Of(window);
  if (!x11) return;
  Display* display = x11->display;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = x11->window;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // Sent to the root window with the substructure masks, which is how a client message reaches the
  // window manager; the window it concerns stands in the message itself.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  // Xlib buffers requests: without the flush this one could wait for a later call, and the time
  // for the answer would be lost.
  XFlush(display);
}

std::optional<Borders> FrameBeforeShowing(SDL_Window* window) {
  const std::optional<X11Window> x11 = X11Of(window);
  if (!x11) return std::nullopt;
  Display* display = x11->display;
  const Window root = DefaultRootWindow(display);
  // This root property is set by a running window manager. Without one no answer would come, so a
  // frame of zero width is returned at once, which differs from nothing, an unknown frame.
  if (Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return Borders{};
  if (!Supports(display, "_NET_REQUEST_FRAME_EXTENTS")) return std::nullopt;
  const auto limit = std::chrono::steady_clock::now() + kFrameAnswerLimit;
  // The property is read before the first sleep, so an answer that has already come costs no wait.
  do {
    const std::vector<long> extents =
        Property(display, x11->window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() == 4) {
      // The property lists left, right, top, bottom, while Borders takes top, left, bottom, right:
      // 1, 1, 30, 2 becomes top 30, left 1, bottom 2, right 1.
      return Borders{static_cast<int>(extents[2]), static_cast<int>(extents[0]),
                     static_cast<int>(extents[3]), static_cast<int>(extents[1])};
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  } while (std::chrono::steady_clock::now() < limit);
  return std::nullopt;
}

void SetUtf8Title(SDL_Window* window, const std::string& title) {
  const std::optional<X11Window> x11 = X11Of(window);
  if (!x11) return;
  const Atom utf8 = XInternAtom(x11->display, "UTF8_STRING", False);
  const auto* text = reinterpret_cast<const unsigned char*>(title.data());
  const int length = static_cast<int>(title.size());
  // Both the newer _NET names and the older WM ones are written, so that a reader of either finds
  // the same text. The length is in bytes, without a terminating zero.
  for (const char* name : {"_NET_WM_NAME", "WM_NAME", "_NET_WM_ICON_NAME", "WM_ICON_NAME"}) {
    XChangeProperty(x11->display, x11->window, XInternAtom(x11->display, name, False), utf8, 8,
                    PropModeReplace, text, length);
  }
  XFlush(x11->display);
}

std::optional<LayoutChars> LayoutCharsOfX11(SDL_Window* window, PcKey position) {
  const std::optional<X11Window> x11 = X11Of(window);
  if (!x11) return std::nullopt;
  XkbStateRec state;
  // Asked anew at each call, so a switch of layout shows in state.group at the next key.
  if (XkbGetState(x11->display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  // An X server's key codes are the PC's set-1 codes + 8 for the keys that
  // type characters (evdev and the older PC key codes agree on those).
  const auto keycode = static_cast<KeyCode>(position + 8);
  // Level 0 is the key alone and level 1 the key with Shift. Only the group is taken from the
  // state, so a held Shift or Caps Lock does not change the result.
  return LayoutChars{CharOfKeysym(XkbKeycodeToKeysym(x11->display, keycode, state.group, 0)),
                     CharOfKeysym(XkbKeycodeToKeysym(x11->display, keycode, state.group, 1))};
}

}  // namespace pc::detail
