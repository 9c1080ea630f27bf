// Saves that cannot be written: a read-only directory, a file size limit, a
// full file system. Each save is reported as failed and an existing file of
// the same name stays as it was.
#include "tests/hostile/hostile.h"  // first: see platform/pc.h
#include "pcx/pcx.h"
#include "tests/e2e/gawi_run.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace hostile {
namespace {

const Bytes kOld(4000, 0xAA);

// A frame that compresses badly: its data is larger than one 64000-byte block.
std::vector<unsigned char> NoisyFrame() {
  std::vector<unsigned char> frame(pc::kFrameBytes);
  unsigned state = 1;
  for (unsigned char& pixel : frame) {
    state = state * 1103515245 + 12345;
    pixel = static_cast<unsigned char>(state >> 16);
  }
  return frame;
}

// In a child: saves the noisy frame as name in dir, which is to fail and leave
// no file but PIC.PCX, unchanged (and the filler of a full disk).
int SaveFails(const fs::path& dir, const std::string& name) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  const std::vector<unsigned char> frame = NoisyFrame();
  if (pcx.Save(("C:" + (dir / name).string()).c_str(), 0, 0, 319, 199, frame.data()) != -1) {
    return ChildFailure("Save of " + name + " did not report its failure");
  }
  if (ReadHostFile(dir / "PIC.PCX") != kOld) return ChildFailure("the existing file changed");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string left = entry.path().filename().string();
    if (left != "PIC.PCX" && left != "FILLER" && !entry.is_directory()) return ChildFailure(left + " was left behind");
  }
  return 0;
}

TEST(FailingWrites, ReadOnlyDirectory) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", kOld);
  // The file itself may be written by anyone; the directory by nobody but root.
  fs::permissions(dir / "PIC.PCX", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Root writes anywhere: the save runs as nobody.
  HOSTILE_EXPECT_CHILD(InChild([&] {
    if (!DropRoot()) return kSkipped;
    if (const int r = SaveFails(dir.path(), "PIC.PCX"); r != 0) return r;
    return SaveFails(dir.path(), "NEW.PCX");
  }));
}

// A name that is a directory's: the directory and what it holds stay.
TEST(FailingWrites, NameOfADirectory) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", kOld);
  fs::create_directory(dir / "SHOTS.PCX");
  WriteHostFile(dir / "SHOTS.PCX" / "IN.PCX", kOld);
  HOSTILE_EXPECT_CHILD(InChild([&] {
    if (const int r = SaveFails(dir.path(), "SHOTS.PCX"); r != 0) return r;
    return ReadHostFile(dir / "SHOTS.PCX" / "IN.PCX") == kOld ? 0 : ChildFailure("the directory's file changed");
  }));
}

// Entries of other programs that happen to bear the name of the save's
// temporary file (GAWI0001.TMP) must not keep the save from being made.
// A stray directory or dangling link under the first temporary name only
// moves the save on to the next name.
TEST(FailingWrites, StrayEntryWithTheTemporaryNameDoesNotStopTheSave) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  const std::vector<unsigned char> frame = NoisyFrame();
  for (const char* stray : {"directory", "dangling link"}) {
    SCOPED_TRACE(stray);
    ScratchDir dir;
    if (std::string(stray) == "directory") {
      fs::create_directory(dir / "GAWI0001.TMP");
    } else {
      fs::create_symlink(dir / "nothing", dir / "GAWI0001.TMP");
    }
    EXPECT_EQ(pcx.Save(dir.Dos("PIC.PCX").c_str(), 0, 0, 9, 9, frame.data()), 0);
    EXPECT_TRUE(fs::exists(dir / "PIC.PCX"));
  }
}

// A save into another directory makes its temporary file there, beside the
// target, so it works from a working directory that takes no files, and
// leaves nothing behind in either.
TEST(FailingWrites, SaveElsewhereNeedsNoRoomInTheWorkingDirectory) {
  ScratchDir dir;
  fs::create_directories(dir / "WORK");
  fs::create_directories(dir / "SHOTS");
  fs::permissions(dir / "WORK", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  fs::permissions(dir / "SHOTS", fs::perms::all);
  HOSTILE_EXPECT_CHILD(InChild([&] {
    if (!DropRoot()) return kSkipped;
    pc::testing::Reset();
    Pcx256 pcx(0x13);
    const std::vector<unsigned char> frame = NoisyFrame();
    if (pc::chdir(dir.Dos("WORK").c_str()) != 0) return ChildFailure("cannot enter WORK");
    for (const std::string& name : {std::string("..\\SHOTS\\REL.PCX"), dir.Dos("SHOTS\\ABS.PCX")}) {
      if (pcx.Save(name.c_str(), 0, 0, 99, 99, frame.data()) != 0) return ChildFailure("Save of " + name + " failed");
    }
    std::vector<std::string> left;
    for (const char* sub : {"WORK", "SHOTS"}) {
      for (const auto& entry : fs::directory_iterator(dir / sub)) left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    if (left != std::vector<std::string>{"ABS.PCX", "REL.PCX"}) return ChildFailure("other files were left behind");
    return 0;
  }));
}

// A file system of 256 KB, filled up but for `leave` pages, in a mount
// namespace of the child's own.
TEST(FailingWrites, FullFileSystem) {
  ScratchDir dir;
  for (const int leave : {0, 1, 6}) {
    SCOPED_TRACE(leave);
    HOSTILE_EXPECT_CHILD(InChild([&] {
      const uid_t uid = ::geteuid();
      const gid_t gid = ::getegid();
      if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return kSkipped;
      if (uid != 0) {
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
      }
      const fs::path disk = dir / "disk";
      fs::create_directory(disk);
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
        return kSkipped;
      }
      WriteHostFile(disk / "PIC.PCX", kOld);
      const int filler = ::open((disk / "FILLER").c_str(), O_CREAT | O_WRONLY, 0644);
      const std::vector<char> page(4096, 'f');
      while (::write(filler, page.data(), page.size()) > 0) continue;
      const off_t full = ::lseek(filler, 0, SEEK_END);
      if (::ftruncate(filler, full - leave * 4096) != 0) return kSkipped;
      ::close(filler);
      return SaveFails(disk, "PIC.PCX");
    }));
  }
}

// End to end: the real program under a file size limit that the saved file
// would pass. The save dialog's failure tone (300 Hz) sounds, the old file
// stays and nothing is left behind.
TEST(FailingWrites, FileSizeLimitIsReportedByTheProgram) {
  e2e::Sandbox box;
  WriteHostFile(box / "PIC.PCX", kOld);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Below any PCX file: its header and trailer alone take 897 bytes.
  const rlimit small{800, saved.rlim_max};
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const e2e::Run run = box.Gawi(
      "wait 1500\ntap F2\nwait 200\ntype pic\ntap ENTER\nwait 600\ntap SPACE\nwait 300\ntap ESC\n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(run.status, 0) << run.err;
  int lowTones = 0;
  for (const e2e::Tone& tone : run.tones) lowTones += tone.hz == 300;
  EXPECT_EQ(lowTones, 1);
  EXPECT_EQ(ReadHostFile(box / "PIC.PCX"), kOld);
  for (const auto& entry : fs::directory_iterator(box.dir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "PIC.PCX" || name[0] == '.') << name << " was left behind";
  }
}

}  // namespace
}  // namespace hostile
