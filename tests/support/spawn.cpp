/*
 * Runs a child program and collects its output. Spawn builds the child's environment, finds the
 * program on that environment's PATH, points the child's streams at two in-memory files, waits for
 * it to end and only then reads them. Since files take the output instead of pipes, a child that
 * writes a lot cannot block on a full pipe while the parent waits. The remaining functions look
 * for programs and try out shell commands.
 */
#include "tests/support/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

extern char** environ;

namespace test_support {

namespace fs = std::filesystem;

namespace {

// This process's environment less its GAWI_ settings, with `env` applied.
std::vector<std::string> Environment(const std::vector<std::string>& env) {
  std::map<std::string, std::string> own;
  for (const std::string& setting : env) {
    // Splits at the first '=', so a value may contain more of them: "A=b=c" sets A to "b=c". If a
    // name is given twice, the last one wins.
    own[setting.substr(0, setting.find('='))] = setting.substr(setting.find('=') + 1);
  }
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Inherited entries that the caller names are dropped here too, so the child never sees both
    // values; the caller's own GAWI_ settings come in through the loop below.
    if (entry.rfind("GAWI_", 0) == 0 || own.contains(entry.substr(0, entry.find('=')))) continue;
    entries.push_back(entry);
  }
  for (const auto& [name, value] : own) {
    if (!value.empty()) entries.push_back(name + "=" + value);
  }
  return entries;
}

// An anonymous file that takes one of the child's output streams.
class Capture {
 public:
  // Close-on-exec keeps this descriptor out of the child, which gets only the copies that dup2
  // makes as 1 and 2.
  explicit Capture(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {}
  ~Capture() {
    if (fd_ >= 0) ::close(fd_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  int fd() const { return fd_; }
  // The child's copies share this file offset, which its writing has left at the end, so reading
  // has to rewind first.
  std::string Text() const {
    std::string text;
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  int fd_;
};

}  // namespace

Outcome Spawn(std::vector<std::string> argv, const fs::path& cwd, const std::vector<std::string>& env) {
  std::vector<std::string> entries = Environment(env);
  std::string search;
  for (const auto& entry : entries) {
    if (entry.rfind("PATH=", 0) == 0) search = entry.substr(5);
  }
  const std::optional<fs::path> program =
      argv[0].find('/') == std::string::npos ? OnPath(argv[0], search) : fs::path(argv[0]);
  std::vector<char*> envp;
  // These pointers reach into the strings of entries, as args does into argv; neither vector may
  // change until the child has started.
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);

  const Capture out("stdout");
  const Capture err("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), 2);
  Outcome outcome;
  pid_t pid = 0;
  // If any of these conditions fails, status keeps its -1 and both texts are normally empty.
  if (program && out.fd() >= 0 && err.fd() >= 0 &&
      posix_spawn(&pid, program->c_str(), &actions, nullptr, args.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 137, as a shell reports it.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = out.Text();
  outcome.err = err.Text();
  return outcome;
}

std::optional<fs::path> OnPath(const std::string& name, const std::string& search) {
  std::istringstream dirs(search);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty element in a PATH stands for the current directory, as in "/bin::/usr/bin".
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  return OnPath(name, path != nullptr ? path : "");
}

bool Succeeds(const std::string& command) {
  // The parentheses make the redirection cover the whole command line; without them, "a; b" would
  // silence only b.
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::string PythonWithPillow() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    // Importing the module tests for the interpreter and for Pillow at once, so a python3 on the
    // PATH without Pillow is passed over for the system's.
    if (Succeeds(std::string(python) + " -c 'import PIL.Image'")) return python;
  }
  return "";
}

}  // namespace test_support
