// The DOS directory search. The listing is taken at findfirst and kept in a
// table of open searches, one per search block; the block holds the
// search's id. findfirst writes the block before anything reads it: a
// caller's block is not expected to hold anything yet.
#include "platform/pc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_host.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"

namespace pc {
namespace {

struct Item {
  const std::string* host;       // the name in the host directory
  const std::string* short_name;  // as DOS shows it
};

struct Search {
  std::string directory;  // host path
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int attrib = 0;
  // Where the items' names are kept: the directory's listing, or a listing
  // of the one name found.
  std::shared_ptr<const dos::Listing> listing;
  std::vector<Item> items;  // the matching names, in the order returned
  std::size_t next = 0;
  const ffblk* block = nullptr;
};

const std::string kDot = ".";
const std::string kDotDot = "..";

// Searches that were begun and have not run out. A program may abandon a
// search at any time, so only the newest few are kept.
constexpr std::size_t kOpenSearches = 16;
constexpr char kSignature[4] = {'F', 'I', 'N', 'D'};

// Never destroyed: a global object's destructor may still search.
std::map<std::uint32_t, Search>& Searches() {
  static auto* searches = new std::map<std::uint32_t, Search>;
  return *searches;
}

// The search each block began last; a block used again leaves it.
std::map<const ffblk*, std::uint32_t>& Blocks() {
  static auto* blocks = new std::map<const ffblk*, std::uint32_t>;
  return *blocks;
}

void Close(std::map<std::uint32_t, Search>::iterator it) {
  const auto owner = Blocks().find(it->second.block);
  if (owner != Blocks().end() && owner->second == it->first) Blocks().erase(owner);
  Searches().erase(it);
}

void StoreId(ffblk* block, std::uint32_t id) {
  std::memset(block->ff_reserved, 0, sizeof block->ff_reserved);
  std::memcpy(block->ff_reserved, kSignature, sizeof kSignature);
  std::memcpy(block->ff_reserved + sizeof kSignature, &id, sizeof id);
}

// The open search that the block refers to, or none.
std::map<std::uint32_t, Search>::iterator Find(const ffblk* block) {
  std::uint32_t id = 0;
  std::memcpy(&id, block->ff_reserved + sizeof kSignature, sizeof id);
  const bool ours = std::memcmp(block->ff_reserved, kSignature, sizeof kSignature) == 0;
  return ours ? Searches().find(id) : Searches().end();
}

char Attributes(const Item& item, const dos::host::Entry& entry) {
  int attrib = entry.directory ? FA_DIREC : entry.regular ? FA_ARCH : FA_SYSTEM;
  if ((*item.host)[0] == '.' && *item.host != kDot && *item.host != kDotDot) attrib |= FA_HIDDEN;
  if (!entry.directory && !entry.writable) attrib |= FA_RDONLY;
  return static_cast<char>(attrib);
}

// DOS stamps: time is hours, minutes, seconds / 2; date is years since
// 1980, month, day. Stamps outside 1980..2107 are pinned to the range.
void Stamp(std::int64_t mtime, ffblk* block) {
  const std::time_t t = static_cast<std::time_t>(mtime);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) local = std::tm{};
  const int year = local.tm_year + 1900;
  if (year < 1980) {
    block->ff_ftime = 0;
    block->ff_fdate = (1 << 5) | 1;
    return;
  }
  if (year > 2107) {
    block->ff_ftime = (23 << 11) | (59 << 5) | 29;
    block->ff_fdate = (127 << 9) | (12 << 5) | 31;
    return;
  }
  block->ff_ftime = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  block->ff_fdate = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

void Fill(const Item& item, const dos::host::Entry& entry, const dos::host::Entry& itself, char attrib,
          ffblk* block) {
  block->ff_attrib = attrib;
  Stamp(entry.mtime, block);
  block->ff_fsize = entry.directory ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(entry.size, INT32_MAX));
  std::memset(block->ff_name, 0, sizeof block->ff_name);
  item.short_name->copy(block->ff_name, sizeof block->ff_name - 1);
  block->ff_id = {itself.device, itself.inode};
  std::memset(block->ff_longname, 0, sizeof block->ff_longname);
  item.host->copy(block->ff_longname, sizeof block->ff_longname - 1);
}

// The next entry that passes the attribute test into the block; a search
// that runs out, or whose directory has gone, is closed.
int Advance(std::map<std::uint32_t, Search>::iterator it, ffblk* block) {
  Search& search = it->second;
  dos::host::Entry directory;
  const bool present = dos::host::Inspect(search.directory, directory) && directory.directory &&
                       directory.device == search.device && directory.inode == search.inode;
  while (present && search.next < search.items.size()) {
    const Item& item = search.items[search.next++];
    const std::string path = search.directory + "/" + *item.host;
    dos::host::Entry itself;
    dos::host::Entry entry;
    // Entries removed since the listing, and dangling links, are passed over.
    // Only a link (neither file nor directory itself) needs a second look.
    if (!dos::host::InspectEntry(path, itself)) continue;
    if (itself.regular || itself.directory) {
      entry = itself;
    } else if (!dos::host::Inspect(path, entry)) {
      continue;
    }
    const char attrib = Attributes(item, entry);
    if ((attrib & (FA_HIDDEN | FA_SYSTEM | FA_DIREC) & ~search.attrib) != 0) continue;
    Fill(item, entry, itself, attrib, block);
    return 0;
  }
  Close(it);
  return -1;
}

// Pattern characters besides the wildcards follow the rules for names.
bool ValidPattern(const std::string& pattern) {
  std::string plain = pattern;
  std::replace_if(plain.begin(), plain.end(), [](char c) { return c == '*' || c == '?'; }, '_');
  return dos::ValidName(plain);
}

// A pattern that is one plain 8.3 name (an alias, say), without wildcards,
// matches at most one entry, which can be found without listing the
// directory (a program looking at one file of a large folder). False when
// the listing is needed after all.
bool OneName(const std::string& pattern, Search& search) {
  const std::string short_name = dos::Plain83(pattern);
  if (short_name.empty() || pattern.find_first_of("*?") != std::string::npos) return false;
  std::optional<std::string> host;
  if (!dos::FindShortName(search.directory, pattern, host)) return false;
  auto one = std::make_shared<dos::Listing>();
  if (host) {
    one->names.push_back(*host);
    one->shorts.push_back(short_name);
    one->in_short_order.push_back(0);
  }
  search.listing = std::move(one);
  return true;
}

}  // namespace

int findfirst(const char* pattern, ffblk* block, int attrib) {
  // A block used again leaves its earlier search.
  // (Every block in Blocks has its search open: Close drops both.)
  if (const auto old = Blocks().find(block); old != Blocks().end()) Close(Searches().find(old->second));
  StoreId(block, 0);
  Search search;
  std::string wildcard;
  dos::host::Entry directory;
  if (!dos::ResolvePattern(pattern, search.directory, wildcard) || !ValidPattern(wildcard) ||
      !dos::host::Inspect(search.directory, directory) || !directory.directory) {
    return -1;
  }
  search.device = directory.device;
  search.inode = directory.inode;
  search.attrib = attrib;
  search.block = block;
  for (const std::string* dots : {&kDot, &kDotDot}) {
    if (dos::Matches(wildcard, *dots)) search.items.push_back({dots, dots});
  }
  // An unreadable directory still has its "." and "..", the way out.
  if (!OneName(wildcard, search)) search.listing = dos::ListDirectory(search.directory);
  for (const std::uint32_t i : search.listing->in_short_order) {
    const std::string& short_name = search.listing->shorts[i];
    if (dos::Matches(wildcard, short_name)) search.items.push_back({&search.listing->names[i], &short_name});
  }

  static std::uint32_t last_id = 0;
  auto& searches = Searches();
  if (searches.size() == kOpenSearches) Close(searches.begin());
  const auto it = searches.emplace(++last_id, std::move(search)).first;
  StoreId(block, it->first);
  Blocks()[block] = it->first;
  return Advance(it, block);
}

int findnext(ffblk* block) {
  const auto it = Find(block);
  return it == Searches().end() ? -1 : Advance(it, block);
}

bool IsEntry(const char* path, const FileId& id) {
  std::string host;
  dos::host::Entry itself;
  return dos::ResolveExisting(path, host) && dos::host::InspectEntry(host, itself) &&
         FileId{itself.device, itself.inode} == id;
}

}  // namespace pc
