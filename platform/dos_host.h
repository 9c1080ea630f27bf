// The host file system as the DOS layer uses it. Kept apart from
// platform/pc.h: the host's C headers define macros (O_RDONLY, SEEK_SET, ...)
// with the names that pc.h gives to the DOS constants.
#pragma once

#include <cstdint>
#include <functional>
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
  std::int64_t mtime_ns = 0;  // and nanoseconds within that second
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
  bool writable_file = true;  // permission of a created file
  bool replace = false;      // with create and write: see Open
};
// A descriptor for a regular file, or -1.
//
// With mode.replace the descriptor takes the new bytes of the file at path,
// which replace the old ones at Close; until then the old file is whole. A
// symbolic link is followed to the file it names (a dangling one to the file
// it would name), so the link stays. A file that this user may not write is
// refused. The new bytes go into an unnamed file in the target's directory
// (a named GAWInnnn.TMP where the file system has none), given the target's
// permission bits, owner and group, flushed and renamed over the target. The
// target itself is written when a rename would lose something: it has more
// links, its owner or group cannot be given to a new file, or its directory
// takes no new file; its old bytes are then kept in memory and written back
// when the replacement fails.
int Open(const std::string& path, const OpenMode& mode);
// Bytes transferred, or -1 when the first transfer fails. Both keep going
// until the whole count is done, the file ends (Read) or the storage refuses
// (Write), which leaves a short count.
long Read(int fd, void* buffer, unsigned count);
long Write(int fd, const void* buffer, unsigned count);
// origin: 0 start, 1 current position, 2 end. The new offset, or -1.
long Seek(int fd, long offset, int origin);
// The file's size in bytes, or -1.
long Length(int fd);
// False when the host's close fails or a replacement could not take the old
// file's place (any write to it failed or fell short, or flushing, linking
// or renaming failed); the old file then stays as it was.
bool Close(int fd);
bool Rename(const std::string& from, const std::string& to);
bool Unlink(const std::string& path);

// For tests: hook(name) runs before each host call that a replacement
// makes ("open unnamed", "fchown", "fchmod", "fsync", "link", "close",
// "rename", "fsync directory", "truncate", "restore"); when it returns false
// the call fails with EIO (a failed close has still released its descriptor).
namespace testing {
void OnReplacementCall(std::function<bool(const std::string&)> hook);  // empty: none
}  // namespace testing

}  // namespace pc::dos::host
