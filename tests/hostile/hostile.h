// Shared pieces of the hostile-input tests: a scratch host directory, host
// file access, PCX files put together byte by byte, and checks that run in a
// child process (as an unprivileged user, with a file size limit, in a mount
// namespace of their own).
#pragma once

#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hostile {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A fresh host directory (mode 0755, so that an unprivileged child can enter
// it), removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // The same entry as the program names it: drive C: is the host's root.
  std::string Dos(const std::string& name = "") const;
  std::vector<std::string> Names() const;

 private:
  fs::path path_;
};

Bytes ReadHostFile(const fs::path& path);
void WriteHostFile(const fs::path& path, const Bytes& bytes);

// A PCX header with the given window, bytes per line, planes and bits.
struct Header {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int bpl = -1;  // -1: the width
  int nplanes = 1;
  int bpp = 8;
};
Bytes PcxHeader(const Header& h);
// 0x0C and 768 palette bytes, entry i = (i, 255 - i, 7i mod 256).
Bytes PcxTrailer();
// A w x h picture of one-byte pixels (x + 3y) mod 0xC0, with PcxTrailer.
Bytes PcxPicture(int w, int h);
Bytes Concat(std::initializer_list<Bytes> parts);

// Runs body in a forked child and returns its exit status (128 + signal when
// killed). Exit 0 means it held, kSkipped that the child could not set up
// what it needed; anything else is a failure the child explained on stderr.
inline constexpr int kSkipped = 77;
int InChild(const std::function<int()>& body);
// In a child: drops root to the user nobody. False when that cannot be done;
// a process that is not root is left as it is.
bool DropRoot();
// In a child: reports a failed check on stderr; the child's result then is 1.
int ChildFailure(const std::string& what);

}  // namespace hostile

// The outcome of InChild in a test body (GTEST_SKIP works only there).
#define HOSTILE_EXPECT_CHILD(status)                                                  \
  do {                                                                                \
    const int childStatus = (status);                                                 \
    if (childStatus == ::hostile::kSkipped) GTEST_SKIP() << "the child could not set up"; \
    EXPECT_EQ(childStatus, 0) << "the child reported a failure (its stderr is above)"; \
  } while (false)
