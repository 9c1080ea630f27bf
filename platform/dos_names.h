// DOS file names: which names DOS accepts, the 8.3 names under which host
// entries appear, and wildcard matching.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

// A name that DOS could create: not empty, no control characters, none of
// * ? " < > | : and no path separator.
bool ValidName(std::string_view name);
// ASCII letters folded to upper case; other bytes unchanged.
std::string Upper(std::string_view text);
// The upper-case name when `name` is a plain 8.3 name (up to 8 characters,
// a dot and up to 3, none that DOS refuses in a short name), else empty.
std::string Plain83(std::string_view name);

// An alias always holds a '~' and a number; a name that differs from a
// plain 8.3 name only in case appears under that name.
//
// The 8.3 name of every host name in `sorted` (the byte-ordered listing of
// host directory `directory`), in the same order. A name that fits 8.3
// appears in upper case; the others, and a name whose upper-case form an
// earlier one took, get an alias such as LONGNA~1.PCX. As DOS keeps the alias
// it stored with a file, a name keeps its alias for as long as it stays in
// its directory; new names take the first free number of their stem. So a
// first listing depends only on the names, and a name added later never
// takes the alias under which another one was listed.
std::vector<std::string> ShortNames(const std::string& directory, const std::vector<std::string>& sorted);

// The host name that `alias` was given to when `directory` was last listed,
// and in `given` how many aliases that listing gave. A name keeps its alias
// while it stays, unless a name that differs from the alias only in case
// has come, which takes it.
std::optional<std::string> GivenName(const std::string& directory, const std::string& alias, std::size_t& given);

// DOS wildcard matching of an 8.3 name: both are spread over eight places
// for the name and three for the extension; `*` fills the rest of its part
// with `?`, and `?` matches any character or none.
bool Matches(std::string_view pattern, std::string_view short_name);

}  // namespace pc::dos
