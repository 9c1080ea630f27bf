// Pictures the desktop hands over: one named on the command line, which takes
// the place of the start-up picture, and files dropped on the window.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "platform/pc.h"

namespace app {

namespace {

// A 256-colour PCX picture as the kit's loader takes it: the maker byte, then
// 8 bits a pixel in one plane. PCX files of other depths are read like the
// other formats.
bool IsPcx256(const char* path) {
  const int handle = pc::open(path, pc::kRead | pc::kBinary);
  if (handle == -1) return false;
  PCXHEADER header;
  const bool pcx = pc::read(handle, &header, sizeof header) == static_cast<int>(sizeof header) &&
                   header.maker == 0x0A && header.bpp == 8 && header.nplanes == 1;
  pc::close(handle);
  return pcx;
}

}  // namespace

int ReadPicture(const char* path, std::string& reason) {
  if (IsPcx256(path)) {
    if (Pcx.Load(path, backgrdScr, 1) == 0) return 0;
    reason = "damaged PCX picture";
    return -1;
  }
  std::int8_t colours[768];
  if (pc::ReadPicture(path, backgrdScr, colours) != 0) {
    reason = pc::PictureError();
    return -1;
  }
  Scr.SetPalette(colours, 0, 256);
  Scr.GetPalette(palette, 0, 256);
  return 0;
}

void LoadStartPicture(const char* name) {
  if (name == nullptr) {
    Pcx.Load(title.c_str(), backgrdScr, 1);
    pc::SetTitle(title.c_str());
    return;
  }
  std::string reason;
  const char* path = pc::CommandLinePath(name);
  if (path == nullptr) reason = std::strerror(errno);
  if (path == nullptr || ReadPicture(path, reason) != 0) {
    std::fprintf(stderr, "gawi: %s: %s\n", name, reason.c_str());
    pc::exit(1);
  }
  pc::SetTitle(path);
}

void OpenDroppedPicture(const char* path) {
  Tone(3000, 10);
  const std::string name = path;
  const std::size_t cut = name.find_last_of('\\');
  // Its directory becomes the current one, as entering it in the chooser does.
  pc::chdir(cut <= 2 ? name.substr(0, cut + 1).c_str() : name.substr(0, cut).c_str());
  ShowPicture(path, [](const char* file) {
    std::string reason;
    if (ReadPicture(file, reason) != 0) std::fprintf(stderr, "gawi: %s: %s\n", file, reason.c_str());
  });
}

}  // namespace app
