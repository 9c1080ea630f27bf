// Messages on the standard error device, where a person who started gawi
// from the desktop menu finds them (the session's log) as well as one at a
// terminal.
#include "platform/pc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace pc {

namespace {

bool Absolute(const std::string& path) {
  return !path.empty() && (path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':'));
}

// `path` as the host names it: the host path it leads to (relative to the
// working directory when `path` is relative and stays below it), or `path`
// itself when it leads nowhere.
std::string HostName(const char* path) {
  std::string host;
  if (!dos::ResolveTarget(path, host)) return path;
  if (Absolute(path)) return host;
  const std::string cwd = dos::host::WorkingDirectory();
  const std::string prefix = cwd == "/" ? cwd : cwd + "/";
  if (host.size() > prefix.size() && host.compare(0, prefix.size(), prefix) == 0) {
    return host.substr(prefix.size());
  }
  return host;
}

// Why `path` cannot be opened for reading, as the host tells it now.
std::string Reason(const char* path) {
  std::string host;
  if (!dos::ResolveExisting(path, host)) return std::strerror(ENOENT);
  const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st{};
  const bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (known && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!known || !S_ISREG(st.st_mode)) return "not a regular file";
  // It opens now: what failed was DOS's table of handles, all in use.
  return std::strerror(EMFILE);
}

}  // namespace

void FileMessage(const char* path, const char* what) {
  const std::string reason = what != nullptr ? what : Reason(path);
  std::fprintf(stderr, "gawi: %s: %s\n", HostName(path).c_str(), reason.c_str());
}

}  // namespace pc
