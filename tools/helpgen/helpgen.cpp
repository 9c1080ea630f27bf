// Draws the help picture: every key of the selection loop and of the file
// chooser, in Korean and in English, with the kit's own text and bars, and
// writes it with the kit's PCX writer.
//
//   helpgen OUT.pcx
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "han/han.h"
#include "han/johab.h"
#include "pcx/pcx.h"
#include "platform/pc.h"

namespace {

// Palette entries of the picture.
enum : std::uint8_t {
  kBlack = 0,
  kPanel = 1,      // panels behind the key lists
  kPanelEdge = 2,
  kCap = 3,        // key caps
  kCapEdge = 4,
  kCapText = 5,
  kKorean = 6,
  kEnglish = 7,
  kTitle = 8,
  kShadow = 9,
  kBackground = 16,  // 16..79: the background gradient, top to bottom
};

void SetColour(Screen& scr, std::uint8_t entry, int r, int g, int b) {
  scr.SetRGB(entry, static_cast<std::int8_t>(r), static_cast<std::int8_t>(g),
             static_cast<std::int8_t>(b), 1);
}

void MakePalette(Screen& scr) {
  scr.FillRGB(0, 256, 0, 0, 0, 1);
  SetColour(scr, kPanel, 4, 8, 22);
  SetColour(scr, kPanelEdge, 14, 24, 48);
  SetColour(scr, kCap, 52, 52, 56);
  SetColour(scr, kCapEdge, 30, 30, 36);
  SetColour(scr, kCapText, 4, 4, 12);
  SetColour(scr, kKorean, 63, 63, 63);
  SetColour(scr, kEnglish, 40, 56, 63);
  SetColour(scr, kTitle, 63, 56, 16);
  SetColour(scr, kShadow, 0, 0, 6);
  for (int i = 0; i < 64; ++i) {
    SetColour(scr, static_cast<std::uint8_t>(kBackground + i), 2 + i / 8, 4 + i / 5, 14 + i / 3);
  }
}

struct Entry {
  const char* caps;     // key names, '|' between separate caps
  const char* korean;   // Johab
  const char* english;
};

// Cap names that stand for a mouse with its left or right button pressed.
constexpr const char* kMouseLeftCap = "mouse-left";
constexpr const char* kMouseRightCap = "mouse-right";

// A mouse seen from above, 9 x 12, the pressed button lit; returns its width.
int DrawMouse(Hangul& han, int x, int y, bool left) {
  han.Bar(x + 1, y, x + 7, y + 11, kCap);
  han.Bar(x, y + 1, x + 8, y + 10, kCap);
  const int button = left ? x + 1 : x + 5;
  han.Bar(button, y + 1, button + 2, y + 4, kTitle);
  han.Bar(x + 4, y, x + 4, y + 4, kCapEdge);
  han.Bar(x, y + 5, x + 8, y + 5, kCapEdge);
  return 9;
}

// Caps drawn as small raised keys, one after another from x.
int DrawCaps(Hangul& han, const char* caps, int x, int y) {
  std::string names = caps;
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t bar = names.find('|', start);
    const std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    int width = 0;
    if (name == kMouseLeftCap || name == kMouseRightCap) {
      width = DrawMouse(han, x, y - 1, name == kMouseLeftCap);
    } else {
      width = static_cast<int>(name.size()) * 8 + 4;
      han.Bar(x + 1, y + 1, x + width, y + 11, kCapEdge);
      han.Bar(x, y, x + width - 1, y + 10, kCap);
      han.Out(name.c_str(), static_cast<std::int16_t>(x + 2), static_cast<std::int16_t>(y + 2), kCapText, 0);
    }
    x += width + 3;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return x;
}

void DrawPanel(Hangul& han, int x1, int y1, int x2, int y2) {
  han.Bar(x1 + 3, y1 + 3, x2 + 3, y2 + 3, kShadow);
  han.Bar(x1, y1, x2, y2, kPanel);
  han.Box(x1, y1, x2, y2, kPanelEdge, 1);
}

// One key a row: caps, then the Korean words at koreanX, then the English
// ones. Caps starting with '>' belong to the key in the row above (keys of
// its dialog) and stand indented.
void DrawRows(Hangul& han, const Entry* entries, int count, int x, int y, int koreanX) {
  constexpr int kRowPitch = 16;
  for (int i = 0; i < count; ++i) {
    const int row = y + i * kRowPitch;
    const bool inDialog = entries[i].caps[0] == '>';
    const int capsEnd = DrawCaps(han, entries[i].caps + (inDialog ? 1 : 0), inDialog ? x + 14 : x, row + 2);
    han.Out(entries[i].korean, static_cast<std::int16_t>(std::max(koreanX, capsEnd)),
            static_cast<std::int16_t>(row), kKorean, 0);
    han.Out(entries[i].english, static_cast<std::int16_t>(crntX + 6), static_cast<std::int16_t>(row + 5),
            kEnglish, 0);
  }
}

// One key in two rows: caps above, the Korean and English words below.
void DrawStacked(Hangul& han, const Entry* entries, int count, int x, int y) {
  for (int i = 0; i < count; ++i) {
    const int row = y + i * 29;
    DrawCaps(han, entries[i].caps, x, row);
    han.Out(entries[i].korean, static_cast<std::int16_t>(x + 12), static_cast<std::int16_t>(row + 12), kKorean, 0);
    han.Out(entries[i].english, static_cast<std::int16_t>(crntX + 6), static_cast<std::int16_t>(row + 17),
            kEnglish, 0);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: helpgen OUT.pcx\n");
    return 2;
  }
  const std::string out = "C:" + std::filesystem::absolute(argv[1]).string();

  Hangul han;
  Pcx256 pcx(0x13);
  MakePalette(han);
  for (int row = 0; row < 200; ++row) han.Bar(0, row, 319, row, static_cast<std::int8_t>(kBackground + row * 64 / 200));

  static constexpr auto title = u8"가위  도움말"_johab;
  han.Out(title, 6, 2, kTitle, 0);
  han.Out("gawi help", static_cast<std::int16_t>(crntX + 6), 6, kEnglish, 0);

  static constexpr auto move = u8"이동"_johab;
  static constexpr auto size = u8"크기"_johab;
  static constexpr auto five = u8"크게"_johab;
  static constexpr auto fast = u8"빨리"_johab;
  static constexpr auto help = u8"도움말"_johab;
  static constexpr auto save = u8"저장"_johab;
  static constexpr auto load = u8"열기"_johab;
  static constexpr auto quit = u8"끝"_johab;
  static constexpr auto tile = u8"칸"_johab;
  static constexpr auto drag = u8"끌기"_johab;
  static constexpr auto count = u8"번호"_johab;
  const Entry loopKeys[] = {
      {"\x18\x19\x1B\x1A", move, "Move"},
      {"Ctrl+|\x18\x19\x1B\x1A", size, "Size"},
      {"Caps", five, "Step 5"},
      {"Shift", fast, "Fast"},
      {"Tab|Shift+Tab", tile, "Tile"},
      {"mouse-left|mouse-right", drag, "Drag"},
      {"F1", help, "Help"},
      {"F2", save, "Save"},
      {">\x18\x19", count, "Count"},
      {"F3", load, "Load"},
      {"Esc|Alt+X", quit, "Quit"},
  };
  DrawPanel(han, 4, 20, 185, 198);
  DrawRows(han, loopKeys, 11, 9, 22, 98);

  static constexpr auto filesHeading = u8"화일 상자"_johab;
  static constexpr auto choose = u8"고르기"_johab;
  static constexpr auto page = u8"쪽"_johab;
  static constexpr auto ends = u8"처음끝"_johab;
  static constexpr auto open = u8"열기"_johab;
  static constexpr auto erase = u8"휴지통"_johab;
  static constexpr auto cancel = u8"취소"_johab;
  const Entry chooserKeys[] = {
      {"\x18\x19", choose, "Pick"},
      {"PgUp|PgDn", page, "Page"},
      {"Home|End", ends, "Ends"},
      {"Enter", open, "Open"},
      {"Del", erase, "Trash"},
      {"Esc", cancel, "Back"},
  };
  han.Out(filesHeading, 194, 2, kTitle, 0);
  han.Out("Files", static_cast<std::int16_t>(crntX + 6), 6, kEnglish, 0);
  DrawPanel(han, 190, 20, 315, 196);
  DrawStacked(han, chooserKeys, 6, 195, 24);

  if (pcx.Save(out.c_str(), 0, 0, 319, 199, pc::vram) != 0) {
    std::fprintf(stderr, "helpgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
