// DOS paths on the host file system: an optional drive letter and colon
// (C: is the host's root), backslashes or slashes, each component matched
// with an exact-case name first, then without regard to case, then as an
// 8.3 alias. Relative paths start at the process's working directory.
#pragma once

#include <string>

namespace pc::dos {

// The host path of an entry that exists.
bool ResolveExisting(const char* path, std::string& host);
// The host path for an entry that may be created: every directory on the
// way must exist; a last component that matches nothing is kept as written.
bool ResolveTarget(const char* path, std::string& host);
// A search pattern: the host directory and the last component (the
// wildcard, may be empty), which is not looked up.
bool ResolvePattern(const char* path, std::string& hostDirectory, std::string& pattern);

// C:\... for an absolute host path; a component DOS could not name is given
// by its alias.
std::string DosPath(const std::string& host);

}  // namespace pc::dos
