// What the fuzz targets share: a scratch directory that only the target
// writes, fuzz input taken apart byte by byte, and key-event streams made
// from it for the headless machine.
#pragma once

#include "platform/testing.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// How much of the file system a target may change.
enum class Reach {
  kScratch,     // the target writes only into its scratch directory
  kEverywhere,  // the target walks directories and deletes or writes where it
                // stands: everything but the scratch directory and the
                // fuzzer's own directories (corpus, artifacts) is made
                // read-only first, in a mount namespace of the process's own
};

// Sets up the scratch directory; call from LLVMFuzzerInitialize with its
// arguments (they name the directories libFuzzer writes). With kEverywhere
// the process ends with kCannotProtect when the file system cannot be
// protected (no mount namespaces here, as in many containers).
inline constexpr int kCannotProtect = 77;
void Init(int* argc, char*** argv, Reach reach);

// The scratch directory (host path), emptied by ClearScratch.
const std::filesystem::path& Scratch();
void ClearScratch();
// The working directory back to the scratch directory.
void EnterScratch();

// A host path as the program names it: drive C: is the host's root.
std::string Dos(const std::filesystem::path& host);
void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);

// The fuzz input, read from the front; past its end every byte reads as 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A number in 0 .. n - 1 (n at least 1).
  int Below(int n) { return Byte() % n; }
  // A little-endian 16-bit number.
  std::uint16_t Word() {
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  // A little-endian 24-bit number with its sign: -8388608 .. 8388607.
  std::int32_t Signed24() {
    const std::uint32_t low = Word();
    const std::uint32_t value = low | std::uint32_t{Byte()} << 16;
    return static_cast<std::int32_t>(value << 8) >> 8;
  }
  std::size_t Left() const { return size_ - at_; }
  // Everything not yet read.
  std::vector<std::uint8_t> Rest() {
    std::vector<std::uint8_t> rest(data_ + at_, data_ + size_);
    at_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Decodes the rest of the input into key events (key down, key up, taps of
// any length, raw scan-code bytes) and schedules them on the headless machine
// from start_ms on, at most about 10 s of them. Then every key is let go and
// Esc is tapped `escapes` times, 700 ms apart, so that a dialog, a chooser
// and the loop around them all end. Returns the time of the last event; the
// hang guard fires 20 s after it.
std::uint64_t ScheduleKeyStream(Input& input, std::uint64_t start_ms, int escapes);

// True when the frame equals `before` outside the rectangle from (left, top)
// to (right, bottom), inclusive (compared with memcmp: no per-byte coverage).
bool SameOutside(const unsigned char* frame, const unsigned char* before, int left, int top, int right,
                 int bottom);

// Ends the process with a message on stderr: a property did not hold.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
