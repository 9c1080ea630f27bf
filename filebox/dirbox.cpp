// The file chooser: a list of the subdirectories and the matching files of
// the working directory, and a box that walks it with the cursor keys,
// enters directories, deletes files and returns the chosen name.
//
// An entry of the list is "<" and a directory's name, or a file's 8.3 name.
// Entry 0 holds the first directory found ("." in a subdirectory) and is
// never shown; the window shows 8 entries from startNum, the current one
// (crntNum) highlighted. Each entry also keeps which file it is and that
// file's own name: a name can come to stand for another file while the
// list is shown, and the chooser acts only on the file it listed.
#include "filebox/filebox.h"
#include "filebox/paging.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "han/han.h"
#include "han/johab.h"
#include "key/key.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace {

constexpr int kEntries = 100;
constexpr std::size_t kEntryBytes = sizeof dir[0];

// Below the list, a strip of two lines for the current entry's own name;
// on the top edge, a field for the working directory's name.
constexpr int kListBottom = 90;
constexpr int kNameTop = 92;
constexpr int kNameLines = 2;
constexpr int kNameLineHeight = 16;
constexpr int kNameWidth = 112;
constexpr int kBottom = kDirBoxBottom - 2;
constexpr int kFolderLeft = 6;
constexpr int kFolderRight = 105;

constexpr unsigned kRefusedHz = 300;
constexpr unsigned kRefusedMs = 250;

constexpr std::uint8_t kEsc = 0x01;
constexpr std::uint8_t kEnter = 0x1C;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPgUp = 0x49;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPgDn = 0x51;
constexpr std::uint8_t kDel = 0x53;

// Which file each entry is, and its own name in Johab.
std::array<pc::FileId, kEntries> dirId;
std::array<std::string, kEntries> dirLong;

bool IsDirectory(int entry) { return dir[entry][0] == '<'; }

// The name the system's calls take: a directory entry without its "<".
const char* DosName(int entry) { return dir[entry] + (IsDirectory(entry) ? 1 : 0); }

// Stores a listed entry in the next place of the list.
void Store(const char* prefix, const pc::ffblk& found) {
  char* entry = dir[numFile];
  std::size_t n = 0;
  for (; n + 1 < kEntryBytes && *prefix != '\0'; ++prefix) entry[n++] = *prefix;
  for (const char* name = found.ff_name; n + 1 < kEntryBytes && *name != '\0'; ++name) entry[n++] = *name;
  dirId[numFile] = found.ff_id;
  dirLong[numFile] = Utf8ToJohab(found.ff_longname);
  ++numFile;
}

void ToneThenPause(unsigned hz) {
  pc::sound(hz);
  pc::delay(10);
  pc::nosound();
  pc::delay(200);
}

// The last part of the working directory (the drive's root as C:\), as
// the host names it (UTF-8).
std::string FolderName() {
  char cwd[4096];  // the longest path the host hands out (PATH_MAX)
  if (pc::getcwd(cwd, sizeof cwd) == nullptr) return "";
  const std::string_view path(cwd);
  const std::size_t cut = path.find_last_of('\\');
  return std::string(cut == std::string_view::npos || cut + 1 == path.size() ? path : path.substr(cut + 1));
}

// Johab text cut into lines of at most `width` pixels, without splitting a
// Korean character.
std::array<std::string, kNameLines> Lines(const std::string& text, int width) {
  std::array<std::string, kNameLines> lines;
  std::size_t line = 0;
  int used = 0;
  for (std::size_t i = 0; i < text.size() && line < kNameLines;) {
    const bool korean = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size();
    const int advance = korean ? hanDx : engDx;
    if (used + advance > width) {
      ++line;
      used = 0;
      continue;
    }
    lines[line].append(text, i, korean ? 2 : 1);
    used += advance;
    i += korean ? 2 : 1;
  }
  return lines;
}

// The list window of a box at (x, y), drawn with the chooser's objects and
// colours.
class Window {
 public:
  Window(Screen& scr, Hangul& han, int x, int y, std::uint8_t bar1, std::uint8_t c1,
         std::uint8_t c2)
      : scr_(scr), han_(han), x_(x), y_(y), bar1_(bar1), c1_(c1), c2_(c2) {}

  // An entry's name in a window row. Names stand in one column; a
  // directory's "<" and ">" stand in the margins, so that a whole 8.3 name
  // fits between them.
  void DrawName(int entry, int row, std::uint8_t color) {
    const auto y = static_cast<std::int16_t>(y_ + 5 + 10 * row);
    if (IsDirectory(entry)) han_.Out(static_cast<std::uint8_t>('<'), static_cast<std::int16_t>(x_ + 3), y, color, 0);
    han_.Out(DosName(entry), static_cast<std::int16_t>(x_ + 10), y, color, 0);
    if (IsDirectory(entry)) {
      han_.Out(static_cast<std::uint8_t>('>'), static_cast<std::int16_t>(crntX),
               static_cast<std::int16_t>(crntY), color, 0);
    }
  }

  void DrawRows() {
    for (int k = 0; k < kListRows; ++k) DrawName(startNum + k, k, c1_);
  }

  void Highlight() {
    Mark(0, c2_);
    DrawLongName();
  }
  void Unhighlight() { Mark(bar1_, c1_); }

  // The entry shown at screen pixel (px, py), or -1 for none.
  int EntryAt(int px, int py) const {
    if (px < x_ + 2 || px > x_ + 114 || py < y_ + 4 || py > y_ + 3 + 10 * kListRows) return -1;
    const int entry = startNum + (py - y_ - 4) / 10;
    return entry < numFile ? entry : -1;
  }

  void Select(int entry) {
    if (entry == crntNum) return;
    Unhighlight();
    crntNum = entry;
    Highlight();
  }

  // A move within the window redraws two rows; one that scrolls it, the
  // whole window.
  void Step(ListPosition next) {
    if (next.startNum != startNum) {
      Jump(next);
      return;
    }
    Unhighlight();
    crntNum = next.crntNum;
    Highlight();
  }

  void Jump(ListPosition next) {
    startNum = next.startNum;
    crntNum = next.crntNum;
    Redraw();
  }

  void Redraw() {
    scr_.Bar(x_ + 1, y_ + 1, x_ + 119, y_ + kListBottom - 1, static_cast<std::int8_t>(bar1_));
    DrawRows();
    Highlight();
    DrawFolder();
  }

  // The working directory's name in its field on the top edge, tall enough
  // for a Korean name.
  void DrawFolder() {
    scr_.Bar(x_ + kFolderLeft, y_ + kDirBoxTop, x_ + kFolderRight, y_ + 3, static_cast<std::int8_t>(bar1_));
    han_.Out(Lines(Utf8ToJohab(FolderName()), kFolderRight - kFolderLeft - 3)[0].c_str(),
             static_cast<std::int16_t>(x_ + kFolderLeft + 2), static_cast<std::int16_t>(y_ + kDirBoxTop), c1_, 0);
  }

 private:
  void Mark(std::uint8_t bar, std::uint8_t color) {
    const int r = crntNum - startNum;
    scr_.Bar(x_ + 2, y_ + 4 + 10 * r, x_ + 114, y_ + 13 + 10 * r, static_cast<std::int8_t>(bar));
    DrawName(crntNum, r, color);
  }

  // The current entry's own name, over as many lines as it takes.
  void DrawLongName() {
    scr_.Bar(x_ + 1, y_ + kNameTop - 1, x_ + 119, y_ + kBottom - 1, static_cast<std::int8_t>(bar1_));
    const std::array<std::string, kNameLines> lines = Lines(dirLong[crntNum], kNameWidth);
    for (int k = 0; k < kNameLines; ++k) {
      han_.Out(lines[k].c_str(), static_cast<std::int16_t>(x_ + 4),
               static_cast<std::int16_t>(y_ + kNameTop + kNameLineHeight * k), c1_, 0);
    }
  }

  Screen& scr_;
  Hangul& han_;
  int x_;
  int y_;
  std::uint8_t bar1_;
  std::uint8_t c1_;
  std::uint8_t c2_;
};

// The current entry still names the file it was listed as. An empty entry
// (past the list's end) names nothing and is taken as it is.
bool StillListed() { return dir[crntNum][0] == '\0' || pc::IsEntry(DosName(crntNum), dirId[crntNum]); }

// The current entry's name leads elsewhere now: nothing is done, the low
// tone tells so, and the list is read again.
void Refuse(Window& window, const char* mask) {
  pc::sound(kRefusedHz);
  pc::delay(kRefusedMs);
  pc::nosound();
  MakeList(mask);
  window.Redraw();
}

// Enter on the current entry: into a directory (true: the chooser goes on),
// or the file chosen into `file` (false: the chooser returns).
bool EnterCurrent(Window& window, char* file, const char* mask) {
  if (!StillListed()) {
    Refuse(window, mask);
    return true;
  }
  if (!IsDirectory(crntNum)) {
    std::strcpy(file, dir[crntNum]);
    return false;
  }
  pc::chdir(DosName(crntNum));
  MakeList(mask);
  crntNum = 1;
  startNum = 1;
  window.Redraw();
  ToneThenPause(2000);
  return true;
}

// Del on the current entry, a file.
void DeleteCurrent(Window& window, const char* mask) {
  if (!StillListed()) {
    Refuse(window, mask);
  } else if (pc::trash(dir[crntNum]) == 0 || pc::remove(dir[crntNum]) == 0) {
    // The trash keeps the file for the user to restore; where none can
    // take it, it is removed.
    MakeList(mask);
    window.Redraw();
  }
}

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
    const ListMove move = steps > 0 ? ListMove::kWheelDown : ListMove::kWheelUp;
    if (const auto next = MoveList(move, numFile, {startNum, crntNum})) window.Jump(*next);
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

char dir[100][14] = {};
int numFile = 0;
int startNum = 1;
int crntNum = 1;

void MakeList(const char* mask) {
  pc::ffblk ffblk;
  numFile = 0;
  std::memset(dir, 0, sizeof dir);
  dirId.fill({});
  dirLong.fill({});

  if (pc::findfirst("*.*", &ffblk, pc::FA_DIREC) != 0) return;
  do {
    if ((ffblk.ff_attrib & pc::FA_DIREC) != 0) Store("<", ffblk);
  } while (numFile < kEntries && pc::findnext(&ffblk) == 0);
  if (numFile == 0) numFile = 1;

  for (int found = pc::findfirst(mask, &ffblk, 0); found == 0 && numFile < kEntries;
       found = pc::findnext(&ffblk)) {
    Store("", ffblk);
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

  Scr.Bar(x + 2, y + 2, x + kDirBoxRight, y + kDirBoxBottom, static_cast<std::int8_t>(bar2));
  Scr.Bar(x, y, x + 120, y + kBottom, static_cast<std::int8_t>(bar1));
  Scr.Box(x, y, x + 120, y + kBottom, static_cast<std::int8_t>(border), 1);
  Scr.Bar(x, y + kListBottom, x + 120, y + kListBottom, static_cast<std::int8_t>(border));
  Window window(Scr, Han, x, y, bar1, c1, c2);
  window.DrawRows();
  window.Highlight();
  window.DrawFolder();

  // Enter and Del act once per press: a key must be released before it acts
  // again, also one held when the box opens.
  bool enterHeld = scan[kEnter] != 0;
  bool delHeld = scan[kDel] != 0;
  Click click;
  for (;;) {
    if (scan[kEnter] == 0) enterHeld = false;
    if (scan[kDel] == 0) delHeld = false;
    const bool doubleClicked = TakeMouse(window, click);

    // A paging key acts when it is held and its move can be made.
    std::optional<ListPosition> next;
    const auto moves = [&next](std::uint8_t key, ListMove move) {
      next = scan[key] != 0 ? MoveList(move, numFile, {startNum, crntNum}) : std::nullopt;
      return next.has_value();
    };

    if (scan[kEsc] != 0) {
      return -1;
    } else if (moves(kDown, ListMove::kDown) || moves(kUp, ListMove::kUp)) {
      window.Step(*next);
      pc::delay(100);
    } else if (moves(kPgDn, ListMove::kPageDown)) {
      window.Jump(*next);
      ToneThenPause(3000);
    } else if (moves(kPgUp, ListMove::kPageUp)) {
      window.Jump(*next);
      ToneThenPause(4000);
    } else if (moves(kEnd, ListMove::kEnd)) {
      window.Jump(*next);
      ToneThenPause(3000);
    } else if (moves(kHome, ListMove::kHome)) {
      window.Jump(*next);
      ToneThenPause(4000);
    } else if ((scan[kEnter] != 0 && !enterHeld) || doubleClicked) {
      if (scan[kEnter] != 0) enterHeld = true;
      if (!EnterCurrent(window, file, mask)) return 0;
    } else if (scan[kDel] != 0 && !delHeld && !IsDirectory(crntNum)) {
      delHeld = true;
      DeleteCurrent(window, mask);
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
