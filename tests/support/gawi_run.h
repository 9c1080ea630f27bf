// Runs the gawi executable on the headless backend with a key script, in a
// scratch directory of its own, and collects what it produced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn.h"

namespace test_support {

// One line of the tone log.
struct Tone {
  std::uint64_t start_ms;
  std::uint64_t duration_ms;
  unsigned hz;
};

struct Run : Outcome {
  std::vector<Tone> tones;
};

class Sandbox {
 public:
  const std::filesystem::path& dir() const { return dir_.path(); }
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
  ScratchDir dir_;
};

// The directory that holds the build's gawi executable and its pictures.
std::filesystem::path GawiHome();

}  // namespace test_support
