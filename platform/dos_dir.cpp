// The working directory and the program's own path.
#include "platform/pc.h"

#include <cstring>
#include <string>

#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace pc {

// Returns null, leaving the buffer untouched, unless the DOS path and its terminator fit: 10
// characters need size 11.
char* getcwd(char* buffer, int size) {
  const std::string host = dos::host::WorkingDirectory();
  if (buffer == nullptr || host.empty()) return nullptr;
  const std::string dos = dos::DosPath(host);
  // The sign test comes first because a negative size cast to size_t would pass as huge.
  if (size <= 0 || dos.size() >= static_cast<std::size_t>(size)) return nullptr;
  std::memcpy(buffer, dos.c_str(), dos.size() + 1);
  return buffer;
}

int chdir(const char* path) {
  std::string host;
  return dos::ResolveExisting(path, host) && dos::host::ChangeDirectory(host) ? 0 : -1;
}

// The result may point into a static string, which the next successful call overwrites; argv0 is
// only a fallback.
const char* ProgramPath(const char* argv0) {
  static std::string path;
  std::string host = dos::host::Executable();
  if (host.empty() && argv0 != nullptr) host = dos::host::RealPath(argv0);
  if (host.empty()) return argv0 != nullptr ? argv0 : "";
  path = dos::DosPath(host);
  return path.c_str();
}

}  // namespace pc
