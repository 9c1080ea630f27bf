// Start-up and shutdown.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/version.h"
#include "platform/pc.h"

namespace app {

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
    "Usage: gawi [OPTION]... [PICTURE]\n"
    "Cut exact pieces out of 256-colour pictures with the keyboard; a PICTURE\n"
    "(PCX, PNG, GIF, BMP, JPEG...) takes the place of the start-up picture.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n"
    "\n"
    "In gawi: the arrows move the box, Ctrl with the arrows sizes it, F1 shows\n"
    "the keys, F2 saves the boxed part, F3 opens a picture, Esc quits.\n"
    "The manual: man gawi";
constexpr const char* kVersion = "gawi " GAWI_VERSION;

}  // namespace

int Run(int argc, char* argv[]) {
  const char* picture = pc::ReadCommandLine(argc, argv, kUsage, kVersion);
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
  LoadStartPicture(picture);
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

}  // namespace app
