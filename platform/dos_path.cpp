#include "platform/dos_path.h"

#include <algorithm>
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

// The host name in `directory` that `name` stands for.
std::optional<std::string> Match(const std::string& directory, const std::string& name) {
  const std::string prefix = directory == "/" ? "/" : directory + "/";
  if (host::Exists(prefix + name)) return name;
  std::vector<std::string> names;
  if (!host::List(directory, names)) return std::nullopt;
  for (const std::string& candidate : names) {
    if (SameLetters(candidate, name)) return candidate;
  }
  const std::vector<std::string> shorts = ShortNames(directory, names);
  const std::string wanted = Upper(name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (shorts[i] == wanted) return names[i];
  }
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
  std::vector<std::string> names;
  host::List(hostDirectory, names);
  const auto it = std::lower_bound(names.begin(), names.end(), name);
  if (it == names.end() || *it != name) return Upper(name);
  return ShortNames(hostDirectory, names)[static_cast<std::size_t>(it - names.begin())];
}

}  // namespace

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
