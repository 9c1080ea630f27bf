/*
 * Runs the program under test inside a sandbox directory and collects its outcome. Gawi passes the
 * script and the tone log's path through environment variables, waits for Spawn's outcome, then
 * parses the log into the Run it returns.
 */
#include "tests/support/gawi_run.h"

#include <sstream>

#include "tests/support/host_files.h"

namespace test_support {

namespace fs = std::filesystem;

Run Sandbox::Gawi(const std::string& script, const std::string& work, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, const fs::path& exe) const {
  const fs::path script_path = dir_ / ".script";
  const fs::path tones_path = dir_ / ".tones";
  WriteHostText(script_path, script);
  // Tones left by an earlier run in this sandbox must not be read as this run's.
  fs::remove(tones_path);

  // A home of its own, so that what the run deletes goes to a trash in the sandbox.
  fs::create_directory(dir_ / ".home");
  std::vector<std::string> env = {"HOME=" + (dir_ / ".home").string(),
                                  "XDG_DATA_HOME=" + (dir_ / ".home" / ".local" / "share").string(),
                                  "GAWI_BACKEND=headless", "GAWI_SCRIPT=" + script_path.string(),
                                  "GAWI_TONE_LOG=" + tones_path.string()};
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<std::string> argv = {exe.empty() ? GAWI_EXE : exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());

  Run run;
  // Fills only the Outcome part of run; the tones are added below.
  static_cast<Outcome&>(run) = Spawn(argv, work.empty() ? dir() : dir_ / work, env);
  std::istringstream tones(ReadHostText(tones_path));
  // Three numbers make one tone; reading stops at the first incomplete or malformed triple.
  Tone tone{};
  while (tones >> tone.start_ms >> tone.duration_ms >> tone.hz) run.tones.push_back(tone);
  return run;
}

Image Sandbox::Snapshot(const std::string& name, const std::string& work) const {
  return ReadPng((work.empty() ? dir() : dir_ / work) / name);
}

fs::path GawiHome() { return fs::path(GAWI_EXE).parent_path(); }

}  // namespace test_support
