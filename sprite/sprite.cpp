// SPRITE: sprite files and transparent drawing of image blocks.
#include "sprite/sprite.h"

#include <cstddef>
#include <cstdio>

#include "filebox/filename.h"
#include "screen/clipping.h"

std::int8_t keyColor = 0;

namespace {

constexpr long kHeaderSkip = 32;
constexpr std::int16_t kSpriteMark = 210;
constexpr std::int32_t kMaxImageBytes = 65534;

// yl rows of xl block bytes, each followed by skip bytes not drawn; the
// frame rows are 320 bytes apart.
void DrawTransparent(unsigned char* dest, const std::int8_t* data, int xl, int yl, int skip) {
  for (int row = 0; row < yl; ++row) {
    for (int i = 0; i < xl; ++i) {
      if (*data != keyColor) *dest = static_cast<unsigned char>(*data);
      ++data;
      ++dest;
    }
    data += skip;
    dest += kFrameWidth - xl;
  }
}

// True when all size bytes arrived.
bool ReadField(int handle, void* field, unsigned size) {
  return pc::read(handle, field, size) == static_cast<int>(size);
}

// The program ends through its normal exit sequence, the file closed.
[[noreturn]] void EndProgram(int handle) {
  pc::close(handle);
  pc::exit(0);
}

[[noreturn]] void NotASprite(int handle, const char* name) {
  std::printf("ERROR ..!!!\n\n\"%s\" is not <QUIB> file...!! \n", name);
  EndProgram(handle);
}

}  // namespace

Sprite::Sprite() : Screen(0x13) { Init(); }

Sprite::Sprite(const char* file, std::int8_t set) : Screen(0x13) {
  Init();
  LoadSpr(file, set);
}

void Sprite::Init() {
  x = 0;
  y = 0;
  xLen = 0;
  yLen = 0;
  image = nullptr;
}

void Sprite::PutSpr(int xx, int yy, int xl, int yl, const std::int8_t* data,
                    unsigned char* screen) {
  if (data == nullptr || !BlockInFrame(xx, yy, xl, yl)) return;
  DrawTransparent(screen + yy * kFrameWidth + xx, data, xl, yl, 0);
}

void Sprite::PutSprClip(int xx, int yy, int xl, int yl, const std::int8_t* data,
                        unsigned char* screen) {
  dataYInc = 0;
  if (data == nullptr) return;
  std::ptrdiff_t dataStart;
  if (!ClipBlock(xx, yy, xl, yl, dataStart)) return;
  DrawTransparent(screen + yy * kFrameWidth + xx, data + dataStart, xl, yl, dataYInc);
}

void Sprite::LoadSpr(const char* file, std::int8_t /*set*/) {
  char name[13];
  ChangeFileExt(file, name, "qib");
  const int handle = pc::open(name, pc::kRead | pc::kBinary);
  if (handle == -1) {
    std::printf("<%s> open error ..!!", name);
    pc::exit(0);
  }
  pc::lseek(handle, kHeaderSkip, pc::kSeekStart);
  // A file that ends inside its header is no sprite file either.
  if (!ReadField(handle, &id, sizeof id) || id != kSpriteMark) NotASprite(handle, name);
  const bool complete =
      ReadField(handle, &numImage, sizeof numImage) && ReadField(handle, &xLen, sizeof xLen) &&
      ReadField(handle, &yLen, sizeof yLen) && ReadField(handle, &imageSize, sizeof imageSize) &&
      ReadField(handle, &startColor, sizeof startColor) &&
      ReadField(handle, &endColor, sizeof endColor) &&
      ReadField(handle, &numColor, sizeof numColor) &&
      ReadField(handle, startFrame, sizeof startFrame) && ReadField(handle, pal, sizeof pal);
  if (!complete) NotASprite(handle, name);
  const std::int32_t bytes = static_cast<std::int32_t>(numImage) * imageSize;
  if (bytes > kMaxImageBytes) {
    std::printf("Error... Image is too big..!!!");
    EndProgram(handle);
  }
  // A negative size gets here too; no heap has that much.
  image = static_cast<std::int8_t*>(pc::farmalloc(static_cast<unsigned long>(bytes)));
  if (image == nullptr) {
    std::printf("Memory allocation error....!!!\n");
    EndProgram(handle);
  }
  if (!ReadField(handle, image, static_cast<unsigned>(bytes))) {
    pc::farfree(image);
    image = nullptr;
    NotASprite(handle, name);
  }
  pc::close(handle);
}
