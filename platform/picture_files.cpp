// Files the desktop hands to the program: named on its command line or
// dropped on its window, by host path, seen by the program by DOS path.
#include "platform/pc.h"

#include <cerrno>
#include <string>

#include "platform/backend.h"
#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace pc {

namespace {

// The DOS path of a host file, or empty with errno set. The directory's links
// are resolved but not the file's own name: a link to a picture is opened
// where the link lies.
std::string DosPathOf(const std::string& host) {
  const std::size_t cut = host.find_last_of('/');
  const std::string name = cut == std::string::npos ? host : host.substr(cut + 1);
  const std::string directory =
      cut == std::string::npos ? "." : cut == 0 ? "/" : host.substr(0, cut);
  const std::string real = dos::host::RealPath(directory);
  if (real.empty()) return {};
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return {};
  }
  const std::string file = (real == "/" ? "" : real) + "/" + name;
  dos::host::Entry entry;
  if (!dos::host::Inspect(file, entry)) return {};
  return dos::DosPath(file);
}

std::string command_line_path;

// The mailbox: one dropped file waits until the program takes it.
std::string dropped;
bool drop_waiting = false;
std::string taken;

}  // namespace

const char* CommandLinePath(const char* argument) {
  if (argument == nullptr || *argument == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  command_line_path = DosPathOf(argument);
  return command_line_path.empty() ? nullptr : command_line_path.c_str();
}

const char* TakeDroppedFile() {
  if (!drop_waiting) return nullptr;
  drop_waiting = false;
  taken = dropped;
  return taken.c_str();
}

namespace detail {

void DropFile(const std::string& host) {
  // Of several files dropped at once the first is taken.
  if (drop_waiting) return;
  dos::host::Entry entry;
  if (!dos::host::Inspect(host, entry) || !entry.regular) return;
  dropped = DosPathOf(host);
  drop_waiting = !dropped.empty();
}

}  // namespace detail

}  // namespace pc
