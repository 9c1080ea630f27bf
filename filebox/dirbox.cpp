// The file chooser: a list of the subdirectories and the matching files of
// the working directory, and a box that walks it with the cursor keys,
// enters directories, deletes files and returns the chosen name.
//
// An entry of the list is "<" and a directory's name, or a file's 8.3 name.
// Entry 0 holds the first directory found ("." in a subdirectory) and is
// never shown; the window shows 8 entries from startNum, the current one
// (crntNum) highlighted.
#include "filebox/filebox.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "han/han.h"
#include "key/key.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace {

constexpr int kEntries = 100;
constexpr std::size_t kEntryBytes = 13;
constexpr int kRows = 8;

constexpr std::uint8_t kEsc = 0x01;
constexpr std::uint8_t kEnter = 0x1C;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPgUp = 0x49;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPgDn = 0x51;
constexpr std::uint8_t kDel = 0x53;

bool IsDirectory(int entry) { return dir[entry][0] == '<'; }

// Stores a name in the next entry, cut to what the entry holds.
void Store(const char* prefix, const char* name) {
  char* entry = dir[numFile++];
  std::size_t n = 0;
  for (; n + 1 < kEntryBytes && *prefix != '\0'; ++prefix) entry[n++] = *prefix;
  for (; n + 1 < kEntryBytes && *name != '\0'; ++name) entry[n++] = *name;
}

void ToneThenPause(unsigned hz) {
  pc::sound(hz);
  pc::delay(10);
  pc::nosound();
  pc::delay(200);
}

// The list window of a box at (x, y), drawn with the chooser's objects and
// colours.
class Window {
 public:
  Window(Screen& scr, Hangul& han, int x, int y, std::uint8_t bar1, std::uint8_t c1,
         std::uint8_t c2)
      : scr_(scr), han_(han), x_(x), y_(y), bar1_(bar1), c1_(c1), c2_(c2) {}

  // An entry's name in a window row; a directory's name is closed by ">".
  void DrawName(int entry, int row, std::uint8_t color) {
    han_.Out(dir[entry], static_cast<std::int16_t>(x_ + 10),
             static_cast<std::int16_t>(y_ + 5 + 10 * row), color, 0);
    if (IsDirectory(entry)) {
      han_.Out(static_cast<std::uint8_t>('>'), static_cast<std::int16_t>(crntX),
               static_cast<std::int16_t>(crntY), color, 0);
    }
  }

  void DrawRows() {
    for (int k = 0; k < kRows; ++k) DrawName(startNum + k, k, c1_);
  }

  void Highlight() { Mark(0, c2_); }
  void Unhighlight() { Mark(bar1_, c1_); }

  // The entry shown at screen pixel (px, py), or -1 for none.
  int EntryAt(int px, int py) const {
    if (px < x_ + 5 || px > x_ + 110 || py < y_ + 4 || py > y_ + 3 + 10 * kRows) return -1;
    const int entry = startNum + (py - y_ - 4) / 10;
    return entry < numFile ? entry : -1;
  }

  void Select(int entry) {
    if (entry == crntNum) return;
    Unhighlight();
    crntNum = entry;
    Highlight();
  }

  // The wheel: the window moves one entry down (by 1) or up (by -1) while
  // there are entries that way, taking the current entry along at its edge.
  void Scroll(int by) {
    if (by > 0 ? startNum + kRows >= numFile : startNum <= 1) return;
    startNum += by;
    crntNum = std::clamp(crntNum, startNum, startNum + kRows - 1);
    Redraw();
  }

  void Redraw() {
    scr_.Bar(x_ + 1, y_ + 1, x_ + 119, y_ + 89, static_cast<std::int8_t>(bar1_));
    DrawRows();
    Highlight();
  }

 private:
  void Mark(std::uint8_t bar, std::uint8_t color) {
    const int r = crntNum - startNum;
    scr_.Bar(x_ + 5, y_ + 4 + 10 * r, x_ + 110, y_ + 13 + 10 * r, static_cast<std::int8_t>(bar));
    DrawName(crntNum, r, color);
  }

  Screen& scr_;
  Hangul& han_;
  int x_;
  int y_;
  std::uint8_t bar1_;
  std::uint8_t c1_;
  std::uint8_t c2_;
};

// A second click on the same entry within this many timer ticks (about
// 0.44 s) is a double click.
constexpr std::uint32_t kDoubleClickTicks = 8;

struct Click {
  int entry = -1;
  std::uint32_t at = 0;
};

// The mouse in the box: a click makes an entry the current one, the wheel
// scrolls. True for a double click on an entry, which acts as Enter.
bool TakeMouse(Window& window, Click& last) {
  for (int steps = pc::MouseWheel(); steps != 0; steps -= steps > 0 ? 1 : -1) {
    window.Scroll(steps > 0 ? 1 : -1);
  }
  int px = 0, py = 0;
  if (pc::MousePresses(pc::kMouseLeft, &px, &py) == 0) return false;
  const int entry = window.EntryAt(px, py);
  const std::uint32_t now = pc::BiosTicks();
  const bool twice = entry != -1 && entry == last.entry && now - last.at <= kDoubleClickTicks;
  last = twice ? Click{} : Click{entry, now};
  if (entry != -1) window.Select(entry);
  return twice;
}

}  // namespace

char dir[100][13] = {};
int numFile = 0;
int startNum = 1;
int crntNum = 1;

void MakeList(const char* mask) {
  pc::ffblk ffblk;
  numFile = 0;
  std::memset(dir, 0, sizeof dir);

  if (pc::findfirst("*.*", &ffblk, pc::FA_DIREC) != 0) return;
  do {
    if ((ffblk.ff_attrib & pc::FA_DIREC) != 0) Store("<", ffblk.ff_name);
  } while (numFile < kEntries && pc::findnext(&ffblk) == 0);
  if (numFile == 0) numFile = 1;

  for (int found = pc::findfirst(mask, &ffblk, 0); found == 0 && numFile < kEntries;
       found = pc::findnext(&ffblk)) {
    Store("", ffblk.ff_name);
  }
}

int DirBox(char* file, int x, int y, const char* mask) {
  Screen Scr(0x13);
  Hangul Han;
  const std::uint8_t bar1 = Scr.ColorSearch(0, 0, 50);
  const std::uint8_t bar2 = Scr.ColorSearch(0, 0, 30);
  // Names in the colour of what they are drawn on (the panel, or the
  // highlight bar in entry 0) would not show: a search that found nothing
  // near falls back to entry 0.
  std::uint8_t c1 = Scr.ColorSearch(64, 64, 0);
  if (c1 == bar1) c1 = Scr.FarthestColor(bar1);
  std::uint8_t c2 = Scr.ColorSearch(64, 64, 64);
  if (c2 == 0) c2 = Scr.FarthestColor(0);
  const std::uint8_t border = Scr.ColorSearch(20, 20, 64);
  MakeList(mask);

  Scr.Bar(x + 2, y + 2, x + 122, y + 92, static_cast<std::int8_t>(bar2));
  Scr.Bar(x, y, x + 120, y + 90, static_cast<std::int8_t>(bar1));
  Scr.Box(x, y, x + 120, y + 90, static_cast<std::int8_t>(border), 1);
  Window window(Scr, Han, x, y, bar1, c1, c2);
  window.DrawRows();
  window.Highlight();

  // Del removes one file per press: it must be released before the next.
  bool delHeld = scan[kDel] != 0;
  Click click;
  for (;;) {
    if (scan[kDel] == 0) delHeld = false;
    const bool doubleClicked = TakeMouse(window, click);

    if (scan[kEsc] != 0) {
      return -1;
    } else if (scan[kDown] != 0 && crntNum < numFile - 1) {
      if (crntNum - startNum == kRows - 1) {
        ++startNum;
        ++crntNum;
        window.Redraw();
      } else {
        window.Unhighlight();
        ++crntNum;
        window.Highlight();
      }
      pc::delay(100);
    } else if (scan[kUp] != 0 && crntNum > 1) {
      if (crntNum == startNum) {
        --startNum;
        --crntNum;
        window.Redraw();
      } else {
        window.Unhighlight();
        --crntNum;
        window.Highlight();
      }
      pc::delay(100);
    } else if (scan[kPgDn] != 0) {
      crntNum += kRows;
      startNum += kRows;
      if (crntNum >= numFile) crntNum = numFile - 1;
      if (startNum >= numFile - kRows) startNum = numFile - kRows;
      if (startNum < 1) startNum = 1;
      // An empty list keeps the current entry on the window's first row.
      if (crntNum < 1) crntNum = 1;
      window.Redraw();
      ToneThenPause(3000);
    } else if (scan[kPgUp] != 0 && crntNum > 1) {
      crntNum -= kRows;
      startNum -= kRows;
      if (crntNum < 1) crntNum = 1;
      if (startNum < 1) startNum = 1;
      window.Redraw();
      ToneThenPause(4000);
    } else if (scan[kEnd] != 0) {
      crntNum = numFile - 1;
      startNum = numFile - kRows;
      if (startNum < 1) startNum = 1;
      if (crntNum < 1) crntNum = 1;
      window.Redraw();
      ToneThenPause(3000);
    } else if (scan[kHome] != 0 && crntNum > 1) {
      crntNum = 1;
      startNum = 1;
      window.Redraw();
      ToneThenPause(4000);
    } else if ((scan[kEnter] != 0 || doubleClicked) && IsDirectory(crntNum)) {
      pc::chdir(dir[crntNum] + 1);
      MakeList(mask);
      crntNum = 1;
      startNum = 1;
      window.Redraw();
      ToneThenPause(2000);
    } else if (scan[kEnter] != 0 || doubleClicked) {
      std::strcpy(file, dir[crntNum]);
      return 0;
    } else if (scan[kDel] != 0 && !delHeld && !IsDirectory(crntNum)) {
      delHeld = true;
      // The trash keeps the file for the user to restore; where none can
      // take it, it is removed.
      if (pc::trash(dir[crntNum]) == 0 || pc::remove(dir[crntNum]) == 0) {
        MakeList(mask);
        window.Redraw();
      }
    } else {
      pc::Idle();
    }
  }
}

void Cap(char* str) {
  for (; *str != '\0'; ++str) {
    const auto b = static_cast<unsigned char>(*str);
    if (b > 0x7F) {
      // A Korean character: its second byte may look like a letter.
      if (str[1] == '\0') return;
      ++str;
    } else if (b >= 'a' && b <= 'z') {
      *str = static_cast<char>(b - 'a' + 'A');
    }
  }
}
