// The three commands of the selection loop: save region (F2), load picture
// (F3) and help screen (F1). Each starts with the selection box erased and
// ends with the screen rebuilt from the background frame and a fresh read-out.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/app.h"
#include "filebox/filebox.h"
#include "filebox/filename.h"
#include "han/johab.h"
#include "key/keys.h"
#include "platform/pc.h"

#include <cstring>

namespace app {

namespace {

constexpr std::size_t kPathBytes = 100;

// A count that would not fit the name: a short low tone, the name unchanged.
constexpr unsigned kCountRefusedHz = 200;
constexpr unsigned kCountRefusedMs = 60;
constexpr std::size_t kBaseNameBytes = 8;

constexpr auto kSavePrompt = u8"저장할 화일이름을 입력하세요.. "_johab;
constexpr auto kSaveFailed = u8"저장하지 못했습니다."_johab;

// Waits for a key that goes down now (not one held since before) and returns it.
std::uint8_t WaitForNewKey() {
  keyValue = 0;
  while (keyValue == 0) pc::Idle();
  return keyValue;
}

// A save that failed is told apart from a saved file: a low tone and a message
// in the dialog until a key is pressed.
void ReportSaveFailure() {
  Scr.Bar(31, 81, 289, 109, bar1);
  Han.Out(kSaveFailed.c_str(), 35, 82,
          static_cast<std::uint8_t>(c2), 0);
  Han.Out("Save failed: press a key", 36, 99, static_cast<std::uint8_t>(c1), 0);
  Tone(300, 250);
  IgnoreUntilReleased(WaitForNewKey());
}

// A typed save name is a DOS path: into `path` with the extension PCX on
// its last part. False when no DOS file can have that name: one with a
// space, or without a base name (nothing before its dot, or only a drive or
// a directory). A directory that does not exist fails the save itself.
bool SavePath(const char* typed, char (&path)[kPathBytes]) {
  if (std::strchr(typed, ' ') != nullptr) return false;
  const char* base = typed;
  for (const char* c = typed; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
  }
  if (*base == '\0' || *base == '.') return false;
  const auto directory = static_cast<std::size_t>(base - typed);
  std::memcpy(path, typed, directory);
  ChangeFileExt(base, path + directory, "PCX");
  return true;
}

void CountOn(char* name, std::int16_t len) {
  if (!CountName(name, 1, len)) Tone(kCountRefusedHz, kCountRefusedMs);
}

void CountBack(char* name, std::int16_t len) {
  if (!CountName(name, -1, len)) Tone(kCountRefusedHz, kCountRefusedMs);
}

// Up and Down in the save dialog count the name on and back.
constexpr Hangul::EditKey kCountKeys[] = {{kUp, CountOn}, {kDown, CountBack}};

}  // namespace

bool CountName(char* name, int by, int len) {
  const std::string text = name;
  const std::size_t dot = std::min(text.find('.'), text.size());
  const std::string base = text.substr(0, dot);
  std::size_t digits = base.size();
  while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9') --digits;
  const std::string number = base.substr(digits);

  std::string counted;
  if (number.empty()) {
    if (by < 0) return false;
    counted = "1";
  } else {
    const unsigned long long value = std::stoull(number);
    if (by < 0 && value == 0) return false;
    counted = std::to_string(by < 0 ? value - 1 : value + 1);
    // A number written with leading zeros keeps its width.
    if (number[0] == '0' && counted.size() < number.size()) {
      counted.insert(0, number.size() - counted.size(), '0');
    }
  }
  const std::string result = base.substr(0, digits) + counted + text.substr(dot);
  if (digits + counted.size() > kBaseNameBytes || result.size() > static_cast<std::size_t>(len)) {
    return false;
  }
  std::memcpy(name, result.c_str(), result.size() + 1);
  return true;
}

void Tone(unsigned hz, unsigned ms) {
  pc::sound(hz);
  pc::delay(ms);
  pc::nosound();
}

void SearchColors() {
  bar1 = static_cast<std::int8_t>(Scr.ColorSearch(0, 0, 50));
  c1 = static_cast<std::int8_t>(Scr.ColorSearch(64, 64, 0));
  c2 = static_cast<std::int8_t>(Scr.ColorSearch(64, 64, 64));
  // Where the picture has no colour near the wanted ones the searches fall
  // back to entry 0: text in its panel's colour, or a box XORed with 0,
  // would not show at all.
  const auto panel = static_cast<std::uint8_t>(bar1);
  if (c1 == bar1) c1 = static_cast<std::int8_t>(Scr.FarthestColor(panel));
  if (c2 == bar1) c2 = static_cast<std::int8_t>(Scr.FarthestColor(panel));
  boxColor = c2 != 0 ? c2 : static_cast<std::int8_t>(Scr.FarthestColor(0));
  if (boxColor == 0) boxColor = -1;  // a one-colour palette: invert the index
}

void SaveRegion() {
  Scr.Bar(32, 82, 292, 112, bar2);
  Scr.Bar(30, 80, 290, 110, bar1);
  Pcx.Box(30, 80, 290, 110, static_cast<std::int8_t>(Scr.ColorSearch(20, 20, 60)), 1);
  Han.Out(kSavePrompt.c_str(), 35, 82, static_cast<std::uint8_t>(c2), 0);
  Cap(infile);
  Han.Out("File name : ", 36, 99, static_cast<std::uint8_t>(c1), 0);
  Tone(3000, 10);
  if (Han.In(infile, 12, 125, 99, static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(bar1), 8,
             0, kCountKeys) == 0) {
    char path[kPathBytes];
    const bool named = SavePath(infile, path);
    if (named && std::strlen(path) < sizeof infile) std::strcpy(infile, path);
    if (!named || Pcx.Save(path, x1, y1, x2, y2, backgrdScr) != 0) ReportSaveFailure();
  } else {
    IgnoreUntilReleased(kEsc);
  }
  Pcx.Copy(backgrdScr, currentScr);
  PutData();
}

void ShowPicture(const char* path, void (*read)(const char* path)) {
  Pcx.Clear(0, backgrdScr);
  Pcx.FadeOut(20);
  Pcx.Clear(0, currentScr);
  read(path);
  pc::SetTitle(path);
  Pcx.FadeOut(0);
  Pcx.Copy(backgrdScr, currentScr);
  Pcx.FadeIn(50);
  SearchColors();
  PutData();
}

void LoadPicture() {
  Tone(3000, 10);
  if (DirBox(file, 100, 50, "*.pcx") == 0) {
    ChangeFileExt(file, file, "PCX");
    ShowPicture(file, [](const char* path) { LoadPcx(path); });
  } else {
    Pcx.Copy(backgrdScr, currentScr);
    PutData();
    IgnoreUntilReleased(kEsc);
  }
}

void HelpScreen() {
  processScr = static_cast<unsigned char*>(pc::farmalloc(pc::kFrameBytes));
  if (processScr == nullptr) pc::exit(0);
  Scr.GetPalette(pal, 0, 256);
  Pcx.FadeOut(20);
  Pcx.Clear(0, currentScr);
  // An unreadable help picture shows black, not stale memory.
  Pcx.Clear(0, processScr);
  Pcx.Load(help.c_str(), processScr, 1);
  Pcx.FadeOut(0);
  Pcx.Copy(processScr, currentScr);
  Pcx.FadeIn(50);
  Tone(2000, 100);
  IgnoreUntilReleased(WaitForNewKey());
  Pcx.FadeOut(10);
  Pcx.Clear(0, currentScr);
  Scr.SetPalette(pal, 0, 256);
  Scr.GetPalette(palette, 0, 256);
  Pcx.FadeOut(0);
  Pcx.Copy(backgrdScr, currentScr);
  Pcx.FadeIn(50);
  PutData();
  pc::farfree(processScr);
  processScr = currentScr;
}

}  // namespace app
