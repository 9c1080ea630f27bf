// The three commands of the selection loop: save region (F2), load picture
// (F3) and help screen (F1). Each starts with the selection box erased and
// ends with the screen rebuilt from the background frame and a fresh read-out.
#include "app/app.h"
#include "filebox/filebox.h"
#include "han/johab.h"
#include "platform/pc.h"

namespace app {

namespace {

constexpr std::uint8_t kEsc = 0x01;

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

}  // namespace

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
             0) == 0) {
    ChangeFileExt(infile, infile, "PCX");
    if (Pcx.Save(infile, x1, y1, x2, y2, backgrdScr) != 0) ReportSaveFailure();
  } else {
    IgnoreUntilReleased(kEsc);
  }
  Pcx.Copy(backgrdScr, currentScr);
  PutData();
}

void LoadPicture() {
  Tone(3000, 10);
  if (DirBox(file, 100, 50, "*.pcx") == 0) {
    ChangeFileExt(file, file, "PCX");
    Pcx.Clear(0, backgrdScr);
    Pcx.FadeOut(20);
    Pcx.Clear(0, currentScr);
    Pcx.Load(file, backgrdScr, 1);
    Pcx.FadeOut(0);
    Pcx.Copy(backgrdScr, currentScr);
    Pcx.FadeIn(50);
    SearchColors();
    PutData();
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
