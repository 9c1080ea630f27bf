// Sprite::LoadSpr on arbitrary files.
//
// The loader either fills the object from the file or prints one of its four
// messages and ends the program. The target foresees which from the file's
// bytes; a load runs in the fuzzer's process (full coverage), an ending runs
// in a forked child whose exit and standard output are checked.
#include "fuzz/fuzz_support.h"  // first: see platform/pc.h
#include "sprite/sprite.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A negative image size reaches the allocation, which must then fail as on
// a PC instead of stopping the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

constexpr std::size_t kHeaderBytes = 256;
constexpr std::size_t kMarkAt = 32;

// Child exit statuses.
constexpr int kEnded = 42;     // the program ended through its exit sequence
constexpr int kReturned = 43;  // LoadSpr came back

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

// Runs LoadSpr in a child and returns what it printed; the child must end
// through the program's exit sequence.
std::string EndingLoad() {
  std::fflush(nullptr);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) fuzz::Fail("pipe");
  const pid_t child = ::fork();
  if (child < 0) fuzz::Fail("fork");
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Registered last, so it runs first in the exit sequence.
    std::atexit([] {
      std::fflush(stdout);
      ::_exit(kEnded);
    });
    Sprite spr;
    spr.LoadSpr("SPR", 0);
    ::_exit(kReturned);
  }
  ::close(pipeFds[1]);
  std::string printed;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) printed.append(chunk, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) fuzz::Fail("LoadSpr crashed in the child");
  if (WEXITSTATUS(status) == kReturned) fuzz::Fail("LoadSpr returned where it should end the program");
  if (WEXITSTATUS(status) != kEnded) fuzz::Fail("the child ended otherwise");
  return printed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kScratch);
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
