#include "platform/dos_names.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pc::dos {
namespace {

constexpr std::size_t kBase = 8;
constexpr std::size_t kExt = 3;

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters of a plain 8.3 name besides letters and digits.
bool ShortNameChar(char c) {
  const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return alnum || std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool AllShortNameChars(std::string_view part) {
  for (const char c : part) {
    if (!ShortNameChar(c)) return false;
  }
  return true;
}

}  // namespace

std::string Plain83(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  const bool fits = !base.empty() && base.size() <= kBase && ext.size() <= kExt &&
                    (dot == std::string_view::npos || !ext.empty()) && AllShortNameChars(base) &&
                    AllShortNameChars(ext);
  return fits ? Upper(name) : std::string();
}

namespace {

// Keeps what a short name may hold: drops spaces, dots and non-ASCII bytes,
// turns other characters DOS refuses into '_'.
std::string Squeeze(std::string_view part, std::size_t limit) {
  std::string out;
  for (const char c : part) {
    if (out.size() == limit) break;
    if (c == ' ' || c == '.' || static_cast<unsigned char>(c) >= 0x80) continue;
    out += ShortNameChar(c) ? UpperChar(c) : '_';
  }
  return out;
}

// Four hex digits that stand for a base name with nothing DOS can spell
// (Korean, say), so that two such files differ in more than their number.
std::string HexStem(std::string_view base) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : base) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string stem;
  for (int shift = 12; shift >= 0; shift -= 4) stem += kDigits[((hash ^ (hash >> 16)) >> shift) & 0xF];
  return stem;
}

bool HasNonAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// The alias parts of a long name: leading dots do not start an extension.
// The ASCII part of a name is kept; a base with none stands for itself by
// its hex stem, or is "_" when it held only blanks and dots.
void AliasParts(std::string_view name, std::string& base, std::string& ext) {
  const std::size_t start = name.find_first_not_of('.');
  const std::string_view body = start == std::string_view::npos ? std::string_view() : name.substr(start);
  const std::size_t dot = body.rfind('.');
  base = Squeeze(body.substr(0, dot), kBase);
  ext = dot == std::string_view::npos ? std::string() : Squeeze(body.substr(dot + 1), kExt);
  if (base.empty()) base = HasNonAscii(body.substr(0, dot)) ? HexStem(body.substr(0, dot)) : "_";
}

// The aliases handed out, by host directory, for the names that were there
// when it was last listed. Never destroyed: late destructors may still list.
std::map<std::string, std::unordered_map<std::string, std::string>>& GivenAliases() {
  static auto* given = new std::map<std::string, std::unordered_map<std::string, std::string>>;
  return *given;
}

// The same, the other way round: by host directory, the name of each alias.
std::map<std::string, std::unordered_map<std::string, std::string>>& GivenNames() {
  static auto* names = new std::map<std::string, std::unordered_map<std::string, std::string>>;
  return *names;
}

// 11 places: name padded to 8, extension padded to 3.
std::string Spread(std::string_view name, bool wildcards) {
  std::string out(kBase + kExt, ' ');
  if (name == "." || name == "..") {
    out.replace(0, name.size(), name);
    return out;
  }
  const std::size_t dot = name.find('.');
  const std::string_view parts[2] = {
      name.substr(0, dot), dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1)};
  const std::size_t starts[2] = {0, kBase};
  const std::size_t sizes[2] = {kBase, kExt};
  for (int p = 0; p < 2; ++p) {
    std::size_t at = 0;
    for (const char c : parts[p]) {
      if (at == sizes[p]) break;
      if (wildcards && c == '*') {
        out.replace(starts[p] + at, sizes[p] - at, sizes[p] - at, '?');
        break;
      }
      out[starts[p] + at++] = UpperChar(c);
    }
  }
  return out;
}

}  // namespace

bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (std::string_view("*?\"<>|:\\/").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::vector<std::string> ShortNames(const std::string& directory, const std::vector<std::string>& sorted) {
  std::vector<std::string> shorts(sorted.size());
  std::vector<bool> aliased(sorted.size(), false);
  std::unordered_set<std::string> taken;
  taken.reserve(sorted.size());
  // Plain names first, so that an alias never takes a name a file has.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    std::string plain = Plain83(sorted[i]);
    if (!plain.empty() && taken.insert(plain).second) shorts[i] = std::move(plain);
  }
  // Names listed before keep their aliases: a program may act on a name it
  // listed after another program added a name that would sort before it.
  std::unordered_map<std::string, std::string>& given = GivenAliases()[directory];
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!shorts[i].empty()) continue;
    const auto it = given.find(sorted[i]);
    if (it != given.end() && taken.insert(it->second).second) {
      shorts[i] = it->second;
      aliased[i] = true;
    }
  }
  // Each stem's numbers below its cursor are all taken (taken only grows),
  // so the search for the first free one goes on from there: a folder of
  // many names with one stem costs what a folder of different stems does.
  std::unordered_map<std::string, unsigned> cursors;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!shorts[i].empty()) continue;
    std::string base;
    std::string ext;
    AliasParts(sorted[i], base, ext);
    unsigned& n = cursors.try_emplace(base + '.' + ext, 1).first->second;
    for (;; ++n) {
      std::string tail(1, '~');
      tail += std::to_string(n);
      std::string alias = base.substr(0, kBase - tail.size()) + tail;
      if (!ext.empty()) alias.append(".").append(ext);
      if (taken.insert(alias).second) {
        shorts[i] = std::move(alias);
        aliased[i] = true;
        break;
      }
    }
  }
  // Only names still there are remembered.
  std::unordered_map<std::string, std::string> kept;
  std::unordered_map<std::string, std::string> names;
  kept.reserve(given.size());
  names.reserve(given.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!aliased[i]) continue;
    kept.emplace(sorted[i], shorts[i]);
    names.emplace(shorts[i], sorted[i]);
  }
  given = std::move(kept);
  GivenNames()[directory] = std::move(names);
  return shorts;
}

std::optional<std::string> GivenName(const std::string& directory, const std::string& alias, std::size_t& given) {
  const auto names = GivenNames().find(directory);
  given = names == GivenNames().end() ? 0 : names->second.size();
  if (given == 0) return std::nullopt;
  const auto it = names->second.find(alias);
  return it == names->second.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool Matches(std::string_view pattern, std::string_view short_name) {
  const std::string want = Spread(pattern, true);
  const std::string have = Spread(short_name, false);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

}  // namespace pc::dos
