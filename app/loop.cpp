// The region selection loop and its size read-out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "platform/pc.h"

namespace app {

namespace {

// Scan codes the loop polls.
constexpr std::uint8_t kEsc = 0x01;
constexpr std::uint8_t kTab = 0x0F;
constexpr std::uint8_t kCtrl = 0x1D;
constexpr std::uint8_t kX = 0x2D;
constexpr std::uint8_t kLeftShift = 0x2A;
constexpr std::uint8_t kRightShift = 0x36;
constexpr std::uint8_t kAlt = 0x38;
constexpr std::uint8_t kF1 = 0x3B;
constexpr std::uint8_t kF2 = 0x3C;
constexpr std::uint8_t kF3 = 0x3D;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kDown = 0x50;

// Keys that ended a dialog or the help screen, ignored until released.
bool ignored[128];
// Keys that went down since the previous pass, as the keyboard routine marks
// them in asc. A key pressed and released within one pause, or a chord typed
// faster than a pass (Ctrl+Right, Alt+X), still acts once, as if it had been
// held for a pass.
bool pressed[128];

bool Held(std::uint8_t key) { return (scan[key] != 0 || pressed[key]) && !ignored[key]; }

void TakePressedKeys() {
  pc::disable();
  for (int key = 0; key < 128; ++key) {
    pressed[key] = asc[key] != 0;
    asc[key] = 0;
  }
  pc::enable();
}

void ForgetKeysPressedSoFar() {
  pc::disable();
  for (auto& key : asc) key = 0;
  pc::enable();
}

// True when the read-out last drawn reached past the panel and shadow that
// PutData draws under its text (numbers of six digits and more): redrawn in
// place, it would leave the end of its old text on the screen.
bool ReadoutOutgrewItsPanel() {
  constexpr int kTextLeft = 3;
  constexpr int kShadowRight = 202;
  return kTextLeft + static_cast<int>(std::strlen(buf)) * engDx > kShadowRight + 1;
}

// A key stops being ignored once released, or pressed anew (released and
// pressed again within one pass).
void ForgetReleasedKeys() {
  for (int key = 0; key < 128; ++key) {
    if (scan[key] == 0 || pressed[key]) ignored[key] = false;
  }
}

// Tab acts once per press, so that each press is one tile.
bool Tapped(std::uint8_t key) { return pressed[key] && !ignored[key]; }

// The first place at or after 0 on the grid of `size` through `at` where a box
// of that size lies inside 0 .. extent - 1; `at` itself when there is none.
int FirstOnGrid(int at, int size, int extent) {
  const int first = (at % size + size) % size;
  return first + size <= extent ? first : at;
}

// The last such place; `at` itself when there is none.
int LastOnGrid(int at, int size, int extent) {
  const int first = FirstOnGrid(at, size, extent);
  if (first + size > extent) return at;
  return first + (extent - size - first) / size * size;
}

// Tab: the box steps by its own size to the next tile of the picture in
// reading order, to the first tile of the next row past the right edge, and
// to the first tile of the picture past the last row; Shift+Tab steps back
// the same way. The box keeps its size and its corners their order.
void StepBox(bool back) {
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  int toLeft = left;
  int toTop = top;
  if (!back) {
    toLeft = left + width;
    if (toLeft + width > pictureWidth) {
      toLeft = FirstOnGrid(left, width, pictureWidth);
      toTop = top + height;
      if (toTop + height > pictureHeight) toTop = FirstOnGrid(top, height, pictureHeight);
    }
  } else {
    toLeft = left - width;
    if (toLeft < 0) {
      toLeft = LastOnGrid(left, width, pictureWidth);
      toTop = top - height;
      if (toTop < 0) toTop = LastOnGrid(top, height, pictureHeight);
    }
  }
  x1 += toLeft - left;
  x2 += toLeft - left;
  y1 += toTop - top;
  y2 += toTop - top;
}

// The mouse: the left button draws the box from where it went down to where
// the pointer is; the right button carries the box along.
bool drawing = false;
bool carrying = false;
int carriedX = 0, carriedY = 0;  // where the carrying pointer was last pass

// Presses and releases made so far, for instance inside a command, are not
// for the loop.
void ForgetMouseSoFar() {
  int x = 0, y = 0;
  for (const int button : {pc::kMouseLeft, pc::kMouseRight}) {
    pc::MousePresses(button, &x, &y);
    pc::MouseReleases(button, &x, &y);
  }
  drawing = carrying = false;
}

// Where the button's drag stands: at the pointer while it is held, else where
// it was let go. False once the button is up.
bool DragPoint(int button, unsigned held, int pointerX, int pointerY, int& x, int& y) {
  int upX = 0, upY = 0;
  const bool released = pc::MouseReleases(button, &upX, &upY) > 0;
  const bool down = (held & (1u << button)) != 0;
  x = down || !released ? pointerX : upX;
  y = down || !released ? pointerY : upY;
  return down;
}

// Returns true while a button is held.
bool TakeMouse() {
  int x = 0, y = 0;
  const unsigned held = pc::MouseStatus(&x, &y);
  int pressX = 0, pressY = 0;
  if (pc::MousePresses(pc::kMouseLeft, &pressX, &pressY) > 0) {
    x1 = x2 = pressX;
    y1 = y2 = pressY;
    drawing = true;
  }
  if (drawing) {
    drawing = DragPoint(pc::kMouseLeft, held, x, y, x2, y2);
    dx = x2 - x1;
    dy = y2 - y1;
  }
  if (pc::MousePresses(pc::kMouseRight, &pressX, &pressY) > 0) {
    carriedX = pressX;
    carriedY = pressY;
    carrying = true;
  }
  if (carrying) {
    int toX = 0, toY = 0;
    carrying = DragPoint(pc::kMouseRight, held, x, y, toX, toY);
    x2 += toX - carriedX;
    y2 += toY - carriedY;
    carriedX = toX;
    carriedY = toY;
  }
  return held != 0;
}

}  // namespace

void NotePicture(int width, int height) {
  const bool read = width > 0 && height > 0;
  pictureWidth = read ? std::min(width, 320) : 320;
  pictureHeight = read ? std::min(height, 200) : 200;
}

void IgnoreUntilReleased(std::uint8_t key) { ignored[key & 0x7F] = true; }

void SelectionLoop() {
  StartSelectionLoop();
  while (SelectionPass()) {
  }
}

void StartSelectionLoop() {
  // Keys pressed during the start-up fade and already released belonged to
  // the start-up; a key still held acts as held.
  ForgetKeysPressedSoFar();
  pc::MouseReset();
  pc::MouseShow();
  Pcx.Box(x1, y1, x2, y2, boxColor, 0);
}

bool SelectionPass() {
  TakePressedKeys();
  ForgetReleasedKeys();
  if (Held(kUp)) y2 -= step;
  if (Held(kDown)) y2 += step;
  if (Held(kLeft)) x2 -= step;
  if (Held(kRight)) x2 += step;
  // A drag is followed closely, as the Shift key does for the keys.
  const bool dragged = TakeMouse();

  step = CAPS ? 5 : 1;

  if (Held(kEsc) || (Held(kAlt) && Held(kX))) return false;

  if (CTRL || pressed[kCtrl]) {
    dx = x2 - x1;
    dy = y2 - y1;
  }
  x1 = x2 - dx;
  y1 = y2 - dy;
  if (Tapped(kTab)) StepBox(SHIFT || pressed[kLeftShift] || pressed[kRightShift]);

  Pcx.Box(ox1, oy1, ox2, oy2, boxColor, 0);

  bool command = true;
  if (Held(kF2)) {
    SaveRegion();
  } else if (Held(kF3)) {
    LoadPicture();
  } else if (Held(kF1)) {
    HelpScreen();
  } else if (const char* dropped = pc::TakeDroppedFile(); dropped != nullptr) {
    OpenDroppedPicture(dropped);
  } else {
    command = false;
  }
  // Keys pressed inside a command belonged to it.
  if (command) {
    ForgetKeysPressedSoFar();
    ForgetMouseSoFar();
  }

  // The read-out keeps to the half of the screen away from the first corner.
  if (oy1 <= 100 && y1 > 100) {
    Pcx.Copy(backgrdScr, currentScr);
    y = 1;
  } else if (oy1 >= 100 && y1 < 100) {
    Pcx.Copy(backgrdScr, currentScr);
    y = 180;
  }

  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  if (width != xSize || height != ySize || oy != y) {
    if (ReadoutOutgrewItsPanel()) Pcx.Copy(backgrdScr, currentScr);
    xSize = width;
    ySize = height;
    PutData();
  }
  oy = y;

  Pcx.Box(x1, y1, x2, y2, boxColor, 0);

  pc::delay(SHIFT || dragged ? 10 : 100);

  ox1 = x1;
  oy1 = y1;
  ox2 = x2;
  oy2 = y2;
  return true;
}

void PutData() {
  std::snprintf(buf, sizeof buf, "xSize=%3d. ySize=%3d. ", std::abs(x2 - x1) + 1,
                std::abs(y2 - y1) + 1);
  Scr.Bar(2, y + 2, 202, y + 12, bar2);
  Scr.Bar(0, y, 200, y + 10, bar1);
  Han.Out(buf, 3, static_cast<std::int16_t>(y + 1), static_cast<std::uint8_t>(c1), 0);
}

}  // namespace app
