#include "platform/dos_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <memory>

namespace pc::dos::host {
namespace {

void Fill(const struct stat& st, Entry& entry) {
  entry.directory = S_ISDIR(st.st_mode);
  entry.regular = S_ISREG(st.st_mode);
  entry.writable = (st.st_mode & S_IWUSR) != 0;
  entry.size = st.st_size;
  entry.mtime = st.st_mtime;
  entry.mtimeNs = st.st_mtim.tv_nsec;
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

std::string Executable() {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : std::string();
}

int Open(const std::string& path, const OpenMode& mode) {
  int flags = O_CLOEXEC | O_NONBLOCK;  // a FIFO must not block the open
  flags |= mode.read && mode.write ? O_RDWR : mode.write ? O_WRONLY : O_RDONLY;
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate && mode.write) flags |= O_TRUNC;
  if (mode.exclusive && mode.create) flags |= O_EXCL;
  if (mode.write) IgnoreFileSizeSignal();
  const mode_t permission = mode.writableFile ? 0666 : 0444;
  const int fd = ::open(path.c_str(), flags, permission);
  if (fd < 0) return -1;
  // DOS opens files only: no directories, devices or pipes.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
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

long Seek(int fd, long offset, int origin) {
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  const off_t at = ::lseek(fd, offset, kWhence[origin]);
  return at < 0 || at > LONG_MAX ? -1 : static_cast<long>(at);
}

void Close(int fd) { ::close(fd); }

bool Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Unlink(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace pc::dos::host
