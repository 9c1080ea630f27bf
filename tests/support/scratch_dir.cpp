/*
 * Makes and removes the scratch directories and switches the working directory, each change being
 * undone by a destructor. The destructors use the error_code overloads, since an exception leaving
 * one would end the test process.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>

#include "tests/support/host_files.h"

namespace test_support {

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X's in place, so the string must be writable and holds the real name
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "gawi-test.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
  path_ = fs::canonical(pattern);
  // mkdtemp creates the directory with mode 0700, hence the widening here.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests take permissions away; give them back so that everything goes.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // An entry is visited before the iterator descends into it, so a locked directory is opened up
  // by the loop body just before the next increment enters it.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows symbolic links and could alter a file outside the scratch
    // directory.
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::Dos(const std::string& name) const {
  // Appending an empty name would leave a trailing slash on the path.
  return DosPath(name.empty() ? path_ : path_ / name);
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  return names;
}

WorkingDir::WorkingDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }

WorkingDir::~WorkingDir() {
  std::error_code ignored;
  fs::current_path(saved_, ignored);
}

}  // namespace test_support
