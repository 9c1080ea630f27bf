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

int LoadPcx(const char* path) {
  const int loaded = Pcx.Load(path, backgrdScr, 1);
  if (loaded == 0) {
    NotePicture(Pcx.header.x2 - Pcx.header.x1 + 1, Pcx.header.y2 - Pcx.header.y1 + 1);
  } else {
    NotePicture(0, 0);
  }
  return loaded;
}

int ReadPicture(const char* path, std::string& reason) {
  // The kit's loader says itself on the standard error what is wrong.
  if (IsPcx256(path)) return LoadPcx(path);
  std::int8_t colours[768];
  int width = 0;
  int height = 0;
  if (pc::ReadPicture(path, backgrdScr, colours, &width, &height) != 0) {
    reason = pc::PictureError();
    NotePicture(0, 0);
    return -1;
  }
  NotePicture(width, height);
  Scr.SetPalette(colours, 0, 256);
  Scr.GetPalette(palette, 0, 256);
  return 0;
}

void LoadStartPicture(const char* name) {
  if (name == nullptr) {
    LoadPcx(title.c_str());
    pc::SetTitle(title.c_str());
    return;
  }
  std::string reason;
  const char* path = pc::CommandLinePath(name);
  if (path == nullptr) {
    std::fprintf(stderr, "gawi: %s: %s\n", name, std::strerror(errno));
    pc::exit(1);
  }
  if (ReadPicture(path, reason) != 0) {
    // Named as the user named it.
    if (!reason.empty()) std::fprintf(stderr, "gawi: %s: %s\n", name, reason.c_str());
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
    if (ReadPicture(file, reason) != 0 && !reason.empty()) pc::FileMessage(file, reason.c_str());
  });
}

}  // namespace app
