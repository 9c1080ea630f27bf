// Files the desktop hands to the program (named on the command line, dropped
// on the window) and the messages that name files for the person at it.
#include "tests/dos/dos_fixture.h"
#include "platform/backend.h"
#include "tests/support/child.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dos_test {
namespace {

class DesktopFilesTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    while (pc::TakeDroppedFile() != nullptr) {
    }
    MakeFile("kite.pcx", "kite");
    MakeFile("a long name.pcx", "long");
    MakeFile("a|b.pcx", "bar");
    MakeFile("sub/inner.pcx", "inner");
    fs::create_symlink("sub", root_ / "linked");
    fs::create_symlink("sub/inner.pcx", root_ / "link.pcx");
    fs::create_symlink("gone.pcx", root_ / "dangling.pcx");
    ASSERT_EQ(::mkfifo((root_ / "pipe.pcx").c_str(), 0644), 0);
  }

  // The file's bytes, read through the DOS path that was given for it.
  static std::string Through(const char* dos) { return dos == nullptr ? "<null>" : ReadDos(dos); }

  // What FileMessage prints.
  static std::string Message(const char* path, const char* what) {
    testing::internal::CaptureStderr();
    pc::FileMessage(path, what);
    return testing::internal::GetCapturedStderr();
  }
};

// A name on the command line, relative to where the program started or
// absolute, becomes the DOS path of the file it names; the file's own name
// is kept as it is where DOS can write it, and a link stays where it lies.
TEST_F(DesktopFilesTest, CommandLineNamesBecomeDosPathsOfTheirFiles) {
  const std::string top = DosPathOf(root_);
  const struct {
    std::string argument;
    std::string dos;
    std::string bytes;
  } cases[] = {
      {"kite.pcx", top + "\\kite.pcx", "kite"},
      {"./sub/../kite.pcx", top + "\\kite.pcx", "kite"},
      {(root_ / "kite.pcx").string(), top + "\\kite.pcx", "kite"},
      {"a long name.pcx", top + "\\a long name.pcx", "long"},
      {"a|b.pcx", top + "\\A_B~1.PCX", "bar"},
      {"linked/inner.pcx", top + "\\sub\\inner.pcx", "inner"},
      {"link.pcx", top + "\\link.pcx", "inner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const char* dos = pc::CommandLinePath(c.argument.c_str());
    ASSERT_NE(dos, nullptr) << std::strerror(errno);
    EXPECT_EQ(std::string(dos), c.dos);
    EXPECT_EQ(Through(dos), c.bytes);
  }
  // A directory is named too: opening it says what it is.
  const char* sub = pc::CommandLinePath("sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(std::string(sub), top + "\\sub");
  // So is one at the top of the host's tree.
  const char* tmp = pc::CommandLinePath("/tmp");
  ASSERT_NE(tmp, nullptr);
  EXPECT_EQ(std::string(tmp), "C:\\tmp");
}

TEST_F(DesktopFilesTest, CommandLineNamesOfNothingTellWhy) {
  const struct {
    const char* argument;
    int error;
  } cases[] = {
      {"", ENOENT},           {"missing.pcx", ENOENT}, {"nodir/kite.pcx", ENOENT},
      {"dangling.pcx", ENOENT}, {"sub/", EISDIR},       {".", EISDIR},
      {"..", EISDIR},         {"sub/..", EISDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    errno = 0;
    EXPECT_EQ(pc::CommandLinePath(c.argument), nullptr);
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
  }
  errno = 0;
  EXPECT_EQ(pc::CommandLinePath(nullptr), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

// The mailbox takes files only, keeps the first of those dropped before the
// program looks, and gives each once.
TEST_F(DesktopFilesTest, DroppedFilesWaitOneAtATime) {
  const std::string top = DosPathOf(root_);
  EXPECT_EQ(pc::TakeDroppedFile(), nullptr);
  for (const char* refused : {"sub", "missing.pcx", "dangling.pcx", "pipe.pcx", "linked"}) {
    pc::detail::DropFile((root_ / refused).string());
    EXPECT_EQ(pc::TakeDroppedFile(), nullptr) << refused;
  }
  pc::detail::DropFile((root_ / "sub").string());
  pc::detail::DropFile((root_ / "a long name.pcx").string());
  pc::detail::DropFile((root_ / "kite.pcx").string());
  const char* first = pc::TakeDroppedFile();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first), top + "\\a long name.pcx");
  EXPECT_EQ(Through(first), "long");
  EXPECT_EQ(pc::TakeDroppedFile(), nullptr);

  pc::detail::DropFile((root_ / "link.pcx").string());
  const char* link = pc::TakeDroppedFile();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string(link), top + "\\link.pcx");
  pc::detail::DropFile((root_ / "linked" / "inner.pcx").string());
  const char* inner = pc::TakeDroppedFile();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(std::string(inner), top + "\\sub\\inner.pcx");
}

// A file is named as the host names it: relative to the working directory
// when the program named it so and it lies below it, else by its whole host
// path; its long name, not the alias the program used.
TEST_F(DesktopFilesTest, MessagesNameFilesAsTheHostNamesThem) {
  const std::string top = DosPathOf(root_);
  const std::string host = root_.string();
  const struct {
    std::string path;
    std::string named;
  } cases[] = {
      {"KITE.PCX", "kite.pcx"},
      {"ALONGN~1.PCX", "a long name.pcx"},
      {"SUB\\INNER.PCX", "sub/inner.pcx"},
      {"sub/./missing.pcx", "sub/missing.pcx"},
      {top + "\\KITE.PCX", host + "/kite.pcx"},
      {top.substr(2) + "\\KITE.PCX", host + "/kite.pcx"},
      {host + "/KITE.PCX", host + "/kite.pcx"},
      {"..\\" + root_.filename().string() + "\\kite.pcx", "kite.pcx"},
      {"..", root_.parent_path().string()},
      {"NODIR\\X.PCX", "NODIR\\X.PCX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Message(c.path.c_str(), "what went wrong"), "gawi: " + c.named + ": what went wrong\n");
  }
  // Above the working directory, a relative name is named by its whole path.
  fs::current_path(root_ / "sub");
  EXPECT_EQ(Message("..\\KITE.PCX", "why"), "gawi: " + host + "/kite.pcx: why\n");
  EXPECT_EQ(Message("..\\SUB\\INNER.PCX", "why"), "gawi: inner.pcx: why\n");
  // From the root, a relative name is still relative.
  fs::current_path("/");
  const std::string below = root_.relative_path().string();
  EXPECT_EQ(Message((below + "/KITE.PCX").c_str(), "why"), "gawi: " + below + "/kite.pcx: why\n");
}

// Without a reason of the caller's, the message says why the file cannot be
// opened for reading now; one that opens now failed for want of a handle.
TEST_F(DesktopFilesTest, MessagesGiveTheHostsReason) {
  const struct {
    const char* path;
    const char* named;
    const char* reason;
  } cases[] = {
      {"MISSING.PCX", "MISSING.PCX", "No such file or directory"},
      {"DANGLING.PCX", "dangling.pcx", "No such file or directory"},
      {"SUB", "sub", "Is a directory"},
      {"PIPE.PCX", "pipe.pcx", "not a regular file"},
      {"KITE.PCX", "kite.pcx", "Too many open files"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Message(c.path, nullptr), std::string("gawi: ") + c.named + ": " + c.reason + "\n");
  }
  // Run as nobody: root reads every file.
  fs::permissions(root_ / "kite.pcx", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_CHILD_HELD(test_support::InChild([] {
    if (!test_support::DropRoot()) return test_support::kSkipped;
    const std::string printed = Message("KITE.PCX", nullptr);
    if (printed != "gawi: kite.pcx: Permission denied\n") return test_support::ChildFailure(printed);
    return 0;
  }));
}

// The trash takes what remove would take, no directory and no read-only
// file. In a child whose desktop data lie in the test's directory, so that
// the user's own trash is not touched.
TEST_F(DesktopFilesTest, TheTrashTakesOnlyWhatRemoveWould) {
  MakeFile("ro.pcx", "ro");
  fs::permissions(root_ / "ro.pcx", fs::perms::owner_read);
  fs::create_directories(root_ / "home");
  EXPECT_CHILD_HELD(test_support::InChild([this] {
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "share").c_str(), 1);
    testing::internal::CaptureStderr();
    for (const char* refused : {"SUB", "LINKED", "RO.PCX", "MISSING.PCX", "BAD|NAME.PCX"}) {
      if (pc::trash(refused) != -1) return test_support::ChildFailure(std::string("trashed ") + refused);
    }
    if (pc::trash("KITE.PCX") != 0) return test_support::ChildFailure("KITE.PCX was not trashed");
    // The program tells what failed itself: the trash says nothing.
    const std::string said = testing::internal::GetCapturedStderr();
    if (!said.empty()) return test_support::ChildFailure("the trash said: " + said);
    return 0;
  }));
  EXPECT_TRUE(fs::is_directory(root_ / "sub"));
  EXPECT_TRUE(fs::is_symlink(root_ / "linked"));
  EXPECT_EQ(ReadHost("ro.pcx"), "ro");
  EXPECT_FALSE(fs::exists(root_ / "kite.pcx"));
  EXPECT_EQ(ReadHost("share/Trash/files/kite.pcx"), "kite");
}

}  // namespace
}  // namespace dos_test
