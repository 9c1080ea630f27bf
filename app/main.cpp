// Start-up and shutdown.
#include <string>

#include "app/app.h"
#include "app/version.h"
#include "platform/pc.h"

namespace {

// The directory that holds the executable, without a trailing backslash.
std::string HomeDirectory(const char* argv0) {
  std::string path = pc::ProgramPath(argv0);
  const auto cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return ".";
  return path.substr(0, cut);
}

// The working directory, however long; empty when there is none (it was
// removed), in which case the end of the run changes nothing.
std::string CurrentDirectory() {
  for (std::size_t size = 128; size <= 65536; size *= 2) {
    std::string path(size, '\0');
    if (pc::getcwd(path.data(), static_cast<int>(size)) != nullptr) {
      path.resize(path.find('\0'));
      return path;
    }
  }
  return {};
}

constexpr const char* kUsage =
    "Usage: gawi [OPTION]\n"
    "Cut exact pieces out of 256-colour PCX pictures with the keyboard.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n"
    "\n"
    "In gawi: the arrows move the box, Ctrl with the arrows sizes it, F1 shows\n"
    "the keys, F2 saves the boxed part, F3 opens a picture, Esc quits.\n"
    "The manual: man gawi";
constexpr const char* kVersion = "gawi " GAWI_VERSION;

// A picture named on the command line is not opened yet: refused, so that
// nobody takes the start-up picture for it.
void RefusePicture(const char* picture) {
  if (picture == nullptr) return;
  pc::FileMessage(picture, "a picture named on the command line is not opened yet; open it with F3");
  pc::exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace app;
  RefusePicture(pc::ReadCommandLine(argc, argv, kUsage, kVersion));
  const std::string home = HomeDirectory(argv[0]);
  help = home + "\\help.pcx";
  title = home + "\\art.pcx";
  cwd = CurrentDirectory();
  step = 1;
  xSize = ySize = 16;

  backgrdScr = static_cast<unsigned char*>(pc::farmalloc(pc::kFrameBytes));
  if (backgrdScr == nullptr) pc::exit(0);
  // A missing start-up picture fades in on black, not on stale memory.
  Pcx.Clear(0, backgrdScr);
  Scr.SetMode(0x13);
  Pcx.Load(title.c_str(), backgrdScr, 1);
  Pcx.FadeOut(0);
  Pcx.Copy(backgrdScr, currentScr);
  Pcx.FadeIn(200);
  Tone(1000, 50);
  SearchColors();

  SelectionLoop();

  pc::farfree(backgrdScr);
  if (!cwd.empty()) pc::chdir(cwd.c_str());
  return 0;
}
