// The directory search: order, attributes, wildcards, robustness.
#include "tests/dos/dos_fixture.h"
#include "tests/support/child.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace dos_test {
namespace {

using FindTest = DosTest;
using Listing = std::vector<std::pair<std::string, int>>;
using NameList = std::vector<std::string>;

constexpr int kDir = pc::FA_DIREC;
constexpr int kFile = pc::FA_ARCH;

// Stamps an entry (a link itself, not what it points to) with a local time.
void SetLocalTime(const fs::path& path, int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  when.tm_isdst = -1;
  const timespec stamps[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), stamps, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(FindTest, DotsFirstThenSortedWithAttributes) {
  MakeFile("zeta.pcx");
  MakeFile("Alpha.txt");
  MakeFile(".hidden.pcx");
  fs::create_directory(root_ / "beta");
  fs::create_directory(root_ / "Gamma");
  fs::create_directory(root_ / ".cache");
  MakeFile("readonly.pcx");
  fs::permissions(root_ / "readonly.pcx", fs::perms::owner_read);
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0666), 0);

  EXPECT_EQ(Find("*.*", pc::FA_DIREC),
            (Listing{{".", kDir}, {"..", kDir}, {"ALPHA.TXT", kFile}, {"BETA", kDir}, {"GAMMA", kDir},
                     {"READONLY.PCX", kFile | pc::FA_RDONLY}, {"ZETA.PCX", kFile}}));
  EXPECT_EQ(Find("*.*", 0), (Listing{{"ALPHA.TXT", kFile}, {"READONLY.PCX", kFile | pc::FA_RDONLY}, {"ZETA.PCX", kFile}}));
  EXPECT_EQ(Names("*.*", pc::FA_DIREC | pc::FA_HIDDEN | pc::FA_SYSTEM),
            (NameList{".", "..", "ALPHA.TXT", "BETA", "CACHE~1", "GAMMA", "HIDDEN~1.PCX", "PIPE", "READONLY.PCX", "ZETA.PCX"}));
  EXPECT_EQ(Find("*.*", pc::FA_HIDDEN), (Listing{{"ALPHA.TXT", kFile}, {"HIDDEN~1.PCX", kFile | pc::FA_HIDDEN},
                                                 {"READONLY.PCX", kFile | pc::FA_RDONLY}, {"ZETA.PCX", kFile}}));
  EXPECT_EQ(Names("*.pcx", 0), (NameList{"READONLY.PCX", "ZETA.PCX"}));
  EXPECT_EQ(Names("BETA\\*.*", pc::FA_DIREC), (NameList{".", ".."}));
  EXPECT_EQ(Names("*.bmp", pc::FA_DIREC), NameList{});
}

// A link is listed as what it points to: its kind, size, stamp and
// permission; a directory is never read-only, whatever its permission, and
// a directory of a hidden name is hidden too.
TEST_F(FindTest, LinksAndDirectoriesShowWhatTheyAre) {
  MakeFile("FILE.PCX", std::string(1234, 'x'));
  SetLocalTime(root_ / "FILE.PCX", 2001, 2, 3, 4, 5, 6);
  fs::permissions(root_ / "FILE.PCX", fs::perms::owner_read);
  fs::create_directory(root_ / "LOCKED");
  fs::permissions(root_ / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory(root_ / ".secret");
  fs::create_symlink("FILE.PCX", root_ / "TOFILE.PCX");
  fs::create_symlink("LOCKED", root_ / "TODIR");
  for (const char* entry : {"LOCKED", ".secret", "TOFILE.PCX", "TODIR"}) {
    SetLocalTime(root_ / entry, 2010, 10, 10, 10, 10, 10);
  }
  struct Seen {
    std::string name;
    int attrib;
    std::int32_t size;
    std::uint16_t date;
    std::uint16_t time;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  pc::ffblk block{};
  for (int done = pc::findfirst("*.*", &block, pc::FA_DIREC | pc::FA_HIDDEN); done == 0; done = pc::findnext(&block)) {
    if (block.ff_name[0] != '.') {
      seen.push_back({block.ff_name, block.ff_attrib, block.ff_fsize, block.ff_fdate, block.ff_ftime});
    }
  }
  constexpr std::uint16_t kDate2001 = (21 << 9) | (2 << 5) | 3;
  constexpr std::uint16_t kTime2001 = (4 << 11) | (5 << 5) | 3;
  constexpr std::uint16_t kDate2010 = (30 << 9) | (10 << 5) | 10;
  constexpr std::uint16_t kTime2010 = (10 << 11) | (10 << 5) | 5;
  const std::vector<Seen> want = {
      {"FILE.PCX", kFile | pc::FA_RDONLY, 1234, kDate2001, kTime2001},
      {"LOCKED", kDir, 0, kDate2010, kTime2010},
      {"SECRET~1", kDir | pc::FA_HIDDEN, 0, kDate2010, kTime2010},
      {"TODIR", kDir, 0, kDate2010, kTime2010},
      {"TOFILE.PCX", kFile | pc::FA_RDONLY, 1234, kDate2001, kTime2001},
  };
  EXPECT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < std::min(seen.size(), want.size()); ++i) {
    EXPECT_EQ(seen[i].name, want[i].name) << i;
    EXPECT_EQ(seen[i].attrib, want[i].attrib) << want[i].name;
    EXPECT_EQ(seen[i].size, want[i].size) << want[i].name;
    EXPECT_EQ(seen[i].date, want[i].date) << want[i].name;
    EXPECT_EQ(seen[i].time, want[i].time) << want[i].name;
  }
}

TEST_F(FindTest, RootHasDotsToo) {
  const NameList names = Names("C:\\*.*", pc::FA_DIREC);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  EXPECT_TRUE(std::is_sorted(names.begin() + 2, names.end()));
}

TEST_F(FindTest, FieldsOfTheSearchBlock) {
  MakeFile("SIZE.PCX", std::string(1234, 'x'));
  SetLocalTime(root_ / "SIZE.PCX", 2001, 2, 3, 4, 5, 6);

  pc::ffblk block{};
  ASSERT_EQ(pc::findfirst("size.*", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "SIZE.PCX");
  EXPECT_EQ(block.ff_fsize, 1234);
  EXPECT_EQ(block.ff_fdate, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(block.ff_ftime, (4 << 11) | (5 << 5) | 3);
  EXPECT_NE(pc::findnext(&block), 0);
  EXPECT_NE(pc::findnext(&block), 0);  // stays ended
}

// A host time as DOS stamps it; times outside the years a stamp can hold
// (1980 to 2107) take the nearest stamp there is.
TEST_F(FindTest, StampsOfEveryYearFitTheBlock) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::uint16_t date;
    std::uint16_t time;
  };
  const Case cases[] = {
      {1979, 12, 31, 23, 59, 59, (0 << 9) | (1 << 5) | 1, 0},
      {1980, 1, 1, 0, 0, 0, (0 << 9) | (1 << 5) | 1, 0},
      {1980, 3, 2, 4, 5, 7, (0 << 9) | (3 << 5) | 2, (4 << 11) | (5 << 5) | 3},
      {1999, 12, 31, 23, 59, 58, (19 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {2026, 7, 15, 12, 30, 45, (46 << 9) | (7 << 5) | 15, (12 << 11) | (30 << 5) | 22},
      {2107, 6, 1, 12, 0, 0, (127 << 9) | (6 << 5) | 1, 12 << 11},
      {2108, 1, 1, 0, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {2200, 6, 1, 10, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  MakeFile("STAMP.PCX");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second);
    SetLocalTime(root_ / "STAMP.PCX", c.year, c.month, c.day, c.hour, c.minute, c.second);
    pc::ffblk block{};
    ASSERT_EQ(pc::findfirst("STAMP.PCX", &block, 0), 0);
    EXPECT_EQ(block.ff_fdate, c.date);
    EXPECT_EQ(block.ff_ftime, c.time);
  }
}

// A stamp is the local time of the file's change: here nine hours ahead
// of UTC, in a child so that the zone stays its own.
TEST_F(FindTest, StampsAreLocalTime) {
  MakeFile("STAMP.PCX");
  const timespec stamps[2] = {{981173106, 0}, {981173106, 0}};  // 2001-02-03 04:05:06 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "STAMP.PCX").c_str(), stamps, 0), 0);
  EXPECT_CHILD_HELD(test_support::InChild([] {
    ::setenv("TZ", "KST-9", 1);
    ::tzset();
    pc::ffblk block{};
    if (pc::findfirst("STAMP.PCX", &block, 0) != 0) return test_support::ChildFailure("not found");
    if (block.ff_fdate != ((21 << 9) | (2 << 5) | 3)) return test_support::ChildFailure("date");
    if (block.ff_ftime != ((13 << 11) | (5 << 5) | 3)) return test_support::ChildFailure("time");
    return 0;
  }));
}

// Sizes as the block holds them: a directory has none, a file larger than
// the field can tell has the largest size it can.
TEST_F(FindTest, SizesFitTheBlock) {
  fs::create_directory(root_ / "SUB");
  MakeFile("SUB/INSIDE.PCX", std::string(5000, 'x'));
  MakeFile("EMPTY.PCX", "");
  MakeFile("HUGE.PCX");
  fs::resize_file(root_ / "HUGE.PCX", std::uintmax_t{3} << 30);  // sparse: takes no room
  MakeFile("EDGE.PCX");
  fs::resize_file(root_ / "EDGE.PCX", INT32_MAX);
  std::vector<std::pair<std::string, std::int32_t>> sizes;
  pc::ffblk block{};
  for (int done = pc::findfirst("*.*", &block, pc::FA_DIREC); done == 0; done = pc::findnext(&block)) {
    sizes.emplace_back(block.ff_name, block.ff_fsize);
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<std::string, std::int32_t>>{
                       {".", 0}, {"..", 0}, {"EDGE.PCX", INT32_MAX}, {"EMPTY.PCX", 0}, {"HUGE.PCX", INT32_MAX},
                       {"SUB", 0}}));
  ASSERT_EQ(pc::findfirst("SUB\\INSIDE.PCX", &block, 0), 0);
  EXPECT_EQ(block.ff_fsize, 5000);
}

struct WildcardCase {
  const char* pattern;
  NameList names;
};

TEST_F(FindTest, WildcardsFollowDosRules) {
  for (const char* name : {"a.pcx", "AB.PCX", "abc.txt", "README", "x.p", "ABCDEFGH.PCX", "A1.PC"}) MakeFile(name);
  const WildcardCase cases[] = {
      {"*.pcx", {"A.PCX", "AB.PCX", "ABCDEFGH.PCX"}},
      {"*.PCX", {"A.PCX", "AB.PCX", "ABCDEFGH.PCX"}},
      {"*.*", {"A.PCX", "A1.PC", "AB.PCX", "ABC.TXT", "ABCDEFGH.PCX", "README", "X.P"}},
      {"*", {"README"}},
      {"?.pcx", {"A.PCX"}},
      {"a?.pcx", {"A.PCX", "AB.PCX"}},
      {"*.p?", {"A1.PC", "X.P"}},
      {"*.p??", {"A.PCX", "A1.PC", "AB.PCX", "ABCDEFGH.PCX", "X.P"}},
      {"read*", {"README"}},
      {"r*.*", {"README"}},
      {"ab*.*", {"AB.PCX", "ABC.TXT", "ABCDEFGH.PCX"}},
      {"a*x.pcx", {"A.PCX", "AB.PCX", "ABCDEFGH.PCX"}},  // the rest of a part after * is ignored
      {"abcdefghij.pcx", {"ABCDEFGH.PCX"}},              // cut to 8.3
      {"a.pcx", {"A.PCX"}},
      {"*.pcxx", {"A.PCX", "AB.PCX", "ABCDEFGH.PCX"}},  // so is an extension
      {"*.", {"README"}},  // no extension
      {"readme.", {"README"}},
      {"a", {}},
      {"", {}},
      {"*.<", {}},
  };
  for (const WildcardCase& c : cases) EXPECT_EQ(Names(c.pattern, 0), c.names) << c.pattern;
  EXPECT_EQ(Names("*", pc::FA_DIREC), (NameList{".", "..", "README"}));
  EXPECT_EQ(Names("..", pc::FA_DIREC), NameList{".."});
  EXPECT_EQ(Names("?", pc::FA_DIREC), NameList{"."});  // "." is one character, ".." two
  EXPECT_EQ(Names("??", pc::FA_DIREC), (NameList{".", ".."}));
}

// A pattern may name the drive: C: alone stands for its working directory.
TEST_F(FindTest, PatternsMayNameTheDrive) {
  MakeFile("KITE.PCX");
  MakeFile("SUB/INNER.PCX");
  const std::string top = DosPathOf(root_);
  const WildcardCase cases[] = {
      {"C:*.pcx", {"KITE.PCX"}},
      {"c:*.*", {"KITE.PCX"}},
      {"C:SUB\\*.*", {"INNER.PCX"}},
      {"C:sub/*.PCX", {"INNER.PCX"}},
      {"D:*.*", {}},
      {"CC:*.*", {}},
  };
  for (const WildcardCase& c : cases) EXPECT_EQ(Names(c.pattern, 0), c.names) << c.pattern;
  EXPECT_EQ(Names((top + "\\SUB\\*.*").c_str(), 0), NameList{"INNER.PCX"});
  EXPECT_EQ(Names((top.substr(2) + "/sub/*.*").c_str(), 0), NameList{"INNER.PCX"});
}

TEST_F(FindTest, ChangesDuringASearch) {
  for (const char* name : {"A.PCX", "B.PCX", "C.PCX", "D.PCX"}) MakeFile(name);
  ASSERT_EQ(symlink("nowhere", (root_ / "BROKEN.PCX").c_str()), 0);
  pc::ffblk block{};
  ASSERT_EQ(pc::findfirst("*.pcx", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "A.PCX");
  fs::remove(root_ / "B.PCX");
  MakeFile("BB.PCX");  // the listing was taken at findfirst
  ASSERT_EQ(pc::findnext(&block), 0);
  EXPECT_STREQ(block.ff_name, "C.PCX");  // B.PCX gone, dangling link passed over
  ASSERT_EQ(pc::findnext(&block), 0);
  EXPECT_STREQ(block.ff_name, "D.PCX");
  EXPECT_NE(pc::findnext(&block), 0);

  fs::create_directories(root_ / "SUB" / "INNER");
  MakeFile("SUB/X.PCX");
  ASSERT_EQ(pc::findfirst("SUB\\*.*", &block, pc::FA_DIREC), 0);
  fs::remove_all(root_ / "SUB");
  EXPECT_NE(pc::findnext(&block), 0);
}

// A search whose directory was put aside and another made under its name
// ends: the entries it listed are no longer where it would look.
TEST_F(FindTest, ADirectoryReplacedDuringASearchEndsIt) {
  MakeFile("SUB/A.PCX");
  MakeFile("SUB/B.PCX");
  pc::ffblk block{};
  ASSERT_EQ(pc::findfirst("SUB\\*.PCX", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "A.PCX");
  fs::rename(root_ / "SUB", root_ / "OLD");
  MakeFile("SUB/A.PCX");
  MakeFile("SUB/B.PCX");
  EXPECT_NE(pc::findnext(&block), 0);
}

// Run as nobody in a child: permissions do not bind root. The directory may
// be entered but not listed.
TEST_F(FindTest, UnreadableDirectoryStillLeadsOut) {
  MakeFile("LOCKED/X.PCX");
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "LOCKED", fs::perms::owner_exec | fs::perms::others_exec);
  EXPECT_CHILD_HELD(test_support::InChild([this] {
    if (!test_support::DropRoot()) return test_support::kSkipped;
    if (Names("LOCKED\\*.*", pc::FA_DIREC) != NameList{".", ".."}) {
      return test_support::ChildFailure("LOCKED\\*.* lists more than . and ..");
    }
    if (pc::chdir("LOCKED") != 0) return test_support::ChildFailure("chdir LOCKED failed");
    if (Names("*.*", pc::FA_DIREC) != NameList{".", ".."}) {
      return test_support::ChildFailure("*.* inside LOCKED lists more than . and ..");
    }
    if (pc::chdir("..") != 0) return test_support::ChildFailure("chdir .. failed");
    if (fs::current_path() != root_) return test_support::ChildFailure("not back in the test directory");
    return 0;
  }));
}

TEST_F(FindTest, SearchesAreIndependentAndCanBeAbandoned) {
  for (const char* name : {"A.PCX", "B.PCX"}) MakeFile(name);
  pc::ffblk blocks[40]{};
  for (pc::ffblk& block : blocks) ASSERT_EQ(pc::findfirst("*.pcx", &block, 0), 0);  // never finished
  pc::ffblk outer{};
  pc::ffblk inner{};
  ASSERT_EQ(pc::findfirst("*.pcx", &outer, 0), 0);
  ASSERT_EQ(pc::findfirst("*.*", &inner, pc::FA_DIREC), 0);
  EXPECT_STREQ(inner.ff_name, ".");
  ASSERT_EQ(pc::findnext(&outer), 0);
  EXPECT_STREQ(outer.ff_name, "B.PCX");
  ASSERT_EQ(pc::findnext(&inner), 0);
  EXPECT_STREQ(inner.ff_name, "..");

  pc::ffblk never{};
  EXPECT_NE(pc::findnext(&never), 0);
  EXPECT_NE(pc::findfirst("MISSING\\*.*", &never, pc::FA_DIREC), 0);
}

// The newest sixteen searches stay open; beginning a seventeenth ends the
// oldest, and a block begun again leaves its earlier search.
TEST_F(FindTest, SixteenSearchesStayOpen) {
  for (const char* name : {"A.PCX", "B.PCX"}) MakeFile(name);
  pc::ffblk blocks[17]{};
  for (int i = 0; i < 16; ++i) ASSERT_EQ(pc::findfirst("*.pcx", &blocks[i], 0), 0);
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(pc::findnext(&blocks[i]), 0) << i;
    EXPECT_STREQ(blocks[i].ff_name, "B.PCX");
  }
  for (int i = 0; i < 16; ++i) ASSERT_EQ(pc::findfirst("*.pcx", &blocks[i], 0), 0);
  ASSERT_EQ(pc::findfirst("*.pcx", &blocks[16], 0), 0);
  EXPECT_NE(pc::findnext(&blocks[0]), 0);
  for (int i = 1; i < 17; ++i) EXPECT_EQ(pc::findnext(&blocks[i]), 0) << i;

  // A block begun again and again holds one search: the other fifteen go on.
  for (int i = 1; i < 16; ++i) ASSERT_EQ(pc::findfirst("*.pcx", &blocks[i], 0), 0);
  for (int again = 0; again < 20; ++again) ASSERT_EQ(pc::findfirst("*.pcx", &blocks[0], 0), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::findnext(&blocks[i]), 0) << i;

  // Searches that ran out, or found nothing, hold no place: fifteen go on
  // beside each one begun after them.
  for (int i = 0; i < 15; ++i) ASSERT_EQ(pc::findfirst("*.pcx", &blocks[i], 0), 0);
  pc::ffblk ended[20]{};
  for (pc::ffblk& block : ended) {
    ASSERT_EQ(pc::findfirst("A.PCX", &block, 0), 0);
    ASSERT_NE(pc::findnext(&block), 0);
  }
  pc::ffblk none[20]{};
  for (pc::ffblk& block : none) ASSERT_NE(pc::findfirst("NONE.*", &block, 0), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pc::findnext(&blocks[i]), 0) << i;
}

// findfirst takes a block as it comes, whatever it holds: here the bytes of
// another block's open search, which must go on.
TEST_F(FindTest, FindFirstDoesNotReadTheBlockItIsGiven) {
  for (const char* name : {"A.PCX", "B.PCX", "C.PCX"}) MakeFile(name);
  pc::ffblk running{};
  pc::ffblk stale{};
  ASSERT_EQ(pc::findfirst("*.pcx", &running, 0), 0);
  pc::ffblk copy;
  std::memcpy(&copy, &running, sizeof copy);
  ASSERT_EQ(pc::findfirst("*.*", &copy, pc::FA_DIREC), 0);
  EXPECT_STREQ(copy.ff_name, ".");
  ASSERT_EQ(pc::findnext(&running), 0);
  EXPECT_STREQ(running.ff_name, "B.PCX");
  // A search that cannot begin leaves the block no search to go on with,
  // and a block without the search's mark is none.
  std::memcpy(&stale, &running, sizeof stale);
  EXPECT_NE(pc::findfirst("MISSING\\*.*", &stale, 0), 0);
  EXPECT_NE(pc::findnext(&stale), 0);
  std::memcpy(&stale, &running, sizeof stale);
  std::memset(stale.ff_reserved, 0, 4);
  EXPECT_NE(pc::findnext(&stale), 0);
  // A block used again leaves its own earlier search.
  ASSERT_EQ(pc::findfirst("C.PCX", &running, 0), 0);
  EXPECT_NE(pc::findnext(&running), 0);
  ASSERT_EQ(pc::findnext(&copy), 0);
  EXPECT_STREQ(copy.ff_name, "..");
}

// A search for one plain name finds what a listing of the folder shows
// under that name: of two names that differ in case the first in byte
// order, the other under its alias. The same whether the folder has just
// changed or has been still for long (its stamp set back an hour), and
// whether or not it was listed while still.
TEST_F(FindTest, OneNameIsFoundAsTheListingShowsIt) {
  MakeFile("foo.pcx", "lower");
  MakeFile("Foo.pcx", "capital");
  MakeFile("KITE.PCX");
  for (const char* round : {"just changed", "still", "still and listed"}) {
    SCOPED_TRACE(round);
    const std::string was(round);
    if (was == "still") fs::last_write_time(root_, fs::last_write_time(root_) - std::chrono::hours(1));
    if (was == "still and listed") {
      ASSERT_EQ(Names("*.*", 0).size(), 3u);
    }
    struct Case {
      const char* pattern;
      const char* name;
      const char* longName;
    };
    const Case cases[] = {{"foo.pcx", "FOO.PCX", "Foo.pcx"}, {"FOO.PCX", "FOO.PCX", "Foo.pcx"},
                          {"FOO~1.PCX", "FOO~1.PCX", "foo.pcx"}, {"kite.pcx", "KITE.PCX", "KITE.PCX"},
                          {"KITE", nullptr, nullptr}, {"NONE.PCX", nullptr, nullptr}};
    for (const Case& c : cases) {
      pc::ffblk block;
      const int found = pc::findfirst(c.pattern, &block, 0);
      if (c.name == nullptr) {
        EXPECT_NE(found, 0) << c.pattern;
        continue;
      }
      ASSERT_EQ(found, 0) << c.pattern;
      EXPECT_STREQ(block.ff_name, c.name);
      EXPECT_STREQ(block.ff_longname, c.longName);
      EXPECT_NE(pc::findnext(&block), 0) << c.pattern;
    }
    EXPECT_EQ(ReadDos("FOO.PCX"), "capital");
    EXPECT_EQ(ReadDos("foo.pcx"), "lower") << "a name as written is taken as written";
  }
}

// A search for the alias of a name that came after the folder was listed
// finds it, as a new listing would show it.
TEST_F(FindTest, AnAliasOfANameAddedSinceTheListingIsFound) {
  for (int i = 0; i < 10; ++i) MakeFile("a long name " + std::to_string(i) + ".pcx");
  ASSERT_EQ(Names("*.*", 0).size(), 10u);
  MakeFile("123 4567", "new");
  pc::ffblk block{};
  ASSERT_EQ(pc::findfirst("123456~1", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "123456~1");
  EXPECT_STREQ(block.ff_longname, "123 4567");
  EXPECT_NE(pc::findnext(&block), 0);

  // A name that went gave up its alias: a name that came since takes it.
  for (char c = 'a'; c <= 'j'; ++c) MakeFile(std::string("SUB/1234567 ") + c, std::string(1, c));
  ASSERT_EQ(Names("SUB\\*", 0).size(), 10u);
  fs::remove(root_ / "SUB" / "1234567 a");
  MakeFile("SUB/1234567 z", "z");
  ASSERT_EQ(pc::findfirst("SUB\\123456~1", &block, 0), 0);
  EXPECT_STREQ(block.ff_longname, "1234567 z");
  ASSERT_EQ(pc::findfirst("SUB\\123456~2", &block, 0), 0);
  EXPECT_STREQ(block.ff_longname, "1234567 b");
}

// The block tells which entry it found (a link as itself) and the entry's
// own name, whole at the longest a host name can be.
TEST_F(FindTest, BlockNamesTheEntryItFound) {
  MakeFile("a long name.pcx");
  const std::string longest = std::string(251, 'n') + ".pcx";
  MakeFile(longest);
  ASSERT_EQ(symlink("a long name.pcx", (root_ / "LINK.PCX").c_str()), 0);
  struct stat file {};
  struct stat link {};
  ASSERT_EQ(lstat((root_ / "a long name.pcx").c_str(), &file), 0);
  ASSERT_EQ(lstat((root_ / "LINK.PCX").c_str(), &link), 0);
  pc::ffblk block{};
  ASSERT_EQ(pc::findfirst("*.pcx", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "ALONGN~1.PCX");
  EXPECT_STREQ(block.ff_longname, "a long name.pcx");
  EXPECT_EQ(block.ff_id, (pc::FileId{file.st_dev, file.st_ino}));
  EXPECT_TRUE(pc::IsEntry("ALONGN~1.PCX", block.ff_id));
  ASSERT_EQ(pc::findnext(&block), 0);
  EXPECT_STREQ(block.ff_name, "LINK.PCX");
  EXPECT_EQ(block.ff_id, (pc::FileId{link.st_dev, link.st_ino}));
  EXPECT_TRUE(pc::IsEntry("link.pcx", block.ff_id));
  EXPECT_FALSE(pc::IsEntry("ALONGN~1.PCX", block.ff_id));
  EXPECT_FALSE(pc::IsEntry("MISSING.PCX", block.ff_id));
  ASSERT_EQ(pc::findnext(&block), 0);
  EXPECT_STREQ(block.ff_name, "NNNNNN~1.PCX");
  EXPECT_EQ(std::string(block.ff_longname), longest);
}

}  // namespace
}  // namespace dos_test
