// DOS files by handle and by stream, on host files.
#include "platform/pc.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace pc {

// A stream reads through a handle of its own.
struct FILE {
  int handle;
};

namespace {

// DOS gives a program 20 handles, the first five to the standard devices.
constexpr int kFirstHandle = 5;
constexpr int kHandles = 15;

// Host descriptors of the open handles, -1 for a free one; plain data, so
// it is usable during static initialisation.
constinit int host_fd[kHandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The host descriptor of an open handle, or -1.
int HostFd(int handle) {
  const int slot = handle - kFirstHandle;
  return slot >= 0 && slot < kHandles ? host_fd[slot] : -1;
}

}  // namespace

int open(const char* path, int access, unsigned permission) {
  int* const slot = std::find(std::begin(host_fd), std::end(host_fd), -1);
  if (slot == std::end(host_fd)) return -1;
  dos::host::OpenMode mode;
  mode.write = (access & (kWrite | kReadWrite)) != 0;
  mode.read = (access & kReadWrite) != 0 || !mode.write;
  mode.create = (access & kCreate) != 0;
  mode.truncate = (access & kTruncate) != 0;
  mode.exclusive = (access & kExclusive) != 0;
  mode.replace = mode.write && mode.create && (access & kReplace) != 0;
  // Only an explicit read-only permission makes a read-only file.
  mode.writable_file = (permission & (kPermRead | kPermWrite)) != kPermRead;
  std::string host;
  const bool named = mode.create ? dos::ResolveTarget(path, host) : dos::ResolveExisting(path, host);
  if (!named) return -1;
  const int fd = dos::host::Open(host, mode);
  if (fd < 0) return -1;
  *slot = fd;
  return kFirstHandle + static_cast<int>(slot - std::begin(host_fd));
}

int read(int handle, void* buffer, unsigned count) {
  const int fd = HostFd(handle);
  return fd < 0 ? -1 : static_cast<int>(dos::host::Read(fd, buffer, count));
}

int write(int handle, const void* buffer, unsigned count) {
  const int fd = HostFd(handle);
  return fd < 0 ? -1 : static_cast<int>(dos::host::Write(fd, buffer, count));
}

long lseek(int handle, long offset, int origin) {
  const int fd = HostFd(handle);
  return fd < 0 ? -1 : dos::host::Seek(fd, offset, origin);
}

long filelength(int handle) {
  const int fd = HostFd(handle);
  return fd < 0 ? -1 : dos::host::Length(fd);
}

int close(int handle) {
  const int fd = HostFd(handle);
  if (fd < 0) return -1;
  host_fd[handle - kFirstHandle] = -1;
  return dos::host::Close(fd) ? 0 : -1;
}

int rename(const char* from, const char* to) {
  std::string host_from;
  std::string host_to;
  if (!dos::ResolveExisting(from, host_from) || !dos::ResolveTarget(to, host_to)) return -1;
  return dos::host::Rename(host_from, host_to) ? 0 : -1;
}

int remove(const char* path) {
  std::string host;
  if (!dos::ResolveExisting(path, host)) return -1;
  // DOS removes files only, and never a read-only one. A link is removed as
  // itself: the file it points to has no say.
  dos::host::Entry entry;
  if (dos::host::InspectEntry(host, entry) && (entry.directory || !entry.writable)) return -1;
  return dos::host::Unlink(host) ? 0 : -1;
}

FILE* fopen(const char* path, const char* mode) {
  // Streams read only: "r" with "b" or "t", which change nothing here.
  if (mode == nullptr || mode[0] != 'r' || std::string(mode + 1).find_first_not_of("bt") != std::string::npos) {
    return nullptr;
  }
  const int handle = open(path, kRead | kBinary);
  if (handle == -1) return nullptr;
  FILE* stream = new (std::nothrow) FILE{handle};
  if (stream == nullptr) close(handle);
  return stream;
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
  if (stream == nullptr || size == 0) return 0;
  const std::size_t wanted = size * std::min(count, SIZE_MAX / size);
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < wanted) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(wanted - done, 0x8000));
    const int n = read(stream->handle, bytes + done, chunk);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
    if (static_cast<unsigned>(n) < chunk) break;
  }
  return done / size;
}

int fclose(FILE* stream) {
  if (stream == nullptr) return -1;
  const int result = close(stream->handle);
  delete stream;
  return result;
}

}  // namespace pc
