// Files by handle and by stream.
#include "tests/dos/dos_fixture.h"
#include "platform/dos_host.h"
#include "tests/support/child.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <numeric>

namespace dos_test {
namespace {

using FilesTest = DosTest;

TEST_F(FilesTest, ReadAndWriteAreByteExact) {
  std::vector<unsigned char> frame(pc::kFrameBytes);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7 + i / 256);
  std::iota(frame.begin(), frame.begin() + 256, 0);  // every byte value, CR, LF and ^Z among them

  const int out = pc::open("FRAME.BIN", pc::kCreate | pc::kTruncate | pc::kWrite | pc::kBinary,
                           pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(out, 5);
  EXPECT_EQ(pc::write(out, frame.data(), 0), 0);
  EXPECT_EQ(pc::write(out, frame.data(), pc::kFrameBytes), pc::kFrameBytes);
  EXPECT_EQ(pc::close(out), 0);
  EXPECT_EQ(pc::close(out), -1);
  EXPECT_EQ(fs::file_size(root_ / "FRAME.BIN"), static_cast<std::uintmax_t>(pc::kFrameBytes));
  EXPECT_EQ(fs::status(root_ / "FRAME.BIN").permissions() & fs::perms::owner_write, fs::perms::owner_write);

  const int in = pc::open("frame.bin", pc::kRead | pc::kBinary);
  ASSERT_GE(in, 5);
  std::vector<unsigned char> back(pc::kFrameBytes);
  EXPECT_EQ(pc::read(in, back.data(), pc::kFrameBytes), pc::kFrameBytes);
  EXPECT_EQ(back, frame);
  EXPECT_EQ(pc::read(in, back.data(), 100), 0);
  EXPECT_EQ(pc::lseek(in, -769, pc::kSeekEnd), pc::kFrameBytes - 769);
  EXPECT_EQ(pc::read(in, back.data(), 1000), 769);
  EXPECT_EQ(back[0], frame[pc::kFrameBytes - 769]);
  EXPECT_EQ(pc::lseek(in, 128, pc::kSeekStart), 128);
  EXPECT_EQ(pc::read(in, back.data(), 1), 1);
  EXPECT_EQ(back[0], frame[128]);
  EXPECT_EQ(pc::lseek(in, -1, pc::kSeekStart), -1);
  EXPECT_EQ(pc::write(in, frame.data(), 10), -1);  // opened for reading
  pc::close(in);

  // Truncated when opened for writing again.
  const int again = pc::open("Frame.Bin", pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(again, 5);
  pc::close(again);
  EXPECT_EQ(fs::file_size(root_ / "FRAME.BIN"), 0u);
  EXPECT_FALSE(fs::exists(root_ / "Frame.Bin"));
}

// What each access mode lets a handle do with an existing file of ten bytes:
// whether it opens, reads, writes, and what the file holds after writing
// "AB" at its start and closing.
TEST_F(FilesTest, AccessModesOfAnExistingFile) {
  struct Case {
    const char* what;
    int access;
    bool opens;
    bool reads;
    bool writes;
    const char* after;
  };
  const Case cases[] = {
      {"read", pc::kRead, true, true, false, "0123456789"},
      {"read, truncate", pc::kRead | pc::kTruncate, true, true, false, "0123456789"},
      {"write", pc::kWrite, true, false, true, "AB23456789"},
      {"write, truncate", pc::kWrite | pc::kTruncate, true, false, true, "AB"},
      {"read and write", pc::kReadWrite, true, true, true, "AB23456789"},
      {"write, create", pc::kWrite | pc::kCreate, true, false, true, "AB23456789"},
      {"write, exclusive without create", pc::kWrite | pc::kExclusive, true, false, true, "AB23456789"},
      {"write, create, exclusive", pc::kWrite | pc::kCreate | pc::kExclusive, false, false, false, "0123456789"},
      {"write, create, replace", pc::kWrite | pc::kCreate | pc::kReplace, true, false, true, "AB"},
      {"write, replace without create", pc::kWrite | pc::kReplace, true, false, true, "AB23456789"},
      {"read, create, replace", pc::kRead | pc::kCreate | pc::kReplace, true, true, false, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile("TEN.BIN", "0123456789");
    const int handle = pc::open("ten.bin", c.access, pc::kPermRead | pc::kPermWrite);
    EXPECT_EQ(handle >= 5, c.opens) << handle;
    if (handle >= 5) {
      char byte = 0;
      EXPECT_EQ(pc::read(handle, &byte, 1), c.reads ? 1 : -1);
      EXPECT_EQ(pc::lseek(handle, 0, pc::kSeekStart), 0);
      EXPECT_EQ(pc::write(handle, "AB", 2), c.writes ? 2 : -1);
      EXPECT_EQ(pc::close(handle), 0);
    }
    EXPECT_EQ(ReadHost("TEN.BIN"), c.after);
  }
  // A missing file is made only where the mode says so.
  EXPECT_EQ(pc::open("NEW.BIN", pc::kWrite, pc::kPermRead | pc::kPermWrite), -1);
  EXPECT_EQ(pc::open("NEW.BIN", pc::kReadWrite | pc::kTruncate, pc::kPermRead | pc::kPermWrite), -1);
  EXPECT_FALSE(fs::exists(root_ / "NEW.BIN"));
  const int empty = pc::open("EMPTY.BIN", pc::kRead | pc::kCreate, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(empty, 5);
  EXPECT_EQ(pc::filelength(empty), 0);
  pc::close(empty);
  EXPECT_EQ(ReadHost("EMPTY.BIN"), "");
  const int made = pc::open("NEW.BIN", pc::kReadWrite | pc::kCreate, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(made, 5);
  EXPECT_EQ(pc::write(made, "xyz", 3), 3);
  char back[3] = {};
  EXPECT_EQ(pc::lseek(made, 1, pc::kSeekStart), 1);
  EXPECT_EQ(pc::read(made, back, 3), 2);
  EXPECT_EQ(std::string(back, 2), "yz");
  pc::close(made);
}

// Where lseek leaves a handle of a 100-byte file whose bytes are 0..99, from
// each origin, and the byte read there; offsets before the start fail and
// leave the position as it was.
TEST_F(FilesTest, SeekFromEachOrigin) {
  std::string bytes(100, '\0');
  std::iota(bytes.begin(), bytes.end(), '\0');
  MakeFile("SEEK.BIN", bytes);
  struct Case {
    long offset;
    int origin;
    long at;  // -1: refused
  };
  // Each from the position 40 that the handle is at before the seek.
  const Case cases[] = {
      {0, pc::kSeekStart, 0},      {7, pc::kSeekStart, 7},    {99, pc::kSeekStart, 99},
      {5, pc::kSeekCurrent, 45},   {-40, pc::kSeekCurrent, 0}, {0, pc::kSeekCurrent, 40},
      {-1, pc::kSeekEnd, 99},      {-100, pc::kSeekEnd, 0},   {-769, pc::kSeekEnd, -1},
      {-41, pc::kSeekCurrent, -1}, {-1, pc::kSeekStart, -1},  {0, 3, -1},
      {0, -1, -1},
  };
  const int handle = pc::open("SEEK.BIN", pc::kRead);
  ASSERT_GE(handle, 5);
  EXPECT_EQ(pc::filelength(handle), 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    ASSERT_EQ(pc::lseek(handle, 40, pc::kSeekStart), 40);
    EXPECT_EQ(pc::lseek(handle, c.offset, c.origin), c.at);
    unsigned char byte = 0xFF;
    ASSERT_EQ(pc::read(handle, &byte, 1), 1);
    EXPECT_EQ(byte, c.at < 0 ? 40 : c.at);
  }
  EXPECT_EQ(pc::lseek(handle, 0, pc::kSeekEnd), 100);
  EXPECT_EQ(pc::filelength(handle), 100) << "the position is no part of the length";
  pc::close(handle);
  EXPECT_EQ(pc::filelength(handle), -1);
}

// A read that fails part way gives the bytes it got; only a read that gets
// nothing gives -1. The process's own memory, read through /proc up to a
// page that is not mapped, is such a file.
TEST_F(FilesTest, AReadThatFailsPartWayGivesTheBytesItGot) {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* const map = ::mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* const bytes = static_cast<char*>(map);
  bytes[page - 2] = 'y';
  bytes[page - 1] = 'z';
  ASSERT_EQ(::munmap(bytes + page, static_cast<std::size_t>(page)), 0);
  const int handle = pc::open("C:\\proc\\self\\mem", pc::kRead);
  ASSERT_GE(handle, 5);
  const long at = static_cast<long>(reinterpret_cast<std::uintptr_t>(bytes + page - 2));
  ASSERT_EQ(pc::lseek(handle, at, pc::kSeekStart), at);
  char back[4] = {};
  EXPECT_EQ(pc::read(handle, back, 4), 2);
  EXPECT_EQ(std::string(back, 2), "yz");
  EXPECT_EQ(pc::read(handle, back, 4), -1);
  EXPECT_EQ(pc::lseek(handle, at + 1, pc::kSeekStart), at + 1);
  EXPECT_EQ(pc::read(handle, back, 4), 1);
  pc::close(handle);
  ::munmap(bytes, static_cast<std::size_t>(page));
}

// A read to the end of the file ends there, whatever error an earlier call
// left behind; in a child, which an alarm ends should the read go on.
TEST_F(FilesTest, AReadToTheEndIgnoresAnEarlierError) {
  MakeFile("SHORT.BIN", "abc");
  EXPECT_CHILD_HELD(test_support::InChild([] {
    ::alarm(10);
    const int handle = pc::open("SHORT.BIN", pc::kRead);
    if (handle < 5) return test_support::ChildFailure("open");
    char back[8] = {};
    errno = EINTR;
    if (pc::read(handle, back, 8) != 3) return test_support::ChildFailure("a read of what is left");
    errno = EINTR;
    if (pc::read(handle, back, 8) != 0) return test_support::ChildFailure("a read at the end");
    pc::close(handle);
    return 0;
  }));
}

TEST_F(FilesTest, BadHandlesFail) {
  char byte = 0;
  for (const int handle : {-1, 0, 4, 5, 19, 20, 1000}) {
    EXPECT_EQ(pc::read(handle, &byte, 1), -1) << handle;
    EXPECT_EQ(pc::write(handle, &byte, 1), -1) << handle;
    EXPECT_EQ(pc::lseek(handle, 0, pc::kSeekStart), -1) << handle;
    EXPECT_EQ(pc::filelength(handle), -1) << handle;
    EXPECT_EQ(pc::close(handle), -1) << handle;
  }
}

// A program started with its standard input closed gets the host's first
// descriptor, 0, for the first file it opens: a file like any other, also
// where a replacing write takes it for its new bytes or for the file itself.
TEST_F(FilesTest, AFileOnTheHostsFirstDescriptorIsAFileLikeAnyOther) {
  MakeFile("A.BIN", "abc");
  MakeFile("TWO.BIN", "old");
  fs::create_hard_link(root_ / "TWO.BIN", root_ / "LINK.BIN");
  EXPECT_CHILD_HELD(test_support::InChild([] {
    ::close(0);
    const int handle = pc::open("A.BIN", pc::kReadWrite);
    if (::fcntl(0, F_GETFD) < 0) return test_support::kSkipped;
    char bytes[2] = {};
    if (pc::filelength(handle) != 3) return test_support::ChildFailure("filelength");
    if (pc::lseek(handle, 1, pc::kSeekStart) != 1) return test_support::ChildFailure("lseek");
    if (pc::read(handle, bytes, 2) != 2 || std::string(bytes, 2) != "bc") return test_support::ChildFailure("read");
    if (pc::write(handle, "d", 1) != 1) return test_support::ChildFailure("write");
    if (pc::close(handle) != 0) return test_support::ChildFailure("close");
    if (::fcntl(0, F_GETFD) >= 0) return test_support::ChildFailure("descriptor 0 stayed open");
    // A new file (written beside) and one with two links (written in place);
    // then one whose folder cannot be flushed after the rename, which fails.
    constexpr int kSave = pc::kCreate | pc::kTruncate | pc::kWrite | pc::kReplace;
    for (const char* name : {"NEW.BIN", "TWO.BIN"}) {
      const int replacing = pc::open(name, kSave, pc::kPermRead | pc::kPermWrite);
      if (replacing < 5 || pc::write(replacing, "new", 3) != 3 || pc::close(replacing) != 0) {
        return test_support::ChildFailure(std::string("replacing ") + name);
      }
      if (::fcntl(0, F_GETFD) >= 0) return test_support::ChildFailure(std::string("a descriptor of ") + name + " stayed");
    }
    pc::dos::host::testing::OnReplacementCall([](const std::string& call) { return call != "fsync directory"; });
    const int unflushed = pc::open("OTHER.BIN", kSave, pc::kPermRead | pc::kPermWrite);
    if (unflushed < 5 || pc::write(unflushed, "x", 1) != 1 || pc::close(unflushed) != -1) {
      return test_support::ChildFailure("a save into a folder that was not flushed did not fail");
    }
    return 0;
  }));
  EXPECT_EQ(ReadHost("A.BIN"), "abcd");
  EXPECT_EQ(ReadHost("NEW.BIN"), "new");
  EXPECT_EQ(ReadHost("LINK.BIN"), "new");
}

TEST_F(FilesTest, HandleTableHoldsFifteenFiles) {
  MakeFile("A.BIN");
  std::vector<int> handles;
  for (int i = 0; i < 15; ++i) handles.push_back(pc::open("A.BIN", pc::kRead));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(pc::open("A.BIN", pc::kRead), -1);
  pc::close(handles[3]);
  EXPECT_EQ(pc::open("A.BIN", pc::kRead), handles[3]);
  for (const int handle : handles) pc::close(handle);
}

TEST_F(FilesTest, DirectoriesAndPipesAreNotFiles) {
  fs::create_directory(root_ / "SUB");
  ASSERT_EQ(mkfifo((root_ / "PIPE").c_str(), 0666), 0);
  EXPECT_EQ(pc::open("SUB", pc::kRead), -1);
  EXPECT_EQ(pc::open("PIPE", pc::kRead), -1);  // and does not hang
  EXPECT_EQ(pc::open("MISSING.PCX", pc::kRead), -1);
  EXPECT_EQ(pc::open("NODIR\\NEW.PCX", pc::kCreate | pc::kWrite, pc::kPermRead | pc::kPermWrite), -1);
}

TEST_F(FilesTest, ForbiddenNamesAreNeverCreatedOrOpened) {
  for (const char* name : {"*.PCX", "A?.PCX", "A\"B.PCX", "A<B.PCX", "A>B.PCX", "A|B.PCX", "A\x01.PCX", "A\x1F.PCX",
                           "A:B.PCX", "AB:C.PCX", "AB\x7F.PCX", "", "SUB\\*.PCX"}) {
    EXPECT_EQ(pc::open(name, pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite), -1) << name;
    EXPECT_EQ(pc::open(name, pc::kRead), -1) << name;
  }
  EXPECT_EQ(pc::open(nullptr, pc::kRead), -1);
  EXPECT_EQ(pc::remove(nullptr), -1);
  EXPECT_EQ(pc::rename(nullptr, "X.PCX"), -1);
  EXPECT_TRUE(fs::is_empty(root_));
  // A host file with such a name is reached through its alias only.
  MakeFile("a*b.pcx", "star");
  EXPECT_EQ(ReadDos("a*b.pcx"), "<fail>");
  EXPECT_EQ(Names("*.*", 0), std::vector<std::string>{"A_B~1.PCX"});
  EXPECT_EQ(ReadDos("A_B~1.PCX"), "star");
}

TEST_F(FilesTest, ExclusiveCreateAndRenameReplace) {
  MakeFile("PIC.PCX", "old");
  const int temp = pc::open("GAWI0001.TMP", pc::kWrite | pc::kCreate | pc::kExclusive, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(temp, 5);
  EXPECT_EQ(pc::open("gawi0001.tmp", pc::kWrite | pc::kCreate | pc::kExclusive, pc::kPermRead | pc::kPermWrite), -1);
  EXPECT_EQ(pc::write(temp, "new", 3), 3);
  pc::close(temp);
  EXPECT_EQ(pc::rename("GAWI0001.TMP", "pic.pcx"), 0);  // the existing file keeps its name
  EXPECT_EQ(ReadHost("PIC.PCX"), "new");
  EXPECT_FALSE(fs::exists(root_ / "GAWI0001.TMP"));
  EXPECT_FALSE(fs::exists(root_ / "pic.pcx"));
  EXPECT_NE(pc::rename("GAWI0001.TMP", "X.PCX"), 0);
  EXPECT_NE(pc::rename("PIC.PCX", "A*.PCX"), 0);
}

TEST_F(FilesTest, CreateWithReadOnlyPermission) {
  const int handle = pc::open("RO.PCX", pc::kCreate | pc::kWrite, pc::kPermRead);
  ASSERT_GE(handle, 5);
  EXPECT_EQ(pc::write(handle, "ab", 2), 2);
  pc::close(handle);
  EXPECT_EQ(fs::status(root_ / "RO.PCX").permissions() & fs::perms::owner_write, fs::perms::none);
}

// Only an explicit read-only permission makes a read-only file; none at
// all, as a program that passes no permission gets, makes a file it may write.
// The same for a file made by a replacing write.
TEST_F(FilesTest, PermissionOfACreatedFile) {
  const struct {
    unsigned permission;
    bool writable;
  } cases[] = {
      {pc::kPermRead | pc::kPermWrite, true}, {pc::kPermWrite, true}, {0, true}, {pc::kPermRead, false}};
  for (const int replace : {0, pc::kReplace}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.permission << (replace != 0 ? ", replacing" : ""));
      fs::remove(root_ / "NEW.PCX");
      const int handle = pc::open("NEW.PCX", pc::kCreate | pc::kWrite | replace, c.permission);
      ASSERT_GE(handle, 5);
      EXPECT_EQ(pc::close(handle), 0);
      const fs::perms perms = fs::status(root_ / "NEW.PCX").permissions();
      EXPECT_EQ((perms & fs::perms::owner_write) != fs::perms::none, c.writable);
      EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none);
    }
  }
}

// A link is removed as itself, whatever it points to; what it points to stays.
TEST_F(FilesTest, RemoveTakesALinkAwayAndLeavesItsFile) {
  MakeFile("KEPT.PCX", "kept");
  fs::permissions(root_ / "KEPT.PCX", fs::perms::owner_read);
  fs::create_directory(root_ / "SUB");
  fs::create_symlink("KEPT.PCX", root_ / "TOFILE.PCX");
  fs::create_symlink("SUB", root_ / "TODIR.PCX");
  fs::create_symlink("GONE.PCX", root_ / "DANGLING.PCX");
  for (const char* link : {"TOFILE.PCX", "TODIR.PCX", "DANGLING.PCX"}) {
    EXPECT_EQ(pc::remove(link), 0) << link;
    EXPECT_FALSE(fs::is_symlink(root_ / link)) << link;
  }
  EXPECT_EQ(ReadHost("KEPT.PCX"), "kept");
  EXPECT_TRUE(fs::is_directory(root_ / "SUB"));
}

// A link is found under any case of its name, also where it points to
// nothing yet: writing to it makes the file it names.
TEST_F(FilesTest, ADanglingLinkIsWrittenThroughUnderAnyCase) {
  fs::create_directory(root_ / "pictures");
  fs::create_symlink("pictures/new.pcx", root_ / "LINK.PCX");
  const int handle = pc::open("link.pcx", pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(handle, 5);
  EXPECT_EQ(pc::write(handle, "new", 3), 3);
  pc::close(handle);
  EXPECT_EQ(ReadHost("pictures/new.pcx"), "new");
  EXPECT_TRUE(fs::is_symlink(root_ / "LINK.PCX"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
}

// A replacing write follows a chain of links as far as the host follows
// one for reading, 40 links, and no further.
TEST_F(FilesTest, AReplacingWriteFollowsLinksAsFarAsARead) {
  MakeFile("TARGET.PCX", "old");
  for (const int links : {40, 41}) {
    const std::string chain = "N" + std::to_string(links) + "_";
    for (int i = 1; i <= links; ++i) {
      const std::string next = i == links ? "TARGET.PCX" : chain + std::to_string(i + 1);
      fs::create_symlink(next, root_ / (chain + std::to_string(i)));
    }
  }
  EXPECT_EQ(ReadDos("N40_1"), "old");
  EXPECT_EQ(ReadDos("N41_1"), "<fail>");
  constexpr int kSave = pc::kCreate | pc::kTruncate | pc::kWrite | pc::kReplace;
  EXPECT_EQ(pc::open("N41_1", kSave, pc::kPermRead | pc::kPermWrite), -1);
  const int handle = pc::open("N40_1", kSave, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(handle, 5);
  EXPECT_EQ(pc::write(handle, "new", 3), 3);
  EXPECT_EQ(pc::close(handle), 0);
  EXPECT_EQ(ReadHost("TARGET.PCX"), "new");
  EXPECT_TRUE(fs::is_symlink(root_ / "N40_1"));

  // A link whose target is an absolute path longer than 256 characters.
  const fs::path far = root_ / std::string(240, 'd') / "FAR.PCX";
  MakeFile(fs::relative(far, root_).string(), "old");
  ASSERT_GT(far.string().size(), 256u);
  fs::create_symlink(far, root_ / "FAR.PCX");
  const int farHandle = pc::open("far.pcx", kSave, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(farHandle, 5);
  EXPECT_EQ(pc::write(farHandle, "far", 3), 3);
  EXPECT_EQ(pc::close(farHandle), 0);
  EXPECT_EQ(ReadHost(fs::relative(far, root_).string()), "far");
  EXPECT_TRUE(fs::is_symlink(root_ / "FAR.PCX"));
}

// A replacing write of no bytes at all leaves an empty file, whether the
// file is replaced by a new one or, having a second link, written in place.
TEST_F(FilesTest, AReplacingWriteOfNothingLeavesAnEmptyFile) {
  MakeFile("ONE.PCX", "old");
  MakeFile("TWO.PCX", "old");
  fs::create_hard_link(root_ / "TWO.PCX", root_ / "LINK.PCX");
  for (const char* name : {"ONE.PCX", "TWO.PCX"}) {
    SCOPED_TRACE(name);
    const int handle = pc::open(name, pc::kCreate | pc::kTruncate | pc::kWrite | pc::kReplace,
                                pc::kPermRead | pc::kPermWrite);
    ASSERT_GE(handle, 5);
    EXPECT_EQ(pc::close(handle), 0);
    EXPECT_EQ(ReadHost(name), "");
  }
  EXPECT_EQ(ReadHost("LINK.PCX"), "");
}

// rename moves a file to a new name, also into another directory, and never
// onto a directory or out of a missing one.
TEST_F(FilesTest, RenameMovesAFile) {
  MakeFile("A.PCX", "a");
  fs::create_directory(root_ / "Sub");
  EXPECT_EQ(pc::rename("a.pcx", "NEW.PCX"), 0);
  EXPECT_EQ(ReadHost("NEW.PCX"), "a");
  EXPECT_EQ(pc::rename("NEW.PCX", "SUB\\MOVED.PCX"), 0);
  EXPECT_EQ(ReadHost("Sub/MOVED.PCX"), "a");
  EXPECT_NE(pc::rename("SUB\\MOVED.PCX", "SUB"), 0);
  EXPECT_NE(pc::rename("SUB\\MOVED.PCX", "NODIR\\X.PCX"), 0);
  EXPECT_EQ(ReadHost("Sub/MOVED.PCX"), "a");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, RemoveDeletesFilesOnly) {
  MakeFile("GONE.PCX");
  MakeFile("KEPT.PCX");
  fs::create_directory(root_ / "SUB");
  fs::permissions(root_ / "KEPT.PCX", fs::perms::owner_read);
  EXPECT_EQ(pc::remove("gone.pcx"), 0);
  EXPECT_FALSE(fs::exists(root_ / "GONE.PCX"));
  EXPECT_NE(pc::remove("GONE.PCX"), 0);
  EXPECT_NE(pc::remove("KEPT.PCX"), 0);  // read-only
  EXPECT_NE(pc::remove("SUB"), 0);
  EXPECT_TRUE(fs::exists(root_ / "KEPT.PCX"));
  EXPECT_TRUE(fs::exists(root_ / "SUB"));
}

// A write cut short by the file size limit returns the bytes it stored (and
// the next one fails) instead of ending the program; a replacing write so
// cut short keeps the old file.
TEST_F(FilesTest, ShortWriteIsReported) {
  MakeFile("OLD.PCX", "old");
  // In a child, so that the file size limit stays there.
  ASSERT_EQ(test_support::InChild([] {
              const rlimit limit{1000, 1000};
              setrlimit(RLIMIT_FSIZE, &limit);
              static unsigned char bytes[4000];
              const int replacing = pc::open("OLD.PCX", pc::kCreate | pc::kTruncate | pc::kWrite | pc::kReplace,
                                             pc::kPermRead | pc::kPermWrite);
              if (replacing < 5 || pc::write(replacing, bytes, 4000) != 1000 || pc::close(replacing) != -1) return 1;
              const int handle = pc::open("BIG.PCX", pc::kCreate | pc::kTruncate | pc::kWrite,
                                          pc::kPermRead | pc::kPermWrite);
              const bool shortWrite = pc::write(handle, bytes, 4000) == 1000;
              const bool failedWrite = pc::write(handle, bytes, 10) == -1;
              return handle >= 5 && shortWrite && failedWrite ? 0 : 1;
            }),
            0)
      << "1: a write was not cut short as it should; above 128: the signal that ended the child";
  EXPECT_EQ(fs::file_size(root_ / "BIG.PCX"), 1000u);
  EXPECT_EQ(ReadHost("OLD.PCX"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
}

TEST_F(FilesTest, StreamsReadWholeItems) {
  MakeFile("FONT.FNT", std::string("\x00\x01\r\n\x1a\xff\x7f", 7));
  pc::FILE* stream = pc::fopen("font.fnt", "rb");
  ASSERT_NE(stream, nullptr);
  char bytes[8] = {};
  EXPECT_EQ(pc::fread(bytes, 2, 3, stream), 3u);
  EXPECT_EQ(std::string(bytes, 6), std::string("\x00\x01\r\n\x1a\xff", 6));
  EXPECT_EQ(pc::fread(bytes, 2, 1, stream), 0u);  // one byte left: no whole item
  EXPECT_EQ(pc::fread(bytes, 1, 5, stream), 0u);
  EXPECT_EQ(pc::fclose(stream), 0);

  EXPECT_EQ(pc::fopen("MISSING.FNT", "rb"), nullptr);
  EXPECT_EQ(pc::fopen("FONT.FNT", "wb"), nullptr);
  EXPECT_EQ(pc::fread(bytes, 1, 1, nullptr), 0u);
  pc::fclose(nullptr);
  // Streams give their handles back.
  for (int i = 0; i < 40; ++i) pc::fclose(pc::fopen("FONT.FNT", "r"));
  const int handle = pc::open("FONT.FNT", pc::kRead);
  EXPECT_EQ(handle, 5);
  pc::close(handle);
}

// Streams only read: the modes that say so open, any other does not.
TEST_F(FilesTest, StreamsOpenForReadingOnly) {
  MakeFile("FONT.FNT", "font");
  for (const char* mode : {"r", "rb", "rt"}) {
    pc::FILE* stream = pc::fopen("FONT.FNT", mode);
    EXPECT_NE(stream, nullptr) << mode;
    pc::fclose(stream);
  }
  const char* const refused[] = {"", "w", "wb", "a", "ab", "r+", "rb+", "rw", "br", nullptr};
  for (const char* mode : refused) {
    pc::FILE* stream = pc::fopen("FONT.FNT", mode);
    EXPECT_EQ(stream, nullptr) << (mode == nullptr ? "null" : mode);
    pc::fclose(stream);
  }
  EXPECT_EQ(ReadHost("FONT.FNT"), "font");
}

// A stream reads more than one transfer of the handle takes at a time: the
// whole items of a file of 100000 bytes, of three bytes each, and no more
// than the count asked for.
TEST_F(FilesTest, StreamsReadLargeFilesWhole) {
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  MakeFile("BIG.FNT", bytes);
  struct Case {
    std::size_t size;
    std::size_t count;
    std::size_t items;
  };
  const Case cases[] = {{3, 40000, 33333}, {1, 100000, 100000}, {1, 70000, 70000},
                        {50000, 2, 2},     {65536, 2, 1},       {2, SIZE_MAX, 50000},
                        {100001, 1, 0},    {0, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " x " << c.count);
    pc::FILE* stream = pc::fopen("BIG.FNT", "rb");
    ASSERT_NE(stream, nullptr);
    std::string back(bytes.size() + 100, '\0');
    EXPECT_EQ(pc::fread(back.data(), c.size, c.count, stream), c.items);
    const std::size_t whole = std::min(bytes.size(), c.size * std::min<std::size_t>(c.count, bytes.size()));
    EXPECT_EQ(back.substr(0, c.items * c.size), bytes.substr(0, c.items * c.size));
    if (c.items * c.size == whole && whole < bytes.size()) {
      EXPECT_EQ(back[whole], '\0') << "read past the items asked for";
      char next = 0;
      EXPECT_EQ(pc::fread(&next, 1, 1, stream), 1u);
      EXPECT_EQ(next, bytes[whole]) << "the next read goes on after the items";
    }
    pc::fclose(stream);
  }
}

}  // namespace
}  // namespace dos_test
