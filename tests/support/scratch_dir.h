// Scratch host directories for tests, and a working directory that comes
// back when a test ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

// A fresh host directory under the system's temporary directory, named by
// its real path (no symbolic link on the way) and of mode 0755, so that a
// child that dropped root to nobody can enter it. At the end it goes with
// everything in it, whatever permissions a test took away. Throws when it
// cannot be made.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // The entry as a host path string.
  std::string Host(const std::string& name) const { return (path_ / name).string(); }
  // The same entry as the program names it: drive C: is the host's root.
  std::string Dos(const std::string& name = "") const;
  // The names in the directory itself, in the order the host lists them.
  std::vector<std::string> Names() const;

 private:
  fs::path path_;
};

// Makes `dir` the process's working directory for the object's lifetime.
class WorkingDir {
 public:
  explicit WorkingDir(const fs::path& dir);
  ~WorkingDir();
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  fs::path saved_;
};

}  // namespace test_support
