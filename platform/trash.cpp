// The desktop's trash, as a DOS delete tracker would have kept deleted files
// for undeleting: a file goes to $XDG_DATA_HOME/Trash, or to the .Trash-$UID
// of its volume, with the .trashinfo that lets a file manager restore it.
// GIO keeps the trash by the freedesktop.org rules.
#include "platform/pc.h"

#include <gio/gio.h>

#include <string>

#include "platform/dos_host.h"
#include "platform/dos_path.h"

namespace pc {

int trash(const char* path) {
  std::string host;
  if (!dos::ResolveExisting(path, host)) return -1;
  // What DOS would not remove is not trashed either: directories, read-only files.
  dos::host::Entry entry;
  if (!dos::host::Inspect(host, entry) || entry.directory || !entry.writable) return -1;
  GFile* file = g_file_new_for_path(host.c_str());
  GError* error = nullptr;
  const bool trashed = g_file_trash(file, nullptr, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_object_unref(file);
  return trashed ? 0 : -1;
}

}  // namespace pc
