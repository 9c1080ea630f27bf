#include "platform/dos_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <utility>

namespace pc::dos::host {
namespace {

void Fill(const struct stat& st, Entry& entry) {
  entry.directory = S_ISDIR(st.st_mode);
  entry.regular = S_ISREG(st.st_mode);
  entry.writable = (st.st_mode & S_IWUSR) != 0;
  entry.size = st.st_size;
  entry.mtime = st.st_mtime;
  entry.mtime_ns = st.st_mtim.tv_nsec;
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
}

// A DOS program learns of a full file from a short write; the host's file
// size limit would end the process with SIGXFSZ instead.
void IgnoreFileSizeSignal() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}


// The target of a symbolic link; empty when path is none.
std::string ReadLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Bytes stored, or -1 when the first transfer fails.
long WriteSome(int fd, const void* buffer, unsigned count) {
  const auto* bytes = static_cast<const char*>(buffer);
  unsigned done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<unsigned>(n);
  }
  return static_cast<long>(done);
}

// ---- Replacing a file ------------------------------------------------------

// The most old bytes an in-place replacement keeps to put back.
constexpr std::int64_t kMostKept = 64L << 20;
// A GAWInnnn.TMP this old that no process holds locked was left by a save
// that died; younger ones may be another program's and are left alone.
constexpr std::time_t kStaleSeconds = 60;
// As many links as the kernel follows.
constexpr int kMostLinks = 40;

struct Replacement {
  std::string target;     // the file replaced, links followed
  std::string temporary;  // the named file renamed over it; empty while unnamed
  bool unnamed = false;   // written to an unnamed file (O_TMPFILE)
  bool in_place = false;   // written to the target itself
  std::vector<char> old;  // in place: the bytes the target had
  bool spoiled = false;   // a write failed or fell short
};

// Open replacements by descriptor.
std::map<int, Replacement>& Replacements() {
  static std::map<int, Replacement> open;
  return open;
}

std::function<bool(const std::string&)>& Hook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

// One host call of a replacement, which a test may watch or make fail.
template <typename Call>
int Step(const char* name, Call call) {
  if (Hook() && !Hook()(name)) {
    if (std::string(name) == "close") call();  // a failed close still releases the descriptor
    errno = EIO;
    return -1;
  }
  return call();
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// path with its symbolic links followed to the entry they end at, which
// need not exist; empty for a loop.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth <= kMostLinks; ++depth) {
    const std::string target = ReadLink(path);
    if (target.empty()) return path;
    path = target.front() == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return std::string();
}

// A GAWInnnn.TMP that a dead save left: an old regular file nobody locks.
bool RemoveStale(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::time(nullptr) - st.st_mtime < kStaleSeconds) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

// Gives a temporary file the first free name GAWInnnn.TMP in directory,
// removing stale ones on the way: make(name) creates it, 0 or -1 with errno
// EEXIST when the name is taken (by a file, a directory, a dangling link).
template <typename Make>
bool NameTemporary(const std::string& directory, std::string& name, Make make) {
  for (int n = 1; n <= 99; ++n) {
    char base[13];
    std::snprintf(base, sizeof base, "GAWI%04d.TMP", n);
    name = directory + "/" + base;
    if (make(name) == 0) return true;
    if (errno != EEXIST) break;
    if (RemoveStale(name) && make(name) == 0) return true;
  }
  name.clear();
  return false;
}

// Bytes of a whole buffer at offset; false when any is not stored.
bool WriteAllAt(int fd, const char* bytes, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// The new file beside the target, locked while it is written, with the
// target's mode and owner; -1 when the directory takes none or the owner
// cannot be kept.
int OpenBeside(Replacement& r, const struct stat* old, bool writable_file) {
  const std::string directory = DirectoryOf(r.target);
  // A new picture gets the usual mode: what the umask leaves of rw-rw-rw-.
  const mode_t mode = old != nullptr ? 0600 : writable_file ? 0666 : 0444;
  int fd = Step("open unnamed", [&] { return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
  r.unnamed = fd >= 0;
  if (!r.unnamed && errno != EACCES && errno != EROFS) {
    NameTemporary(directory, r.temporary, [&](const std::string& name) {
      fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
      return fd >= 0 ? 0 : -1;
    });
  }
  if (fd < 0) return -1;
  ::flock(fd, LOCK_EX);
  const bool same_owner = old == nullptr || (old->st_uid == ::geteuid() && old->st_gid == ::getegid());
  const bool kept = old == nullptr ||
                    ((same_owner || Step("fchown", [&] { return ::fchown(fd, old->st_uid, old->st_gid); }) == 0) &&
                     Step("fchmod", [&] { return ::fchmod(fd, old->st_mode & 07777); }) == 0);
  if (!kept) {
    ::close(fd);
    if (!r.temporary.empty()) ::unlink(r.temporary.c_str());
    r.temporary.clear();
    return -1;
  }
  return fd;
}

// The target itself, opened for writing with its old bytes kept; -1 when it
// is too large to keep.
int OpenInPlace(Replacement& r) {
  OpenMode mode;
  mode.read = true;
  mode.write = true;
  const int fd = Open(r.target, mode);
  if (fd < 0) return -1;
  struct stat st;
  bool kept = ::fstat(fd, &st) == 0 && st.st_size <= kMostKept;
  if (kept) {
    try {
      r.old.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      kept = false;
    }
  }
  if (kept) kept = ::pread(fd, r.old.data(), r.old.size(), 0) == static_cast<ssize_t>(r.old.size());
  if (!kept) {
    ::close(fd);
    return -1;
  }
  r.in_place = true;
  return fd;
}

int OpenReplacement(const std::string& path, bool writable_file) {
  Replacement r;
  r.target = FollowLinks(path);
  if (r.target.empty()) return -1;
  struct stat st;
  const bool exists = ::stat(r.target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return -1;
  // Read-only is what this user may not write: root, groups and ACLs count.
  if (exists && (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, r.target.c_str(), W_OK, AT_EACCESS) != 0)) return -1;
  int fd = -1;
  if (!exists || st.st_nlink == 1) fd = OpenBeside(r, exists ? &st : nullptr, writable_file);
  if (fd < 0 && exists) fd = OpenInPlace(r);
  if (fd < 0) return -1;
  Replacements()[fd] = std::move(r);
  return fd;
}

// Flushes the directory so that a rename in it lasts; a directory that
// cannot be opened for reading is left to the file system.
bool SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool synced = Step("fsync directory", [&] { return ::fsync(fd); }) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

bool FinishBeside(int fd, Replacement& r) {
  bool done = !r.spoiled && Step("fsync", [&] { return ::fsync(fd); }) == 0;
  if (done && r.unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    done = NameTemporary(DirectoryOf(r.target), r.temporary, [&](const std::string& name) {
      return Step("link", [&] { return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW); });
    });
  }
  done = Step("close", [&] { return ::close(fd); }) == 0 && done;
  done = done && Step("rename", [&] { return ::rename(r.temporary.c_str(), r.target.c_str()); }) == 0;
  if (!done) {
    if (!r.temporary.empty()) ::unlink(r.temporary.c_str());
    return false;
  }
  return SyncDirectory(DirectoryOf(r.target));
}

// Puts the old bytes back into the target.
void Restore(int fd, const Replacement& r) {
  Step("restore", [&] {
    return WriteAllAt(fd, r.old.data(), r.old.size(), 0) && ::ftruncate(fd, static_cast<off_t>(r.old.size())) == 0 &&
                   ::fsync(fd) == 0
               ? 0
               : -1;
  });
}

bool FinishInPlace(int fd, Replacement& r) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  const bool done = !r.spoiled && end >= 0 && Step("truncate", [&] { return ::ftruncate(fd, end); }) == 0 &&
                    Step("fsync", [&] { return ::fsync(fd); }) == 0;
  if (!done) Restore(fd, r);
  if (Step("close", [&] { return ::close(fd); }) == 0) return done;
  // What the close lost may be the new bytes: put the old ones back.
  OpenMode mode;
  mode.write = true;
  const int again = Open(r.target, mode);
  if (again >= 0) {
    Restore(again, r);
    ::close(again);
  }
  return false;
}

}  // namespace

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool Inspect(const std::string& path, Entry& entry) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  Fill(st, entry);
  return true;
}

bool InspectEntry(const std::string& path, Entry& entry) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  Fill(st, entry);
  return true;
}

bool List(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return false;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return true;
}

std::string WorkingDirectory() {
  const std::unique_ptr<char, void (*)(void*)> path(::getcwd(nullptr, 0), std::free);
  return path ? std::string(path.get()) : std::string();
}

bool ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string Executable() { return ReadLink("/proc/self/exe"); }

std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : std::string();
}

int Open(const std::string& path, const OpenMode& mode) {
  if (mode.write) IgnoreFileSizeSignal();
  if (mode.replace) return OpenReplacement(path, mode.writable_file);
  int flags = O_CLOEXEC | O_NONBLOCK;  // a FIFO must not block the open
  flags |= mode.read && mode.write ? O_RDWR : mode.write ? O_WRONLY : O_RDONLY;
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate && mode.write) flags |= O_TRUNC;
  if (mode.exclusive && mode.create) flags |= O_EXCL;
  const mode_t permission = mode.writable_file ? 0666 : 0444;
  const int fd = ::open(path.c_str(), flags, permission);
  if (fd < 0) return -1;
  // DOS opens files only: no directories, devices or pipes. On a regular
  // file O_NONBLOCK changes nothing, so it stays.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long Read(int fd, void* buffer, unsigned count) {
  auto* bytes = static_cast<char*>(buffer);
  unsigned done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<unsigned>(n);
  }
  return static_cast<long>(done);
}

long Write(int fd, const void* buffer, unsigned count) {
  const long written = WriteSome(fd, buffer, count);
  if (written != static_cast<long>(count)) {
    if (const auto it = Replacements().find(fd); it != Replacements().end()) it->second.spoiled = true;
  }
  return written;
}

long Seek(int fd, long offset, int origin) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  const off_t at = ::lseek(fd, offset, kWhence[origin]);
  return at < 0 || at > LONG_MAX ? -1 : static_cast<long>(at);
}

long Length(int fd) {
  struct stat st;
  return ::fstat(fd, &st) != 0 || st.st_size > LONG_MAX ? -1 : static_cast<long>(st.st_size);
}

bool Close(int fd) {
  std::map<int, Replacement>& open = Replacements();
  const auto it = open.find(fd);
  if (it == open.end()) return ::close(fd) == 0;
  Replacement r = std::move(it->second);
  open.erase(it);
  return r.in_place ? FinishInPlace(fd, r) : FinishBeside(fd, r);
}

bool Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Unlink(const std::string& path) { return ::unlink(path.c_str()) == 0; }

namespace testing {

void OnReplacementCall(std::function<bool(const std::string&)> hook) { Hook() = std::move(hook); }

}  // namespace testing

}  // namespace pc::dos::host
