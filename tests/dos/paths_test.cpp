// DOS paths: drive, separators, case, aliases, working directory.
#include "tests/dos/dos_fixture.h"
#include "tests/support/child.h"

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>

namespace dos_test {
namespace {

using PathsTest = DosTest;

std::string Cwd() {
  char buffer[4096];
  const char* cwd = pc::getcwd(buffer, sizeof buffer);
  return cwd == nullptr ? "<null>" : cwd;
}

TEST_F(PathsTest, ComponentsMatchWithoutRegardToCase) {
  MakeFile("Pics/Sub Dir/Art.pcx", "art");
  const std::string dos = DosPathOf(root_);
  for (const std::string& path : {std::string("PICS\\SUBDIR~1\\ART.PCX"), std::string("pics/subdir~1/art.PCX"),
                                  std::string("Pics\\Sub Dir\\Art.pcx"), std::string(".\\PICS\\.\\..\\Pics\\SUBDIR~1\\ART.PCX"),
                                  dos + "\\PICS\\SUB DIR\\ART.PCX", "c:" + dos.substr(2) + "/pics/Sub dir/art.pcx",
                                  std::string("C:PICS\\SUBDIR~1\\ART.PCX")}) {
    EXPECT_EQ(ReadDos(path.c_str()), "art") << path;
  }
  EXPECT_EQ(ReadDos("D:\\PICS\\SUBDIR~1\\ART.PCX"), "<fail>");
  EXPECT_EQ(ReadDos("PICS\\ART.PCX"), "<fail>");
}

TEST_F(PathsTest, ExactCaseWins) {
  MakeFile("a.pcx", "lower");
  MakeFile("A.PCX", "upper");
  EXPECT_EQ(ReadDos("a.pcx"), "lower");
  EXPECT_EQ(ReadDos("A.PCX"), "upper");
  EXPECT_EQ(ReadDos("A.pcx"), "upper");  // the first in byte order
  // Both are listed: the second under an alias that reaches it.
  EXPECT_EQ(Names("*.PCX", 0), (std::vector<std::string>{"A.PCX", "A~1.PCX"}));
  EXPECT_EQ(ReadDos("a~1.pcx"), "lower");
  // Writing goes to the file that matches, not to a new one.
  const int handle = pc::open("A.Pcx", pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite);
  pc::write(handle, "new", 3);
  pc::close(handle);
  EXPECT_EQ(ReadHost("A.PCX"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
}

// Blanks that pad a DOS name's base or extension are not part of it.
TEST_F(PathsTest, TrailingBlanksOfBaseAndExtensionAreDropped) {
  const int handle = pc::open("KITE    .PCX", pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite);
  ASSERT_NE(handle, -1);
  pc::write(handle, "kite", 4);
  pc::close(handle);
  EXPECT_EQ(ReadHost("KITE.PCX"), "kite");
  EXPECT_EQ(ReadDos("kite .pcx  "), "kite");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(PathsTest, AliasesAreListedAndAccepted) {
  MakeFile("longfilename.pcx", "1");
  MakeFile("longfilename2.pcx", "2");
  MakeFile("longfilename.txt", "t");  // another extension: numbered on its own
  MakeFile("LONGFI~1.PCX", "own");  // a real 8.3 name keeps it
  MakeFile("My Picture.pcx", "3");
  MakeFile("\xed\x95\x9c\xea\xb8\x80.pcx", "4");  // non-ASCII bytes
  MakeFile("photo.jpeg", "5");
  MakeFile("a.b.c", "6");
  MakeFile("name.", "7");
  MakeFile("Long Directory Name/INSIDE.PCX", "in");
  EXPECT_EQ(Names("*.*", pc::FA_DIREC),
            (std::vector<std::string>{".", "..", "32E7~1.PCX", "AB~1.C", "LONGDI~1", "LONGFI~1.PCX", "LONGFI~1.TXT",
                                      "LONGFI~2.PCX", "LONGFI~3.PCX", "MYPICT~1.PCX", "NAME~1", "PHOTO~1.JPE"}));
  EXPECT_EQ(ReadDos("LONGFI~1.PCX"), "own");
  EXPECT_EQ(ReadDos("longfi~2.pcx"), "1");
  EXPECT_EQ(ReadDos("LONGFI~3.PCX"), "2");
  EXPECT_EQ(ReadDos("LONGFI~1.TXT"), "t");
  EXPECT_EQ(ReadDos("longfilename2.PCX"), "2");
  EXPECT_EQ(ReadDos("32e7~1.pcx"), "4");
  EXPECT_EQ(ReadDos("PHOTO~1.JPE"), "5");
  EXPECT_EQ(ReadDos("LONGDI~1\\INSIDE.PCX"), "in");

  // The same contents give the same aliases, whatever the order of creation.
  EXPECT_EQ(pc::remove("MYPICT~1.PCX"), 0);
  EXPECT_FALSE(fs::exists(root_ / "My Picture.pcx"));
  MakeFile("My Picture.pcx", "3");
  EXPECT_EQ(ReadDos("MYPICT~1.PCX"), "3");

  ASSERT_EQ(pc::chdir("longdi~1"), 0);
  EXPECT_EQ(fs::current_path(), root_ / "Long Directory Name");
  EXPECT_EQ(Cwd(), DosPathOf(root_) + "\\Long Directory Name");
}

// Past ~9 the tail takes a third character and the base gives up one more.
TEST_F(PathsTest, AliasesPastNineKeepEightCharacters) {
  for (int i = 1; i <= 12; ++i) MakeFile("holiday picture " + std::to_string(100 + i) + ".pcx", std::to_string(i));
  std::vector<std::string> want{".", ".."};
  for (int i = 1; i <= 9; ++i) want.push_back("HOLIDA~" + std::to_string(i) + ".PCX");
  for (int i = 10; i <= 12; ++i) want.push_back("HOLID~" + std::to_string(i) + ".PCX");
  std::sort(want.begin() + 2, want.end());
  EXPECT_EQ(Names("*.*", pc::FA_DIREC), want);
  EXPECT_EQ(ReadDos("HOLIDA~9.PCX"), "9");
  EXPECT_EQ(ReadDos("holid~10.pcx"), "10");
  EXPECT_EQ(ReadDos("HOLID~12.PCX"), "12");
}

// What DOS allows in an 8.3 name, and what a host name with any other
// character becomes: its alias, with the character replaced by _ (a blank or
// a dot of the base dropped).
TEST_F(PathsTest, ShortNamesTakeOnlyTheCharactersDosAllows) {
  for (const char c : std::string("!#$%&'()-@^_`{}~")) {
    SCOPED_TRACE(c);
    SetUp();
    const std::string name = std::string("A") + c + "B.PCX";
    MakeFile(name, "kept");
    EXPECT_EQ(Names("*.*", 0), std::vector<std::string>{name});
    EXPECT_EQ(ReadDos(name.c_str()), "kept");
    TearDown();
  }
  for (const char c : std::string("+,;=[]")) {
    SCOPED_TRACE(c);
    SetUp();
    MakeFile(std::string("A") + c + "B.PCX", "aliased");
    EXPECT_EQ(Names("*.*", 0), std::vector<std::string>{"A_B~1.PCX"});
    EXPECT_EQ(ReadDos("A_B~1.PCX"), "aliased");
    TearDown();
  }
  SetUp();
}

// A name DOS cannot spell keeps its ASCII part in its alias; one with none
// gets a stem made from the name itself, the same in every folder, so that
// two such names differ in more than their number.
TEST_F(PathsTest, NonAsciiNamesKeepTheirAsciiPartOrAStemOfTheirOwn) {
  struct Case {
    const char* host;
    const char* alias;
  };
  const Case cases[] = {
      {"\xEB\xB0\x94\xEB\x8B\xA4.pcx", "6F92~1.PCX"},                      // 바다
      {"\xEC\x82\xAC\xEC\xA7\x84.pcx", "195B~1.PCX"},                      // 사진
      {"\xEC\x97\xAC\xEB\xA6\x84 photo.pcx", "PHOTO~1.PCX"},               // 여름 photo
      {"\xEB\xB0\x94\xEB\x8B\xA4 2.pcx", "2~1.PCX"},                       // 바다 2
      {"\xEC\x82\xAC\xEC\xA7\x84.\xED\x94\xBD", "195B~1"},               // no ASCII extension
      {"   .pcx", "_~1.PCX"},                                                 // ASCII blanks, as ever
      {" .\xED\x94\xBD", "_~1"},                                            // so with a Korean extension
  };
  for (const char* folder : {"ONE", "TWO"}) {
    std::vector<std::string> want = {".", ".."};
    for (const Case& c : cases) {
      MakeFile(std::string(folder) + "/" + c.host, c.host);
      want.push_back(c.alias);
    }
    std::sort(want.begin() + 2, want.end());
    EXPECT_EQ(Names((std::string(folder) + "\\*.*").c_str(), pc::FA_DIREC), want) << folder;
    for (const Case& c : cases) {
      EXPECT_EQ(ReadDos((std::string(folder) + "\\" + c.alias).c_str()), c.host) << c.alias;
      // Its own name reaches it too, blanks that pad a DOS name aside.
      if (c.host[0] != ' ') {
        EXPECT_EQ(ReadDos((std::string(folder) + "\\" + c.host).c_str()), c.host) << c.alias;
      }
    }
  }
}

// Many long names of one stem are numbered in turn, past ~9 and ~99 with the
// base cut to make room; a name listed before keeps its number and new ones
// take the first free numbers around it.
TEST_F(PathsTest, AliasNumbersFillInTurn) {
  for (int i = 0; i < 120; ++i) MakeFile("longfilename" + std::to_string(1000 + i) + ".pcx", std::to_string(i));
  const std::vector<std::string> names = Names("*.pcx", 0);
  ASSERT_EQ(names.size(), 120u);
  std::vector<std::string> sorted;
  for (int n = 1; n <= 120; ++n) {
    std::string tail(1, '~');
    tail += std::to_string(n);
    sorted.push_back(std::string("LONGFILE").substr(0, 8 - tail.size()) + tail + ".PCX");
  }
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(ReadDos("LONGF~10.PCX"), "9");
  EXPECT_EQ(ReadDos("LONG~120.PCX"), "119");

  // ~2 and ~4 go; two names that sort first come: they take ~2 and ~4.
  fs::remove(root_ / "longfilename1001.pcx");
  fs::remove(root_ / "longfilename1003.pcx");
  MakeFile("longfilename0.pcx", "a");
  MakeFile("longfilename00.pcx", "b");
  EXPECT_EQ(Names("*.pcx", 0), sorted);
  EXPECT_EQ(ReadDos("LONGFI~1.PCX"), "0");
  EXPECT_EQ(ReadDos("LONGFI~2.PCX"), "a");
  EXPECT_EQ(ReadDos("LONGFI~4.PCX"), "b");
}

// A folder's names are looked up from a kept listing: a change of the folder
// is seen by the next lookup, whether the folder had been still for long
// (its stamp set back an hour, so the kept listing is trusted) or had just
// changed.
TEST_F(PathsTest, LookupsSeeEveryChangeOfTheFolder) {
  MakeFile("a long name.pcx", "1");
  const auto longAgo = fs::last_write_time(root_) - std::chrono::hours(1);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    if (round % 4 < 2) fs::last_write_time(root_, longAgo + std::chrono::seconds(round));
    const std::string from = round % 2 == 0 ? "a long name.pcx" : "Another Long Name.pcx";
    const std::string to = round % 2 == 0 ? "Another Long Name.pcx" : "a long name.pcx";
    const char* was = round % 2 == 0 ? "ALONGN~1.PCX" : "ANOTHE~1.PCX";
    const char* now = round % 2 == 0 ? "ANOTHE~1.PCX" : "ALONGN~1.PCX";
    ASSERT_EQ(ReadDos(was), "1");
    EXPECT_EQ(ReadDos(now), "<fail>");
    fs::rename(root_ / from, root_ / to);
    EXPECT_EQ(ReadDos(was), "<fail>");
    EXPECT_EQ(ReadDos(now), "1");
  }
}

// A listing read while the folder may still change within the same stamp is
// not trusted, so a change that left the stamp as it was is seen: a folder
// whose stamp is not yet behind the clock (here it lies ahead, as on a file
// server whose clock runs fast), and, where stamps carry whole seconds only,
// one whose stamp is within two seconds of the listing.
TEST_F(PathsTest, ChangesWithinOneStampAreSeen) {
  const auto now = fs::file_time_type::clock::now();
  const struct {
    const char* what;
    fs::file_time_type stamp;
  } cases[] = {
      {"a stamp ahead of the clock", now + std::chrono::minutes(1)},
      {"a whole-second stamp", std::chrono::floor<std::chrono::seconds>(now)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile("a long name.pcx", "1");
    fs::last_write_time(root_, c.stamp);
    ASSERT_EQ(ReadDos("ALONGN~1.PCX"), "1");
    fs::rename(root_ / "a long name.pcx", root_ / "Another Long Name.pcx");
    fs::last_write_time(root_, c.stamp);
    EXPECT_EQ(ReadDos("ALONGN~1.PCX"), "<fail>");
    EXPECT_EQ(ReadDos("ANOTHE~1.PCX"), "1");
    EXPECT_EQ(Names("*.PCX", 0), std::vector<std::string>{"ANOTHE~1.PCX"});
    fs::remove(root_ / "Another Long Name.pcx");
  }
}

// A folder whose stamp moved by less than a second has changed: its kept
// listing is read again.
TEST_F(PathsTest, AStampThatMovesWithinItsSecondIsAChange) {
  MakeFile("a long name.pcx", "1");
  const auto second = std::chrono::time_point_cast<std::chrono::seconds>(fs::last_write_time(root_)) -
                      std::chrono::hours(1);
  fs::last_write_time(root_, second + std::chrono::milliseconds(100));
  ASSERT_EQ(ReadDos("ALONGN~1.PCX"), "1");
  fs::rename(root_ / "a long name.pcx", root_ / "Another Long Name.pcx");
  fs::last_write_time(root_, second + std::chrono::milliseconds(700));
  EXPECT_EQ(ReadDos("ALONGN~1.PCX"), "<fail>");
  EXPECT_EQ(ReadDos("ANOTHE~1.PCX"), "1");
}

// A folder put aside and another made under its name with the very same
// stamp is a new folder: its names are looked up afresh.
TEST_F(PathsTest, AFolderReplacedUnderTheSameStampIsListedAnew) {
  MakeFile("SUB/a long name.pcx", "old");
  const auto longAgo = fs::last_write_time(root_ / "SUB") - std::chrono::hours(1);
  fs::last_write_time(root_ / "SUB", longAgo);
  ASSERT_EQ(ReadDos("SUB\\ALONGN~1.PCX"), "old");
  fs::rename(root_ / "SUB", root_ / "OLD");
  MakeFile("SUB/another name.pcx", "new");
  fs::last_write_time(root_ / "SUB", longAgo);
  EXPECT_EQ(ReadDos("SUB\\ANOTHE~1.PCX"), "new");
  EXPECT_EQ(ReadDos("SUB\\ALONGN~1.PCX"), "<fail>");
}

// After the folder changes, an alias still leads where a new listing would
// take it: to its name while that stays, to a name that differs from the
// alias only in case once one comes, to nothing once its name goes.
TEST_F(PathsTest, AliasesOfAChangedFolderLeadWhereAListingWould) {
  for (char c = 'a'; c <= 'j'; ++c) {
    std::string name = "1234567 ";
    name += c;
    MakeFile(name + ".pcx", std::string(1, c));
  }
  ASSERT_EQ(Names("*.pcx", 0).front(), "123456~1.PCX");
  MakeFile("other.pcx");
  EXPECT_EQ(ReadDos("123456~3.PCX"), "c");
  MakeFile("123456~3.pcx", "plain");
  EXPECT_EQ(ReadDos("123456~3.PCX"), "plain");
  fs::remove(root_ / "1234567 e.pcx");
  EXPECT_EQ(ReadDos("123456~5.PCX"), "<fail>");
  EXPECT_EQ(ReadDos("123456~6.PCX"), "f");
  const std::vector<std::string> names = Names("*.pcx", 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "123456~3.PCX"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "123456~5.PCX"), 0);

  // The same where the alias has more letters than the folder had aliases,
  // for an open and for a search.
  for (const char* folder : {"OPEN", "FIND"}) {
    const std::string dos = std::string(folder) + "\\";
    MakeFile(std::string(folder) + "/abcdefgh long.pcx", "long");
    ASSERT_EQ(Names((dos + "*.pcx").c_str(), 0), std::vector<std::string>{"ABCDEF~1.PCX"});
    MakeFile(std::string(folder) + "/abcdef~1.pcx", "plain");
  }
  EXPECT_EQ(ReadDos("OPEN\\ABCDEF~1.PCX"), "plain");
  pc::ffblk block{};
  ASSERT_EQ(pc::findfirst("FIND\\ABCDEF~1.PCX", &block, 0), 0);
  EXPECT_STREQ(block.ff_longname, "abcdef~1.pcx");
}

TEST_F(PathsTest, WorkingDirectoryRoundTrip) {
  fs::create_directories(root_ / "One" / "Two");
  const std::string top = DosPathOf(root_);
  EXPECT_EQ(Cwd(), top);
  ASSERT_EQ(pc::chdir("one"), 0);
  EXPECT_EQ(Cwd(), top + "\\One");
  ASSERT_EQ(pc::chdir("TWO\\"), 0);
  EXPECT_EQ(Cwd(), top + "\\One\\Two");
  ASSERT_EQ(pc::chdir(".."), 0);
  EXPECT_EQ(Cwd(), top + "\\One");
  ASSERT_EQ(pc::chdir("..\\ONE\\..\\one/two"), 0);
  EXPECT_EQ(Cwd(), top + "\\One\\Two");
  ASSERT_EQ(pc::chdir(top.c_str()), 0);
  EXPECT_EQ(Cwd(), top);
  ASSERT_EQ(pc::chdir(("c:" + top.substr(2) + "/one").c_str()), 0);
  EXPECT_EQ(fs::current_path(), root_ / "One");
  ASSERT_EQ(pc::chdir("C:"), 0);  // the drive alone: its current directory
  EXPECT_EQ(fs::current_path(), root_ / "One");
  EXPECT_EQ(pc::chdir("MISSING"), -1);
  EXPECT_EQ(pc::chdir(""), -1);
  EXPECT_EQ(pc::chdir("D:\\"), -1);
  EXPECT_EQ(fs::current_path(), root_ / "One");

  ASSERT_EQ(pc::chdir("C:\\"), 0);
  EXPECT_EQ(Cwd(), "C:\\");
  ASSERT_EQ(pc::chdir(".."), 0);  // no higher than the root
  EXPECT_EQ(Cwd(), "C:\\");
  ASSERT_EQ(pc::chdir(top.c_str()), 0);
}

TEST_F(PathsTest, LongPathsAndSmallBuffers) {
  fs::path deep = root_;
  for (int i = 0; i < 12; ++i) deep /= "directory-with-a-long-name-" + std::to_string(i);
  fs::create_directories(deep);
  const std::string dos = DosPathOf(deep);
  ASSERT_GT(dos.size(), 300u);
  ASSERT_EQ(pc::chdir(dos.c_str()), 0);
  EXPECT_EQ(fs::current_path(), deep);
  EXPECT_EQ(Cwd(), dos);

  std::vector<char> buffer(dos.size() + 1);
  EXPECT_EQ(pc::getcwd(buffer.data(), static_cast<int>(buffer.size())), buffer.data());
  EXPECT_EQ(dos, buffer.data());
  EXPECT_EQ(pc::getcwd(buffer.data(), static_cast<int>(dos.size())), nullptr);
  char small[100];
  EXPECT_EQ(pc::getcwd(small, sizeof small), nullptr);
  EXPECT_EQ(pc::getcwd(small, 0), nullptr);
  EXPECT_EQ(pc::getcwd(nullptr, 4096), nullptr);
  // A working directory that was removed has no path, and relative names
  // lead nowhere from it.
  fs::remove(deep);
  EXPECT_EQ(pc::getcwd(buffer.data(), static_cast<int>(buffer.size())), nullptr);
  EXPECT_EQ(Names("*.*", pc::FA_DIREC), std::vector<std::string>{});
  EXPECT_EQ(ReadDos("..\\..\\FILE.PCX"), "<fail>");
  fs::create_directory(deep);

  ASSERT_EQ(pc::chdir(DosPathOf(root_).c_str()), 0);
  const int handle = pc::open((dos + "\\FILE.PCX").c_str(), pc::kCreate | pc::kWrite, pc::kPermRead | pc::kPermWrite);
  EXPECT_GE(handle, 5);
  pc::close(handle);
  EXPECT_TRUE(fs::exists(deep / "FILE.PCX"));
}

TEST_F(PathsTest, HostNamesDosCannotSpellAppearAsAliases) {
  fs::create_directories(root_ / "a|b" / "in\\side");
  fs::current_path(root_ / "a|b" / "in\\side");
  const std::string cwd = Cwd();
  EXPECT_EQ(cwd, DosPathOf(root_) + "\\A_B~1\\IN_SID~1");
  ASSERT_EQ(pc::chdir(".."), 0);
  ASSERT_EQ(pc::chdir(cwd.c_str()), 0);
  EXPECT_EQ(fs::current_path(), root_ / "a|b" / "in\\side");
}

TEST_F(PathsTest, ProgramPathIsTheRealExecutable) {
  const std::string expected = DosPathOf(fs::canonical("/proc/self/exe"));
  EXPECT_EQ(std::string(pc::ProgramPath("ignored")), expected);
  EXPECT_EQ(std::string(pc::ProgramPath(nullptr)), expected);

  // Where the system cannot tell (no /proc, in a mount namespace of the
  // child's own), argv0 stands for the program: resolved where it names a
  // file, as given where it does not.
  MakeFile("real/PROG", "");
  fs::create_symlink("real/PROG", root_ / "LINK");
  EXPECT_CHILD_HELD(test_support::InChild([this] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0) {
      return test_support::kSkipped;
    }
    if (pc::ProgramPath("LINK") != DosPathOf(root_ / "real" / "PROG")) return test_support::ChildFailure("LINK");
    if (std::string(pc::ProgramPath("MISSING")) != "MISSING") return test_support::ChildFailure("MISSING");
    if (std::string(pc::ProgramPath(nullptr)) != "") return test_support::ChildFailure("null");
    return 0;
  }));
}

}  // namespace
}  // namespace dos_test
