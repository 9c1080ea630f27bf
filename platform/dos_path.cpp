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
  std::int64_t listed_ns = 0;  // host clock, when the listing was read
  std::shared_ptr<const Listing> listing;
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
  const std::int64_t changed = Nanoseconds(kept.directory.mtime, kept.directory.mtime_ns);
  const std::int64_t step = kept.directory.mtime_ns == 0 ? 2'000'000'000 : 50'000'000;
  return kept.listed_ns - changed > step;
}

bool Unchanged(const host::Entry& was, const host::Entry& now) {
  return was.device == now.device && was.inode == now.inode && was.mtime == now.mtime &&
         was.mtime_ns == now.mtime_ns;
}

std::string Prefix(const std::string& directory) { return directory == "/" ? "/" : directory + "/"; }

// The kept listing of a directory when it still holds; null when the
// directory has changed since, or was never listed.
std::shared_ptr<const Listing> KeptListing(const std::string& directory) {
  auto& kept = KeptListings();
  const auto it = kept.find(directory);
  if (it == kept.end()) return nullptr;
  host::Entry now;
  const bool present = host::Inspect(directory, now) && now.directory;
  if (present && Unchanged(it->second.directory, now) && Settled(it->second)) return it->second.listing;
  kept.erase(it);
  return nullptr;
}

// The first host name, in byte order, that differs from `name` at most in
// the case of its ASCII letters, found by trying each such name: cheaper
// than listing a large folder while there are few of them.
constexpr std::size_t kProbedLetters = 8;
enum class Probe { kFound, kNone, kTooMany };

Probe FirstCaseVariant(const std::string& directory, const std::string& name, std::string& found,
                       std::size_t most = std::size_t{1} << kProbedLetters) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(i);
  }
  if (letters.size() >= 32 || (std::size_t{1} << letters.size()) > most) return Probe::kTooMany;
  const std::string prefix = Prefix(directory);
  found.clear();
  std::string variant = name;
  for (unsigned cases = 0; cases < (1u << letters.size()); ++cases) {
    for (std::size_t k = 0; k < letters.size(); ++k) {
      const char c = name[letters[k]];
      const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
      variant[letters[k]] = (cases >> k & 1) != 0 ? static_cast<char>(upper - 'A' + 'a') : upper;
    }
    if ((found.empty() || variant < found) && host::Exists(prefix + variant)) found = variant;
  }
  return found.empty() ? Probe::kNone : Probe::kFound;
}

std::optional<std::string> FromListing(const Listing& listing, const std::string& name) {
  const std::string wanted = Upper(name);
  if (const auto it = listing.by_upper.find(wanted); it != listing.by_upper.end()) return listing.names[it->second];
  if (const auto it = listing.by_short.find(wanted); it != listing.by_short.end()) return listing.names[it->second];
  return std::nullopt;
}

// The host name in `directory` that `name` stands for: the name as written,
// then one that differs only in case, then an alias. Only an alias, which
// always holds a '~', needs the folder's listing when it is not kept.
std::optional<std::string> Match(const std::string& directory, const std::string& name) {
  if (host::Exists(Prefix(directory) + name)) return name;
  if (const auto kept = KeptListing(directory)) return FromListing(*kept, name);
  std::string found;
  if (name.find('~') == std::string::npos) {
    const Probe probe = FirstCaseVariant(directory, name, found);
    if (probe == Probe::kFound) return found;
    if (probe == Probe::kNone) return std::nullopt;
  } else {
    // An alias the last listing gave still stands for its name while that
    // name is there and no name has come that differs from the alias only
    // in case. Trying each such name pays where listing the folder costs
    // more: where it held more aliased names than there are such names.
    std::size_t given = 0;
    const std::optional<std::string> named = GivenName(directory, Upper(name), given);
    if (named && host::Exists(Prefix(directory) + *named) &&
        FirstCaseVariant(directory, name, found, given) == Probe::kNone) {
      return named;
    }
  }
  return FromListing(*ListDirectory(directory), name);
}

// Walks `components` from the starting directory; "." stays, ".." goes up
// (not above the root). With keep_last, a last component that matches
// nothing is taken as written.
bool Walk(const std::vector<std::string>& components, bool absolute, bool keep_last, std::string& host) {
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
    } else if (keep_last && i + 1 == components.size()) {
      at.push_back(c);
    } else {
      return false;
    }
  }
  host = Join(at);
  return true;
}

bool Resolve(const char* path, bool keep_last, std::string& host) {
  std::vector<std::string> components;
  bool absolute = false;
  return path != nullptr && Parse(path, components, absolute) && Walk(components, absolute, keep_last, host);
}

// The 8.3 name under which `name` appears in the host directory.
std::string ShortName(const std::string& host_directory, const std::string& name) {
  const auto listing = ListDirectory(host_directory);
  const auto it = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  if (it == listing->names.end() || *it != name) return Upper(name);
  return listing->shorts[static_cast<std::size_t>(it - listing->names.begin())];
}

}  // namespace

bool FindShortName(const std::string& host_directory, const std::string& name, std::optional<std::string>& host) {
  host.reset();
  const bool alias = name.find('~') != std::string::npos;
  if (const auto kept = KeptListing(host_directory)) {
    const auto& index = alias ? kept->by_short : kept->by_upper;
    if (const auto it = index.find(Upper(name)); it != index.end()) host = kept->names[it->second];
    return true;
  }
  std::string found;
  std::size_t given = 0;
  const std::optional<std::string> named = alias ? GivenName(host_directory, Upper(name), given) : std::nullopt;
  const Probe probe = alias ? FirstCaseVariant(host_directory, name, found, given)
                            : FirstCaseVariant(host_directory, name, found);
  if (probe == Probe::kFound) host = found;
  if (probe != Probe::kNone) return probe == Probe::kFound;
  if (!alias) return true;
  // An alias that the last listing gave, to a name still there.
  if (!named || !host::Exists(Prefix(host_directory) + *named)) return false;
  host = named;
  return true;
}

std::shared_ptr<const Listing> ListDirectory(const std::string& host_directory) {
  static const auto unreadable = std::make_shared<const Listing>();
  if (auto kept = KeptListing(host_directory)) return kept;
  host::Entry now;
  const bool present = host::Inspect(host_directory, now) && now.directory;
  std::vector<std::string> names;
  if (!present || !host::List(host_directory, names)) return unreadable;
  auto listing = std::make_shared<Listing>();
  listing->shorts = ShortNames(host_directory, names);
  listing->names = std::move(names);
  const std::size_t count = listing->names.size();
  listing->in_short_order.resize(count);
  for (std::size_t i = 0; i < count; ++i) listing->in_short_order[i] = static_cast<std::uint32_t>(i);
  std::sort(listing->in_short_order.begin(), listing->in_short_order.end(),
            [&shorts = listing->shorts](std::uint32_t a, std::uint32_t b) { return shorts[a] < shorts[b]; });
  listing->by_upper.reserve(count);
  listing->by_short.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    listing->by_upper.try_emplace(Upper(listing->names[i]), i);
    listing->by_short.emplace(listing->shorts[i], i);
  }
  auto& kept = KeptListings();
  if (kept.size() == kKeptDirectories && kept.find(host_directory) == kept.end()) kept.erase(kept.begin());
  Kept& entry = kept[host_directory];
  entry.directory = now;
  entry.listed_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  entry.listing = listing;
  return listing;
}

bool ResolveExisting(const char* path, std::string& host) { return Resolve(path, false, host); }

bool ResolveTarget(const char* path, std::string& host) { return Resolve(path, true, host); }

bool ResolvePattern(const char* path, std::string& host_directory, std::string& pattern) {
  if (path == nullptr) return false;
  const std::string_view text(path);
  std::size_t cut = text.find_last_of("\\/");
  if (cut == std::string_view::npos && text.size() >= 2 && text[1] == ':') cut = 1;
  const std::string_view directory = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut + 1);
  pattern = std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
  if (directory.empty()) return Walk({}, false, false, host_directory);
  std::vector<std::string> components;
  bool absolute = false;
  return Parse(directory, components, absolute) && Walk(components, absolute, false, host_directory);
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
