/*
 * Drives and inspects SDL windows from outside, over a second connection to the same X server.
 * Open comes first, since the methods that talk to the server use display_ unchecked. The server
 * does not order requests of one connection against those of another, so the methods that change
 * its state end with XSync, which returns once the server has handled them. WindowInfo supplies
 * the X window that these requests name.
 */
#include "tests/sdl/x_server.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <bit>

namespace gawi_test {
namespace {

// A window one test destroyed behind SDL's back can draw an error on a later
// request; Xlib's own handler would end the whole test program for it.
int PassOver(Display*, XErrorEvent*) { return 0; }

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

using FakeKeyEvent = int (*)(Display* display, unsigned keycode, Bool is_press, unsigned long delay);

SDL_SysWMinfo WindowInfo(SDL_Window* window) {
  SDL_SysWMinfo info;
  // Must be set before the call: SDL reads it to learn which struct layout the caller was built
  // with.
  SDL_VERSION(&info.version);
  SDL_GetWindowWMInfo(window, &info);
  return info;
}

// One colour channel of an image pixel, by the image's channel mask.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // Shifts by the mask's trailing zeros: mask 0xFF0000 gives 16, so pixel 0x123456 yields 0x12.
  return static_cast<std::uint8_t>((pixel & mask) >> std::countr_zero(mask));
}

}  // namespace

XServer::~XServer() {
  if (display_ != nullptr) {
    if (other_window_ != 0) XDestroyWindow(AsDisplay(display_), other_window_);
    XCloseDisplay(AsDisplay(display_));
  }
  // Unloaded only after the display is closed, because libXtst can leave a cleanup hook there that
  // closing calls.
  if (xtst_ != nullptr) dlclose(xtst_);
}

bool XServer::Open() {
  // Process-wide, so it covers errors on SDL's connection too.
  XSetErrorHandler(PassOver);
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) return false;
  // Optional: without the library or its symbol fake_key_ stays null and Open still succeeds, so a
  // test must ask CanType before Key.
  xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
  if (xtst_ != nullptr) fake_key_ = dlsym(xtst_, "XTestFakeKeyEvent");
  return true;
}

// The first mask names the modifiers to change, the second their new values. Caps without num
// passes LockMask | Mod2Mask and then LockMask, which also turns Num Lock off.
void XServer::SetLocks(bool caps, bool num) {
  // Num Lock is the second modifier in every common keymap.
  XkbLockModifiers(AsDisplay(display_), XkbUseCoreKbd, LockMask | Mod2Mask,
                   (caps ? LockMask : 0) | (num ? Mod2Mask : 0));
  XSync(AsDisplay(display_), False);
}

void XServer::Key(unsigned keycode, bool down) {
  reinterpret_cast<FakeKeyEvent>(fake_key_)(AsDisplay(display_), keycode, down ? True : False, 0);
  XSync(AsDisplay(display_), False);
}

void XServer::Focus(SDL_Window* window) {
  XSetInputFocus(AsDisplay(display_), WindowInfo(window).info.x11.window, RevertToParent,
                 CurrentTime);
  XSync(AsDisplay(display_), False);
}

void XServer::FocusElsewhere() {
  Display* display = AsDisplay(display_);
  if (other_window_ == 0) {
    other_window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    // Selected before mapping, or the MapNotify awaited below could be missed and the loop would
    // block. The wait is needed because the server refuses focus to a window that is not viewable.
    XSelectInput(display, other_window_, StructureNotifyMask);
    XMapWindow(display, other_window_);
    XEvent event;
    do {
      XWindowEvent(display, other_window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
  }
  XSetInputFocus(display, other_window_, RevertToParent, CurrentTime);
  XSync(display, False);
}

Capture XServer::Grab(SDL_Window* window) {
  const SDL_SysWMinfo info = WindowInfo(window);
  // Waits on SDL's connection, not ours: otherwise the image could be read before SDL's drawing
  // reached the server.
  XSync(info.info.x11.display, False);
  Display* display = AsDisplay(display_);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, info.info.x11.window, &attributes);
  Capture capture;
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, attributes.width,
                            attributes.height, AllPlanes, ZPixmap);
  // A failed read gives a 0 x 0 capture without bytes.
  if (image == nullptr) return capture;
  capture.width = attributes.width;
  capture.height = attributes.height;
  capture.rgb.reserve(static_cast<std::size_t>(capture.width) * capture.height * 3);
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      capture.rgb.push_back(Channel(pixel, image->red_mask));
      capture.rgb.push_back(Channel(pixel, image->green_mask));
      capture.rgb.push_back(Channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return capture;
}

void XServer::RequestClose(SDL_Window* window) {
  Display* display = AsDisplay(display_);
  const Window target = WindowInfo(window).info.x11.window;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever that client selected.
  XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
}

void XServer::Destroy(SDL_Window* window) {
  Display* display = AsDisplay(display_);
  XDestroyWindow(display, WindowInfo(window).info.x11.window);
  XSync(display, False);
}

void XServer::WatchTopLevel() {
  Display* display = AsDisplay(display_);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
}

XServer::TopLevel XServer::TopLevelSince() {
  Display* display = AsDisplay(display_);
  // Brings in what the server has sent up to now. The loop removes events as it reads them, so a
  // second call reports only newer ones.
  XSync(display, False);
  TopLevel seen;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // A window manager's own frames are made and mapped as it pleases;
    // SDL's windows are the ones it reparents.
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) ++seen.maps;
    if (event.type == ClientMessage && event.xclient.format == 32 &&
        event.xclient.message_type == XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False)) {
      seen.frame_requests.push_back(event.xclient.window);
    }
  }
  return seen;
}

unsigned long XServer::XWindowOf(SDL_Window* window) { return WindowInfo(window).info.x11.window; }

std::pair<int, int> XServer::MinimumSize(SDL_Window* window) {
  XSizeHints hints{};
  long supplied = 0;
  // Hints can exist without a minimum size; the PMinSize flag tells whether the two fields were
  // set.
  if (XGetWMNormalHints(AsDisplay(display_), WindowInfo(window).info.x11.window, &hints,
                        &supplied) == 0 ||
      (hints.flags & PMinSize) == 0) {
    return {0, 0};
  }
  return {hints.min_width, hints.min_height};
}

std::string XServer::Text(SDL_Window* window, const char* property) {
  Display* display = AsDisplay(display_);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, WindowInfo(window).info.x11.window,
                         XInternAtom(display, property, False), 0, 4096, False, AnyPropertyType,
                         &type, &format, &count, &rest, &data) == Success &&
      data != nullptr) {
    // Only in format 8 is count a number of bytes; other formats leave the text empty.
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return text;
}

bool XServer::Has(SDL_Window* window, const char* property) {
  Display* display = AsDisplay(display_);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  // Asking for a missing property still returns Success, but with type None (0), so the type
  // decides. A property set to an empty value counts as found.
  const bool found = XGetWindowProperty(display, WindowInfo(window).info.x11.window,
                                        XInternAtom(display, property, False), 0, 4, False,
                                        AnyPropertyType, &type, &format, &count, &rest,
                                        &data) == Success &&
                     type != 0;
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace gawi_test
