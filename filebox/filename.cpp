// File-name helpers: a new extension for an 8.3 name, and the wildcard form
// of a name without a base name.
//
// Results are 8.3 names of at most 13 bytes with the terminating zero (a base
// name of up to 8 bytes, a dot and an extension of up to 3), so that they fit
// every name buffer of the system whatever they are given.
#include "filebox/filename.h"

#include <cstring>

namespace {

constexpr int kBaseBytes = 8;
constexpr std::size_t kExtensionBytes = 3;
constexpr std::size_t kNameBytes = 13;

}  // namespace

void ChangeFileExt(const char* InFile, char* OutFile, const char* OutExtendName) {
  // Byte i is copied before it is examined, so InFile may be OutFile.
  int i = 0;
  for (;; ++i) {
    OutFile[i] = InFile[i];
    if (OutFile[i] == '.') break;
    if (OutFile[i] == '\0' || i == kBaseBytes) {
      OutFile[i] = '.';
      break;
    }
  }
  OutFile[i + 1] = '\0';
  std::strncat(OutFile, OutExtendName, kExtensionBytes);
  InsertAll(OutFile);
}

void InsertAll(char* Filename) {
  if (Filename[0] != '.') return;
  // Room for the star and the terminating zero in a 13-byte name.
  char buffer[kNameBytes] = {};
  std::strncpy(buffer, Filename, kNameBytes - 2);
  std::strcpy(Filename, "*");
  std::strcat(Filename, buffer);
}
