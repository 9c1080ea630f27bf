// The picture conversion driver: picture files of the common formats, read
// with SDL2_image, as 8-bit pixels and a 256-entry palette of 6-bit DAC
// components. Pictures of more colours than that are reduced with
// libimagequant once, on load.
#include "platform/pc.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libimagequant.h>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace pc {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kColours = 256;
// Larger files are no pictures anyone would cut pieces from at 320 x 200.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;
// The DAC keeps 6 of the 8 bits of a component.
constexpr int kDroppedBits = 2;

std::string last_error;

int Fail(std::string reason) {
  last_error = std::move(reason);
  return -1;
}

std::int8_t Dac(std::uint8_t component) { return static_cast<std::int8_t>(component >> kDroppedBits); }

// The whole file, or false with the reason.
bool ReadFile(const std::string& host, std::vector<unsigned char>& bytes, std::string& reason) {
  dos::host::Entry entry;
  if (!dos::host::Inspect(host, entry)) {
    reason = std::strerror(errno);
    return false;
  }
  if (entry.directory) {
    reason = std::strerror(EISDIR);
    return false;
  }
  if (entry.size > kMaxFileBytes) {
    reason = std::strerror(EFBIG);
    return false;
  }
  errno = 0;
  const int fd = dos::host::Open(host, dos::host::OpenMode{.read = true});
  if (fd < 0) {
    // The host refuses devices and pipes without an errno of its own.
    reason = errno != 0 ? std::strerror(errno) : "not a regular file";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(entry.size));
  const long n = dos::host::Read(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
  const int read_error = errno;
  dos::host::Close(fd);
  if (n < 0) {
    reason = std::strerror(read_error);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(n));
  return true;
}

// The decoders below SDL2_image print their own warnings and errors on
// stderr; the program tells what went wrong in one line of its own.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The formats are told apart by their contents; the file's extension helps
// only with a format that has no mark of its own (TGA).
Surface Decode(const std::vector<unsigned char>& bytes, const std::string& host) {
  const std::size_t dot = host.find_last_of("./");
  const std::string extension = dot != std::string::npos && host[dot] == '.' ? host.substr(dot + 1) : "";
  const QuietStderr quiet;
  return Surface(IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                                  extension.c_str()),
                 SDL_FreeSurface);
}

// An indexed picture as it is: its own indices and its colours.
void CopyIndexed(SDL_Surface* picture, unsigned char* screen, std::int8_t* colours) {
  const SDL_Palette* palette = picture->format->palette;
  std::fill(colours, colours + 3 * kColours, std::int8_t{0});
  for (int i = 0; i < std::min(palette->ncolors, kColours); ++i) {
    colours[3 * i] = Dac(palette->colors[i].r);
    colours[3 * i + 1] = Dac(palette->colors[i].g);
    colours[3 * i + 2] = Dac(palette->colors[i].b);
  }
  const int width = std::min(picture->w, kWidth);
  const int height = std::min(picture->h, kHeight);
  SDL_LockSurface(picture);
  for (int y = 0; y < height; ++y) {
    std::memcpy(screen + y * kWidth, static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch,
                static_cast<std::size_t>(width));
  }
  SDL_UnlockSurface(picture);
}

// RGBA pixels of the part of the picture the frame shows, row after row.
// A transparent pixel is (0, 0, 0, 0); a partly transparent one is laid
// over black, as the frame around a small picture is, and made opaque.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<liq_color> rgba;
  bool transparent = false;
};

Pixels ShownPixels(SDL_Surface* picture) {
  Pixels pixels;
  pixels.width = std::min(picture->w, kWidth);
  pixels.height = std::min(picture->h, kHeight);
  pixels.rgba.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch;
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint8_t* p = row + 4 * x;
      const unsigned a = p[3];
      if (a == 0) {
        pixels.rgba.push_back({0, 0, 0, 0});
        pixels.transparent = true;
        continue;
      }
      const auto over = [a](unsigned c) { return static_cast<unsigned char>((c * a + 127) / 255); };
      pixels.rgba.push_back({over(p[0]), over(p[1]), over(p[2]), 255});
    }
  }
  return pixels;
}

void PutColour(std::int8_t* colours, int index, const liq_color& c) {
  colours[3 * index] = Dac(c.r);
  colours[3 * index + 1] = Dac(c.g);
  colours[3 * index + 2] = Dac(c.b);
}

// The key of a colour as the DAC holds it; transparent pixels have their own.
std::uint32_t DacKey(const liq_color& c) {
  if (c.a == 0) return 0xFFFFFFFFu;
  return std::uint32_t{c.r} >> kDroppedBits << 12 | std::uint32_t{c.g} >> kDroppedBits << 6 |
         std::uint32_t{c.b} >> kDroppedBits;
}

// A picture whose pixels have at most 256 colours as the DAC holds them:
// one entry each, in the order they first appear, transparent first.
bool ExactColours(const Pixels& pixels, unsigned char* screen, std::int8_t* colours) {
  std::unordered_map<std::uint32_t, int> entries;
  if (pixels.transparent) entries.emplace(DacKey({0, 0, 0, 0}), 0);
  std::vector<unsigned char> indices(pixels.rgba.size());
  std::fill(colours, colours + 3 * kColours, std::int8_t{0});
  for (std::size_t i = 0; i < pixels.rgba.size(); ++i) {
    const auto [at, added] = entries.emplace(DacKey(pixels.rgba[i]), static_cast<int>(entries.size()));
    if (added) {
      if (at->second >= kColours) return false;
      PutColour(colours, at->second, pixels.rgba[i]);
    }
    indices[i] = static_cast<unsigned char>(at->second);
  }
  for (int y = 0; y < pixels.height; ++y) {
    std::memcpy(screen + y * kWidth, indices.data() + static_cast<std::size_t>(y) * pixels.width,
                static_cast<std::size_t>(pixels.width));
  }
  return true;
}

// More colours than the DAC has entries: reduced to 256, dithered, with the
// two bits the DAC drops left out of the choice. The transparent pixels'
// entry, if any, becomes entry 0.
// Frees what libimagequant made.
struct LiqFree {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

bool ReducedColours(Pixels& pixels, unsigned char* screen, std::int8_t* colours) {
  // On one thread: for 64000 pixels the spare threads of the library's
  // thread pool cost more in busy waiting (a core each) than they save.
  omp_set_num_threads(1);
  const std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), kColours) != LIQ_OK ||
      liq_set_min_posterization(attr.get(), kDroppedBits) != LIQ_OK) {
    return false;
  }
  const std::unique_ptr<liq_image, LiqFree> image(
      liq_image_create_rgba(attr.get(), pixels.rgba.data(), pixels.width, pixels.height, 0));
  liq_result* quantized = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK) return false;
  const std::unique_ptr<liq_result, LiqFree> result(quantized);
  liq_set_dithering_level(result.get(), 1.0f);
  std::vector<unsigned char> indices(pixels.rgba.size());
  if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) != LIQ_OK) {
    return false;
  }
  const liq_palette* palette = liq_get_palette(result.get());
  // Entry order: a transparent one swapped with entry 0. The library may
  // give transparent pixels more than one entry: they all take entry 0.
  std::vector<unsigned char> order(palette->count);
  for (unsigned i = 0; i < palette->count; ++i) order[i] = static_cast<unsigned char>(i);
  for (unsigned i = 0; i < palette->count; ++i) {
    if (palette->entries[i].a == 0) std::swap(order[0], order[i]);
  }
  std::fill(colours, colours + 3 * kColours, std::int8_t{0});
  std::vector<unsigned char> place(palette->count);
  for (unsigned i = 0; i < palette->count; ++i) {
    place[order[i]] = palette->entries[order[i]].a == 0 ? 0 : static_cast<unsigned char>(i);
    if (palette->entries[order[i]].a != 0) PutColour(colours, static_cast<int>(i), palette->entries[order[i]]);
  }
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      screen[y * kWidth + x] = place[indices[static_cast<std::size_t>(y) * pixels.width + x]];
    }
  }
  return true;
}

}  // namespace

int ReadPicture(const char* path, unsigned char* screen, std::int8_t* colours, int* width, int* height) {
  std::string host;
  if (path == nullptr || !dos::ResolveExisting(path, host)) return Fail(std::strerror(ENOENT));
  std::vector<unsigned char> bytes;
  std::string reason;
  if (!ReadFile(host, bytes, reason)) return Fail(reason);
  if (bytes.empty()) return Fail("an empty file");
  const Surface picture = Decode(bytes, host);
  if (!picture) {
    const std::string why = IMG_GetError();
    if (why == "Unsupported image format") return Fail("not a picture in a format gawi reads");
    return Fail("damaged picture (" + why + ")");
  }
  *width = std::min(picture->w, kWidth);
  *height = std::min(picture->h, kHeight);
  if (picture->format->format == SDL_PIXELFORMAT_INDEX8 && picture->format->palette != nullptr) {
    CopyIndexed(picture.get(), screen, colours);
    return 0;
  }
  const Surface rgba(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) return Fail(std::string("cannot convert the picture (") + SDL_GetError() + ")");
  SDL_LockSurface(rgba.get());
  Pixels pixels = ShownPixels(rgba.get());
  SDL_UnlockSurface(rgba.get());
  if (ExactColours(pixels, screen, colours)) return 0;
  if (!ReducedColours(pixels, screen, colours)) return Fail("cannot reduce the picture to 256 colours");
  return 0;
}

const char* PictureError() { return last_error.c_str(); }

}  // namespace pc
