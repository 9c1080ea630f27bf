// The file chooser on directories that hold anything: ten thousand entries,
// names DOS cannot hold, unreadable subdirectories, broken links and special
// files, directories removed while the chooser shows them. The chooser stays
// bounded and answers its keys, a failed change of directory is survived,
// and nothing is drawn outside its box.
#include "platform/testing.h"
#include "filebox/filebox.h"
#include "key/key.h"
#include "pcx/pcx.h"
#include "tests/support/child.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hostile {

using namespace test_support;
namespace {

constexpr int kX = 100;
constexpr int kY = 50;
constexpr unsigned char kPicture = 0x33;

constexpr pc::detail::PcKey kEsc = 0x01;
constexpr pc::detail::PcKey kEnter = 0x1C;
constexpr pc::detail::PcKey kEnd = 0xE04F;
constexpr pc::detail::PcKey kDown = 0xE050;
constexpr pc::detail::PcKey kPgDn = 0xE051;
constexpr pc::detail::PcKey kDel = 0xE053;

std::vector<std::string> Entries() {
  std::vector<std::string> entries;
  for (int i = 0; i < numFile; ++i) entries.emplace_back(dir[i]);
  return entries;
}

// The working directory as the program sees it, or "" when it cannot tell.
std::string Cwd() {
  char cwd[100];
  return pc::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
}

class Chooser : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::testing::Reset();
    pc::BiosSetMode(0x13);
    std::memset(pc::vram, kPicture, pc::kFrameBytes);
    startNum = crntNum = 1;
    SetInterrupt();
    saved_ = fs::current_path();
    fs::current_path(scratch.path());
  }
  void TearDown() override {
    PopInterrupt();
    fs::current_path(saved_);
  }

  // Keys one after another, 400 ms apart from `at` on.
  std::uint64_t Taps(std::uint64_t at, std::initializer_list<pc::detail::PcKey> keys) {
    for (const pc::detail::PcKey key : keys) {
      pc::testing::ScheduleTap(at, key, 50);
      at += 400;
    }
    return at;
  }

  int Run(char* file) {
    const int result = DirBox(file, kX, kY, "*.pcx");
    EXPECT_TRUE(NothingOutsideTheBox());
    EXPECT_GE(numFile, 0);
    EXPECT_LE(numFile, 100);
    return result;
  }

  static bool NothingOutsideTheBox() {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool box = x >= kX + kDirBoxLeft && x <= kX + kDirBoxRight && y >= kY + kDirBoxTop &&
                         y <= kY + kDirBoxBottom;
        if (!box && pc::vram[y * 320 + x] != kPicture) return false;
      }
    }
    return true;
  }

  ScratchDir scratch;

 private:
  fs::path saved_;
};

TEST_F(Chooser, TenThousandEntriesKeepTheListBoundedAndTheKeysAnswered) {
  for (int d = 0; d < 10; ++d) fs::create_directory(scratch / std::string(1, 'D').append(std::to_string(d)));
  for (int f = 0; f < 9990; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.PCX", f);
    WriteHostFile(scratch / name, {'x'});
  }
  // End, then Page Down at the list's end, then Enter on the last entry.
  const std::uint64_t end = 1000;
  Taps(end, {kEnd, kPgDn, kEnter});
  char file[13] = "";
  ASSERT_EQ(Run(file), 0);
  EXPECT_EQ(numFile, 100);
  EXPECT_EQ(Entries()[13], "F00001.PCX") << "12 directories (with . and ..), then the files";
  EXPECT_STREQ(file, "F00087.PCX");
  EXPECT_EQ(crntNum, 99);
  // Each key is answered within a few milliseconds of going down.
  const std::vector<pc::testing::Tone> tones = pc::testing::Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_LE(tones[0].start_ms, end + 5);
  EXPECT_LE(tones[1].start_ms, end + 400 + 5);
}

// Names longer than 8.3 or with bytes DOS has no letters for are listed by
// their 8.3 aliases, and each alias opens the file it stands for.
TEST_F(Chooser, LongAndNonAsciiNamesAreListedByAliasesThatOpenTheirFiles) {
  const std::vector<std::string> names = {"a very long picture name.pcx", "na\xC3\xAFve.pcx",
                                          "\xC3\x9C" "ber.PCX", "\xED\x95\x9C\xEA\xB8\x80.pcx"};
  for (std::size_t i = 0; i < names.size(); ++i) WriteHostFile(scratch / names[i], PcxPicture(10 + static_cast<int>(i), 5));
  fs::create_directory(scratch / "\xEC\x97\xAC\xED\x96\x89 \xEC\x82\xAC\xEC\xA7\x84");  // a Korean folder name
  MakeList("*.pcx");
  ASSERT_EQ(numFile, 7);
  Pcx256 pcx(0x13);
  std::vector<int> widths;
  for (int i = 0; i < numFile; ++i) {
    const std::string entry = dir[i];
    SCOPED_TRACE(entry);
    EXPECT_TRUE(std::all_of(entry.begin(), entry.end(), [](char c) { return c > 0x20 && c < 0x7F; }));
    EXPECT_LE(entry.size(), 12u);
    if (entry[0] == '<') {
      EXPECT_EQ(pc::chdir(entry.c_str() + 1), 0);
      EXPECT_EQ(pc::chdir(scratch.Dos().c_str()), 0);
    } else {
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(pcx.Load(entry.c_str(), pc::vram, 1), 0);
      ::testing::internal::GetCapturedStdout();
      widths.push_back(pcx.header.x2 + 1);
    }
  }
  std::sort(widths.begin(), widths.end());
  EXPECT_EQ(widths, (std::vector<int>{10, 11, 12, 13}));
}

// Run as nobody where the test runs as root, since root reads every
// directory. LOCKED cannot be entered; NOLIST can, but not listed: it still
// offers its parent.
TEST_F(Chooser, UnreadableSubdirectoriesAreSurvived) {
  fs::create_directory(scratch / "LOCKED");
  fs::create_directory(scratch / "NOLIST");
  WriteHostFile(scratch / "LOCKED" / "IN.PCX", {'x'});
  WriteHostFile(scratch / "NOLIST" / "IN.PCX", {'x'});
  WriteHostFile(scratch / "HERE.PCX", {'x'});
  fs::permissions(scratch / "LOCKED", fs::perms::none);
  fs::permissions(scratch / "NOLIST", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  EXPECT_CHILD_HELD(InChild([&] {
    if (!DropRoot()) return kSkipped;
    const std::string home = Cwd();
    std::vector<std::string> seen;  // working directory and list after each Enter
    const auto look = [&] { seen.push_back(Cwd() + " " + std::to_string(numFile) + " " + dir[crntNum]); };
    // The list: <. <.. <LOCKED <NOLIST HERE.PCX.
    Taps(1000, {kDown, kEnter});  // LOCKED: stays, back to entry 1
    pc::testing::ScheduleAction(1700, look);
    Taps(2000, {kDown, kDown, kEnter});  // NOLIST: entered, only . and ..
    pc::testing::ScheduleAction(3100, look);
    Taps(3200, {kEnter});  // its parent: home again
    pc::testing::ScheduleAction(3500, look);
    Taps(4000, {kEsc});
    char file[13] = "KEEP";
    if (DirBox(file, kX, kY, "*.pcx") != -1 || std::strcmp(file, "KEEP") != 0) return ChildFailure("Esc did not end it");
    const std::vector<std::string> want = {home + " 5 <..", home + "\\NOLIST 2 <..", home + " 5 <.."};
    if (seen != want) {
      std::string got;
      for (const std::string& s : seen) got += "[" + s + "] ";
      return ChildFailure("the chooser went " + got);
    }
    return NothingOutsideTheBox() ? 0 : ChildFailure("drawn outside the box");
  }));
}

// Dangling and looping links, devices and pipes are not listed; a link to a
// directory is one.
TEST_F(Chooser, BrokenLinksAndSpecialFilesAreNotListed) {
  fs::create_directory(scratch / "REAL");
  WriteHostFile(scratch / "REAL" / "IN.PCX", {'x'});
  WriteHostFile(scratch / "GOOD.PCX", {'x'});
  fs::create_symlink(scratch / "REAL", scratch / "DIRLINK");
  fs::create_symlink(scratch / "nothing", scratch / "GHOST.PCX");
  fs::create_symlink(scratch / "LOOP.PCX", scratch / "LOOP.PCX");
  fs::create_symlink("/dev/zero", scratch / "ZERO.PCX");
  ASSERT_EQ(::mkfifo((scratch / "FIFO.PCX").c_str(), 0644), 0);
  MakeList("*.pcx");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "<DIRLINK", "<REAL", "GOOD.PCX"}));
  // Into the linked directory and back out of it.
  crntNum = 2;
  Taps(1000, {kEnter});
  pc::testing::ScheduleAction(1300, [] { EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "IN.PCX"})); });
  Taps(1500, {kDown, kEnter});
  char file[13] = "";
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "IN.PCX");
}

// A subdirectory removed behind the chooser's back cannot be entered: Enter
// is refused with the low tone and the list read again; when the working
// directory itself goes, its files are refused too, the chooser still
// answers every key and ends with Esc.
TEST_F(Chooser, DirectoriesRemovedWhileShownAreSurvived) {
  fs::create_directories(scratch / "SUB" / "INNER");
  WriteHostFile(scratch / "SUB" / "A.PCX", {'x'});
  WriteHostFile(scratch / "SUB" / "B.PCX", {'x'});
  ASSERT_EQ(pc::chdir(scratch.Dos("SUB").c_str()), 0);
  const std::string sub = Cwd();
  // The list: <. <.. <INNER A.PCX B.PCX.
  pc::testing::ScheduleAction(500, [&] { fs::remove_all(scratch / "SUB" / "INNER"); });
  std::uint64_t at = Taps(1000, {kDown, kEnter});
  pc::testing::ScheduleAction(at, [&] {
    EXPECT_EQ(Cwd(), sub);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "A.PCX", "B.PCX"}));
    EXPECT_EQ(crntNum, 2);
    fs::remove_all(scratch / "SUB");
  });
  // Del on B.PCX, now gone: refused, and the list read again is empty.
  Taps(at + 100, {kDown, kDel, kEnd, kPgDn, kEnter});
  char file[13] = "";
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(numFile, 0);
  std::size_t refused = 0;
  for (const pc::testing::Tone& t : pc::testing::Tones()) refused += t.hz == 300 ? 1 : 0;
  EXPECT_EQ(refused, 2u);

  // Called again in the directory that is gone, once Enter is up: an empty
  // list, every key harmless, Esc ends it.
  pc::delay(300);
  Taps(pc::testing::NowMs() + 500, {kEnd, kPgDn, kDown, kDel, kEnter});
  EXPECT_EQ(Run(file), 0);
  EXPECT_STREQ(file, "");
  pc::delay(300);
  Taps(pc::testing::NowMs() + 500, {kDown, kEsc});
  std::strcpy(file, "KEEP");
  EXPECT_EQ(Run(file), -1);
  EXPECT_STREQ(file, "KEEP");
}

// A file that another program adds while the chooser shows its list does not
// take the alias of a listed file (it would sort before it and be numbered
// ~1): Del removes the file the user saw.
TEST_F(Chooser, FileAddedWhileShownDoesNotTakeAListedAlias) {
  WriteHostFile(scratch / "picture of a cat.pcx", {'c'});
  MakeList("*.pcx");
  ASSERT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "PICTUR~1.PCX"}));
  pc::testing::ScheduleAction(500, [&] { WriteHostFile(scratch / "picture of a bird.pcx", {'b'}); });
  crntNum = 2;
  Taps(1000, {kDel, kEsc});
  char file[13] = "";
  EXPECT_EQ(Run(file), -1);
  EXPECT_FALSE(fs::exists(scratch / "picture of a cat.pcx"));
  EXPECT_TRUE(fs::exists(scratch / "picture of a bird.pcx"));
  // The new file keeps the alias it was given.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"<.", "<..", "PICTUR~2.PCX"}));
}

}  // namespace
}  // namespace hostile
