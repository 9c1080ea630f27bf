#include "platform/dos_path.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_host.h"
#include "platform/dos_names.h"

namespace pc::dos {
namespace {

bool Separator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::vector<std::string>& components) {
  if (components.empty()) return "/";
  std::string path;
  for (const std::string& c : components) path += "/" + c;
  return path;
}

std::vector<std::string> SplitHost(const std::string& host) {
  std::vector<std::string> components;
  std::size_t at = 0;
  while (at < host.size()) {
    const std::size_t end = std::min(host.find('/', at), host.size());
    if (end > at) components.push_back(host.substr(at, end - at));
    at = end + 1;
  }
  return components;
}

// DOS pads the base and the extension of a name with blanks: trailing blanks
// are not part of the name ("KITE    .PCX" is KITE.PCX).
std::string WithoutPadding(std::string_view name) {
  if (name == "." || name == "..") return std::string(name);
  const std::size_t dot = name.rfind('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  while (!extension.empty() && extension.back() == ' ') extension.remove_suffix(1);
  return extension.empty() ? std::string(base) : std::string(base) + "." + std::string(extension);
}

// The path's drive and components. Only drive C exists.
bool Parse(std::string_view path, std::vector<std::string>& components, bool& absolute) {
  if (path.empty()) return false;
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'C' && path[0] != 'c') return false;
    path.remove_prefix(2);
  }
  absolute = !path.empty() && Separator(path[0]);
  components.clear();
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !Separator(path[end])) ++end;
    if (end > at) components.push_back(WithoutPadding(path.substr(at, end - at)));
    at = end + 1;
  }
  return true;
}

// A listing kept with what the directory was when it was read.
struct Kept {
  host::Entry directory;
  std::int64_t listedNs = 0;  // host clock, when the listing was read
  Listing listing;
};

constexpr std::size_t kKeptDirectories = 8;

// Never destroyed: late destructors may still look names up.
std::map<std::string, Kept>& KeptListings() {
  static auto* kept = new std::map<std::string, Kept>;
  return *kept;
}

std::int64_t Nanoseconds(std::int64_t seconds, std::int64_t ns) { return seconds * 1'000'000'000 + ns; }

// A file system stamps a change with a clock that ticks in steps (a few
// milliseconds; whole seconds where stamps carry no nanoseconds): a listing
// read within a step of the directory's last change may miss a later change
// that gets the same stamp, so it is not trusted.
bool Settled(const Kept& kept) {
  const std::int64_t changed = Nanoseconds(kept.directory.mtime, kept.directory.mtimeNs);
  const std::int64_t step = kept.directory.mtimeNs == 0 ? 2'000'000'000 : 50'000'000;
  return kept.listedNs - changed > step;
}

bool Unchanged(const host::Entry& was, const host::Entry& now) {
  return was.device == now.device && was.inode == now.inode && was.mtime == now.mtime &&
         was.mtimeNs == now.mtimeNs;
}

// The host name in `directory` that `name` stands for: the name as written,
// then one that differs only in case, then an alias.
std::optional<std::string> Match(const std::string& directory, const std::string& name) {
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  if (host::Exists(prefix + name)) return name;
  const Listing& listing = ListDirectory(directory);
  const std::string wanted = Upper(name);
  if (const auto it = listing.byUpper.find(wanted); it != listing.byUpper.end()) return listing.names[it->second];
  if (const auto it = listing.byShort.find(wanted); it != listing.byShort.end()) return listing.names[it->second];
  return std::nullopt;
}

// Walks `components` from the starting directory; "." stays, ".." goes up
// (not above the root). With keepLast, a last component that matches
// nothing is taken as written.
bool Walk(const std::vector<std::string>& components, bool absolute, bool keepLast, std::string& host) {
  std::vector<std::string> at;
  if (!absolute) {
    const std::string cwd = host::WorkingDirectory();
    if (cwd.empty()) return false;
    at = SplitHost(cwd);
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& c = components[i];
    if (c == ".") continue;
    if (c == "..") {
      if (!at.empty()) at.pop_back();
      continue;
    }
    if (!ValidName(c)) return false;
    const std::optional<std::string> found = Match(Join(at), c);
    if (found) {
      at.push_back(*found);
    } else if (keepLast && i + 1 == components.size()) {
      at.push_back(c);
    } else {
      return false;
    }
  }
  host = Join(at);
  return true;
}

bool Resolve(const char* path, bool keepLast, std::string& host) {
  std::vector<std::string> components;
  bool absolute = false;
  return path != nullptr && Parse(path, components, absolute) && Walk(components, absolute, keepLast, host);
}

// The 8.3 name under which `name` appears in the host directory.
std::string ShortName(const std::string& hostDirectory, const std::string& name) {
  const Listing& listing = ListDirectory(hostDirectory);
  const auto it = std::lower_bound(listing.names.begin(), listing.names.end(), name);
  if (it == listing.names.end() || *it != name) return Upper(name);
  return listing.shorts[static_cast<std::size_t>(it - listing.names.begin())];
}

}  // namespace

const Listing& ListDirectory(const std::string& hostDirectory) {
  static const Listing unreadable;
  auto& kept = KeptListings();
  host::Entry now;
  const bool present = host::Inspect(hostDirectory, now) && now.directory;
  if (const auto it = kept.find(hostDirectory); it != kept.end()) {
    if (present && Unchanged(it->second.directory, now) && Settled(it->second)) return it->second.listing;
    kept.erase(it);
  }
  std::vector<std::string> names;
  if (!present || !host::List(hostDirectory, names)) return unreadable;
  if (kept.size() == kKeptDirectories) kept.erase(kept.begin());
  Kept& entry = kept[hostDirectory];
  entry.directory = now;
  entry.listedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  Listing& listing = entry.listing;
  listing.shorts = ShortNames(hostDirectory, names);
  listing.names = std::move(names);
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    listing.byUpper.try_emplace(Upper(listing.names[i]), i);
    listing.byShort.emplace(listing.shorts[i], i);
  }
  return listing;
}

bool ResolveExisting(const char* path, std::string& host) { return Resolve(path, false, host); }

bool ResolveTarget(const char* path, std::string& host) { return Resolve(path, true, host); }

bool ResolvePattern(const char* path, std::string& hostDirectory, std::string& pattern) {
  if (path == nullptr) return false;
  const std::string_view text(path);
  std::size_t cut = text.find_last_of("\\/");
  if (cut == std::string_view::npos && text.size() >= 2 && text[1] == ':') cut = 1;
  const std::string_view directory = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1);
  pattern = std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
  if (directory.empty()) return Walk({}, false, false, hostDirectory);
  std::vector<std::string> components;
  bool absolute = false;
  return Parse(directory, components, absolute) && Walk(components, absolute, false, hostDirectory);
}

std::string DosPath(const std::string& host) {
  std::string dos = "C:";
  std::vector<std::string> parents;
  for (const std::string& c : SplitHost(host)) {
    dos += "\\" + (ValidName(c) ? c : ShortName(Join(parents), c));
    parents.push_back(c);
  }
  return parents.empty() ? dos + "\\" : dos;
}

}  // namespace pc::dos
