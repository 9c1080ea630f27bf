// Sprite::LoadSpr on arbitrary files.
//
// The loader either fills the object from the file or prints one of its four
// messages and ends the program. The target foresees which from the file's
// bytes. pc::exit is wrapped at link time (--wrap) so that an ending throws
// back to the target instead of ending the fuzzer: every path runs in the
// fuzzer's own process, at full speed and with its coverage seen.
#include "fuzz/fuzz_support.h"
#include "sprite/sprite.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A negative image size reaches the allocation, which must then fail as on
// a PC instead of stopping the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// What pc::exit was called with.
struct ProgramEnd {
  int status;
};

constexpr std::size_t kHeaderBytes = 256;
constexpr std::size_t kMarkAt = 32;

struct Outcome {
  bool loads = false;
  std::string message;  // when it ends the program
};

std::int16_t Field(const std::uint8_t* data, std::size_t at) {
  return static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
}

Outcome Foresee(const std::uint8_t* data, std::size_t size) {
  const std::string notSprite = "ERROR ..!!!\n\n\"SPR.qib\" is not <QUIB> file...!! \n";
  if (size < kMarkAt + 2 || Field(data, kMarkAt) != 210 || size < kHeaderBytes) return {false, notSprite};
  const std::int32_t bytes = std::int32_t{Field(data, 34)} * Field(data, 40);
  if (bytes > 65534) return {false, "Error... Image is too big..!!!"};
  if (bytes < 0) return {false, "Memory allocation error....!!!\n"};
  if (size - kHeaderBytes < static_cast<std::size_t>(bytes)) return {false, notSprite};
  return {true, ""};
}

void ExpectLoaded(const Sprite& spr, const std::uint8_t* data) {
  const auto same = [&](const void* member, std::size_t at, std::size_t n) {
    return std::memcmp(member, data + at, n) == 0;
  };
  if (spr.id != 210 || !same(&spr.numImage, 34, 2) || !same(&spr.xLen, 36, 2) || !same(&spr.yLen, 38, 2) ||
      !same(&spr.imageSize, 40, 2) || !same(&spr.startColor, 42, 1) || !same(&spr.endColor, 43, 1) ||
      !same(&spr.numColor, 44, 1) || !same(spr.startFrame, 45, 19) || !same(spr.pal, 64, 192)) {
    fuzz::Fail("the header members are not the file's fields");
  }
  const std::size_t bytes = static_cast<std::size_t>(spr.numImage * spr.imageSize);
  if (spr.image == nullptr || !same(spr.image, kHeaderBytes, bytes)) fuzz::Fail("the image is not the file's data");
  if (spr.x != 0 || spr.y != 0) fuzz::Fail("the position changed");
}

// Standard output goes into a memory file while the loader runs.
int printedFd = -1;

// Runs LoadSpr, which is to end the program with status 0; returns what it
// printed.
std::string EndingLoad() {
  std::fflush(stdout);
  const int saved = ::dup(1);
  ::ftruncate(printedFd, 0);
  ::lseek(printedFd, 0, SEEK_SET);
  ::dup2(printedFd, 1);
  bool ended = false;
  try {
    Sprite spr;
    spr.LoadSpr("SPR", 0);
  } catch (const ProgramEnd& end) {
    if (end.status != 0) fuzz::Fail("LoadSpr ended the program with a status other than 0");
    ended = true;
  }
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  if (!ended) fuzz::Fail("LoadSpr returned where it should end the program");
  std::string printed(256, '\0');
  const ssize_t n = ::pread(printedFd, printed.data(), printed.size(), 0);
  printed.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return printed;
}

}  // namespace

// pc::exit as LoadSpr reaches it.
extern "C" [[noreturn]] void __wrap__ZN2pc4exitEi(int status) { throw ProgramEnd{status}; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kScratch);
  printedFd = ::memfd_create("printed", 0);
  if (printedFd < 0) fuzz::Fail("memfd_create");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::testing::Reset();
  fuzz::WriteFile(fuzz::Scratch() / "SPR.qib", data, size);
  const Outcome outcome = Foresee(data, size);
  if (outcome.loads) {
    Sprite spr;
    spr.LoadSpr("SPR", 0);
    ExpectLoaded(spr, data);
    pc::farfree(spr.image);
  } else if (EndingLoad() != outcome.message) {
    fuzz::Fail("LoadSpr ended with another message");
  }
  return 0;
}
