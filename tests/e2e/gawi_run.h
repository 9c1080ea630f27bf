// Runs the gawi executable on the headless backend with a key script, in a
// scratch directory of its own, and collects what it produced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct Tone {
  std::uint64_t start_ms;
  std::uint64_t duration_ms;
  unsigned hz;
};

// An RGB picture as a snapshot shows it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

struct Run {
  int status = -1;        // exit status
  std::string out;        // standard output
  std::string err;        // standard error
  std::vector<Tone> tones;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  // Runs gawi with `script` in `work` (a directory below the sandbox, or the
  // sandbox itself when empty), with `args` after the program's name.
  // Snapshots named in the script are relative to it. Its home is the
  // sandbox's .home (HOME, XDG_DATA_HOME), unless `environment`
  // ("NAME=value", "NAME=" to unset) says otherwise. `exe` is the program
  // to run (a copy of gawi; empty: the build's).
  Run Gawi(const std::string& script, const std::string& work = "",
           const std::vector<std::string>& args = {},
           const std::vector<std::string>& environment = {},
           const std::filesystem::path& exe = {}) const;
  // A snapshot the script wrote.
  Image Snapshot(const std::string& name, const std::string& work = "") const;

 private:
  std::filesystem::path dir_;
};

Image ReadPng(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
// The directory that holds the gawi executable and its pictures.
std::filesystem::path GawiHome();
// A Python interpreter with Pillow, or "" when there is none.
std::string PythonWithPillow();

}  // namespace e2e
