/*
 * Runs a program to its end inside a temporary directory and gathers its exit status, output, tone
 * log and pictures for tests to check. The sandbox's constructor makes the directory and its
 * destructor deletes it, so the files of a run can be read only while the sandbox lives. Each run
 * writes its script to a hidden file there, passes the paths to the child through environment
 * variables and waits for it to exit. Snapshots are read afterwards from the directory the run
 * worked in, so both calls need the same `work`.
 */
#include "tests/e2e/gawi_run.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, so a missing tone log reads as no tones.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "gawi-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Without write and search permission on the directory its entries could not be removed. Errors
  // are dropped because a destructor must not throw.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir_, ignored);
}

Run Sandbox::Gawi(const std::string& script, const std::string& work,
                  const std::vector<std::string>& args, const std::vector<std::string>& environment,
                  const fs::path& exe) const {
  const fs::path cwd = work.empty() ? dir_ : dir_ / work;
  const fs::path script_path = dir_ / ".script";
  const fs::path tones_path = dir_ / ".tones";
  const fs::path out_path = dir_ / ".stdout";
  const fs::path err_path = dir_ / ".stderr";
  std::ofstream(script_path) << script;
  // The log of an earlier run in this sandbox would otherwise be taken for this one's.
  fs::remove(tones_path);

  // A home of its own, so that what the run deletes goes to a trash in the sandbox.
  std::error_code ignored;
  fs::create_directory(dir_ / ".home", ignored);
  std::map<std::string, std::string> own = {
      {"HOME", (dir_ / ".home").string()},
      {"XDG_DATA_HOME", (dir_ / ".home" / ".local" / "share").string()}};
  for (const std::string& setting : environment) {
    own[setting.substr(0, setting.find('='))] = setting.substr(setting.find('=') + 1);
  }
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Inherited GAWI_ settings are left out so the caller's shell cannot influence a run; those
    // given in `environment` still pass, through `own`.
    if (entry.rfind("GAWI_", 0) == 0 || own.contains(entry.substr(0, entry.find('=')))) continue;
    env_strings.push_back(entry);
  }
  for (const auto& [name, value] : own) {
    if (!value.empty()) env_strings.push_back(name + "=" + value);  // "NAME=" unsets
  }
  env_strings.push_back("GAWI_BACKEND=headless");
  env_strings.push_back("GAWI_SCRIPT=" + script_path.string());
  env_strings.push_back("GAWI_TONE_LOG=" + tones_path.string());
  std::vector<char*> envp;
  // These pointers reach into `env_strings`, which must not change from here until the spawn.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> arg_strings = {exe.empty() ? GAWI_EXE : exe.string()};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A run killed by a signal reports 128 plus its number, as shells do: SIGSEGV (11) gives 139.
    // If the spawn fails, status stays -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = Slurp(out_path);
  run.err = Slurp(err_path);
  std::istringstream tones(Slurp(tones_path));
  Tone tone{};
  while (tones >> tone.start_ms >> tone.duration_ms >> tone.hz) run.tones.push_back(tone);
  return run;
}

Image Sandbox::Snapshot(const std::string& name, const std::string& work) const {
  return ReadPng((work.empty() ? dir_ : dir_ / work) / name);
}

Image ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_RGB;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  // Three bytes a pixel with no row padding, as Image::At expects: 320 x 200 takes 192000 bytes. A
  // failed read returns a picture of width 0.
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return Image{};
  return result;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  const std::string bytes = Slurp(path);
  return {bytes.begin(), bytes.end()};
}

fs::path GawiHome() { return fs::path(GAWI_EXE).parent_path(); }

std::string PythonWithPillow() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    // Importing the module proves that Pillow is there, not just Python.
    const std::string check = std::string(python) + " -c 'import PIL.Image' >/dev/null 2>&1";
    if (std::system(check.c_str()) == 0) return python;
  }
  return "";
}

}  // namespace e2e
