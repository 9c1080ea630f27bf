// The host file system as the DOS layer uses it. Kept apart from
// platform/pc.h: the host's C headers define macros (O_RDONLY, SEEK_SET, ...)
// with the names that pc.h gives to the DOS constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::dos::host {

// What the host knows about one directory entry.
struct Entry {
  bool directory = false;
  bool regular = false;
  bool writable = false;     // the owner may write
  std::int64_t size = 0;
  std::int64_t mtime = 0;    // seconds since 1970
  std::int64_t mtimeNs = 0;  // and nanoseconds within that second
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// True when the name exists, also as a dangling symbolic link.
bool Exists(const std::string& path);
// Follows symbolic links; false when the entry cannot be reached.
bool Inspect(const std::string& path, Entry& entry);
// The entry itself: a symbolic link is not followed.
bool InspectEntry(const std::string& path, Entry& entry);
// The names in a directory, without "." and "..", sorted byte by byte;
// false when the directory cannot be read.
bool List(const std::string& directory, std::vector<std::string>& names);

// The process's working directory; empty when it cannot be told.
std::string WorkingDirectory();
bool ChangeDirectory(const std::string& path);
// The running executable with links resolved; empty when unknown.
std::string Executable();
// path made absolute with links resolved; empty when that fails.
std::string RealPath(const std::string& path);

struct OpenMode {
  bool read = false;
  bool write = false;
  bool create = false;
  bool truncate = false;
  bool exclusive = false;
  bool writableFile = true;  // permission of a created file
};
// A descriptor for a regular file, or -1.
int Open(const std::string& path, const OpenMode& mode);
// Bytes transferred, or -1 when the first transfer fails. Both keep going
// until the whole count is done, the file ends (Read) or the storage refuses
// (Write), which leaves a short count.
long Read(int fd, void* buffer, unsigned count);
long Write(int fd, const void* buffer, unsigned count);
// origin: 0 start, 1 current position, 2 end. The new offset, or -1.
long Seek(int fd, long offset, int origin);
void Close(int fd);
bool Rename(const std::string& from, const std::string& to);
bool Unlink(const std::string& path);

}  // namespace pc::dos::host
