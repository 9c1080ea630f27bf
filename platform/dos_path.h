// DOS paths on the host file system: an optional drive letter and colon
// (C: is the host's root), backslashes or slashes, each component matched
// with an exact-case name first, then without regard to case, then as an
// 8.3 alias. Relative paths start at the process's working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pc::dos {

// The host path of an entry that exists.
bool ResolveExisting(const char* path, std::string& host);
// The host path for an entry that may be created: every directory on the
// way must exist; a last component that matches nothing is kept as written.
bool ResolveTarget(const char* path, std::string& host);
// A search pattern: the host directory and the last component (the
// wildcard, may be empty), which is not looked up.
bool ResolvePattern(const char* path, std::string& host_directory, std::string& pattern);

// A host directory's names, sorted byte by byte, with their 8.3 names in
// the same order. Empty when the directory cannot be read.
struct Listing {
  std::vector<std::string> names;
  std::vector<std::string> shorts;
  std::vector<std::uint32_t> in_short_order;  // indices, sorted by 8.3 name
  std::unordered_map<std::string, std::size_t> by_upper;  // first name of each upper-case form
  std::unordered_map<std::string, std::size_t> by_short;
};
// The listing of a host directory, read again only when the directory has
// changed since (its identity or modification time differ), so that looking
// a name up does not cost what listing a large folder does. Shared: a
// search may go on using a listing that a newer one has replaced.
std::shared_ptr<const Listing> ListDirectory(const std::string& host_directory);
// For a plain 8.3 name, which may be an alias: into `host`, the host name
// a listing of the folder would show under it, or none, told without
// listing the folder. False when that would cost more than a listing.
bool FindShortName(const std::string& host_directory, const std::string& name, std::optional<std::string>& host);

// C:\... for an absolute host path; a component DOS could not name is given
// by its alias.
std::string DosPath(const std::string& host);

}  // namespace pc::dos
