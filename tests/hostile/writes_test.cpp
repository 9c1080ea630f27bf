// Saves over files that other people and programs made: the replaced file
// keeps its links, mode and owner; saves that cannot be written (a read-only
// file or directory, a file size limit, a full file system, a host call that
// fails, a kill) are reported as failed and keep the old file whole.
#include "platform/testing.h"
#include "pcx/pcx.h"
#include "platform/dos_host.h"
#include "tests/support/child.h"
#include "tests/support/gawi_run.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace hostile {

using namespace test_support;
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

// The file that saving the noisy frame writes.
const Bytes& NewPicture() {
  static const Bytes bytes = [] {
    ScratchDir dir;
    pc::testing::Reset();
    Pcx256 pcx(0x13);
    pcx.Save(dir.Dos("REF.PCX").c_str(), 0, 0, 319, 199, NoisyFrame().data());
    return ReadHostFile(dir / "REF.PCX");
  }();
  return bytes;
}

// Saves the noisy frame as name (a DOS name relative to dir); Save's result.
int SaveNoisy(const fs::path& dir, const std::string& name) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  return pcx.Save(("C:" + (dir / name).string()).c_str(), 0, 0, 319, 199, NoisyFrame().data());
}

// Temporary files of a save anywhere under dir.
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("GAWI") && name.ends_with(".TMP")) left.push_back(entry.path().string());
  }
  return left;
}

// Makes a file of kOld bytes with a mode, owner and group.
void MakeOld(const fs::path& path, mode_t mode, uid_t uid = 0, gid_t gid = 0) {
  WriteHostFile(path, kOld);
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

constexpr uid_t kNobody = 65534;

// In a child: saves the noisy frame as name in dir, which is to fail and leave
// no file but PIC.PCX, unchanged (and its second link and the filler of a
// full disk).
int SaveFails(const fs::path& dir, const std::string& name) {
  if (SaveNoisy(dir, name) != -1) return ChildFailure("Save of " + name + " did not report its failure");
  if (ReadHostFile(dir / "PIC.PCX") != kOld) return ChildFailure("the existing file changed");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string left = entry.path().filename().string();
    if (left != "PIC.PCX" && left != "OTHER.PCX" && left != "FILLER" && !entry.is_directory()) return ChildFailure(left + " was left behind");
  }
  return 0;
}

// A name that is a directory's: the directory and what it holds stay.
TEST(FailingWrites, NameOfADirectory) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", kOld);
  fs::create_directory(dir / "SHOTS.PCX");
  WriteHostFile(dir / "SHOTS.PCX" / "IN.PCX", kOld);
  EXPECT_CHILD_HELD(InChild([&] {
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

// Fresh files of other programs under the temporary names GAWI0001.TMP to
// GAWI0098.TMP leave a save the last one, GAWI0099.TMP; with that one taken
// too no new file can be saved, and an existing one is written in place.
TEST(FailingWrites, NinetyNineTemporaryNames) {
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  const std::vector<unsigned char> frame = NoisyFrame();
  ScratchDir dir;
  for (int n = 1; n <= 98; ++n) {
    char name[13];
    std::snprintf(name, sizeof name, "GAWI%04d.TMP", n);
    WriteHostFile(dir / name, {1});
  }
  pc::dos::host::testing::OnReplacementCall([](const std::string& call) { return call != "open unnamed"; });
  EXPECT_EQ(pcx.Save(dir.Dos("NEW.PCX").c_str(), 0, 0, 9, 9, frame.data()), 0);
  EXPECT_TRUE(fs::exists(dir / "NEW.PCX"));
  EXPECT_FALSE(fs::exists(dir / "GAWI0099.TMP"));
  WriteHostFile(dir / "GAWI0099.TMP", {1});
  EXPECT_EQ(pcx.Save(dir.Dos("OTHER.PCX").c_str(), 0, 0, 9, 9, frame.data()), -1);
  EXPECT_FALSE(fs::exists(dir / "OTHER.PCX"));
  const ino_t inode = StatOf(dir / "NEW.PCX").st_ino;
  EXPECT_EQ(pcx.Save(dir.Dos("NEW.PCX").c_str(), 0, 0, 19, 19, frame.data()), 0);
  pc::dos::host::testing::OnReplacementCall(nullptr);
  EXPECT_EQ(StatOf(dir / "NEW.PCX").st_ino, inode);
  EXPECT_EQ(dir.Names().size(), 100u);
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
  EXPECT_CHILD_HELD(InChild([&] {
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

// A file system of 256 KB filled up but for `leave` pages, for every number
// of pages up to what the new picture takes and more, in a mount namespace
// of the child's own; the target has one link (replaced by a rename) or two
// (written in place). A save that does not fit fails and keeps the old file;
// one that fits stores the whole new picture.
TEST(FailingWrites, FullFileSystem) {
  ScratchDir dir;
  const long pages = static_cast<long>(NewPicture().size() / 4096) + 2;
  for (const bool twoLinks : {false, true}) {
    for (long leave = 0; leave <= pages; ++leave) {
      SCOPED_TRACE(std::string(twoLinks ? "in place" : "renamed") + ", pages free: " + std::to_string(leave));
      EXPECT_CHILD_HELD(InChild([&] {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return kSkipped;
        if (uid != 0) {
          std::ofstream("/proc/self/setgroups") << "deny";
          std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
          std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
        }
        const fs::path disk = dir / "disk";
        fs::create_directories(disk);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
          return kSkipped;
        }
        WriteHostFile(disk / "PIC.PCX", kOld);
        if (twoLinks) fs::create_hard_link(disk / "PIC.PCX", disk / "OTHER.PCX");
        const int filler = ::open((disk / "FILLER").c_str(), O_CREAT | O_WRONLY, 0644);
        const std::vector<char> page(4096, 'f');
        while (::write(filler, page.data(), page.size()) > 0) continue;
        const off_t full = ::lseek(filler, 0, SEEK_END);
        if (::ftruncate(filler, full - leave * 4096) != 0) return kSkipped;
        ::close(filler);
        if (SaveNoisy(disk, "PIC.PCX") == 0) {
          if (ReadHostFile(disk / "PIC.PCX") != NewPicture()) return ChildFailure("the saved file is not whole");
          if (twoLinks && ReadHostFile(disk / "OTHER.PCX") != NewPicture()) return ChildFailure("the link is old");
          return Leftovers(disk).empty() ? 0 : ChildFailure("a temporary file was left");
        }
        if (twoLinks && ReadHostFile(disk / "OTHER.PCX") != kOld) return ChildFailure("the other link changed");
        return SaveFails(disk, "PIC.PCX");
      }));
    }
  }
}

// End to end: the real program under a file size limit that the saved file
// would pass, started with the limit's signal at its default as a shell
// starts it (the signal would end it). The save dialog's failure tone
// (300 Hz) sounds, the old file stays and nothing is left behind.
TEST(FailingWrites, FileSizeLimitIsReportedByTheProgram) {
  test_support::Sandbox box;
  WriteHostFile(box / "PIC.PCX", kOld);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Below any PCX file: its header and trailer alone take 897 bytes.
  const rlimit small{800, saved.rlim_max};
  const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const test_support::Run run = box.Gawi(
      "wait 1500\ntap F2\nwait 200\ntype pic\ntap ENTER\nwait 600\ntap SPACE\nwait 300\ntap ESC\n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(run.status, 0) << run.err;
  int lowTones = 0;
  for (const test_support::Tone& tone : run.tones) lowTones += tone.hz == 300;
  EXPECT_EQ(lowTones, 1);
  EXPECT_EQ(ReadHostFile(box / "PIC.PCX"), kOld);
  for (const auto& entry : fs::directory_iterator(box.dir())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "PIC.PCX" || name[0] == '.') << name << " was left behind";
  }
}

// Replacing a file keeps what its user had; each row is run as root, or as
// nobody where what this user may do matters. The tests run as root: the
// rows for nobody are skipped elsewhere.
TEST(ReplacingAFile, KeepsWhatTheUserHad) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set owners and to become nobody";
  struct Case {
    const char* what;
    bool nobody;
    mode_t umask;
    std::function<void(const fs::path&)> setup;
    const char* saveAs;
    const char* file;     // the file that holds the result
    bool saved;
    int mode;             // -1: not checked
    int uid, gid;         // uid -1: neither is checked
    bool inPlace;         // the file keeps its inode
    const char* twin;     // another name that shows the same bytes, or ""
    const char* link;     // a name that stays a symbolic link to file, or ""
  };
  const auto old = [](mode_t mode, uid_t uid = 0, gid_t gid = 0) {
    return [=](const fs::path& dir) { MakeOld(dir / "PIC.PCX", mode, uid, gid); };
  };
  const auto directoryMode = [](mode_t mode, std::function<void(const fs::path&)> then) {
    return [=](const fs::path& dir) {
      then(dir);
      ::chmod(dir.c_str(), mode);
    };
  };
  const Case cases[] = {
      {"private 0600 stays private", false, 022, old(0600), "PIC.PCX", "PIC.PCX", true, 0600, 0, 0, false, "", ""},
      {"0640 keeps its group", false, 022, old(0640, 0, 100), "PIC.PCX", "PIC.PCX", true, 0640, 0, 100, false, "", ""},
      {"02664 keeps its set-group-ID bit", false, 022, old(02664, 0, 100), "PIC.PCX", "PIC.PCX", true, 02664, 0, 100,
       false, "", ""},
      {"0664 keeps its owner and group", false, 022, old(0664, kNobody, kNobody), "PIC.PCX", "PIC.PCX", true, 0664,
       kNobody, kNobody, false, "", ""},
      {"a link stays a link and its target is replaced", false, 022,
       [](const fs::path& dir) {
         fs::create_directory(dir / "pictures");
         MakeOld(dir / "pictures" / "kite.pcx", 0644);
         fs::create_symlink("pictures/kite.pcx", dir / "LINK.PCX");
       },
       "LINK.PCX", "pictures/kite.pcx", true, 0644, 0, 0, false, "", "LINK.PCX"},
      {"a dangling link creates the file it names", false, 022,
       [](const fs::path& dir) {
         fs::create_directory(dir / "pictures");
         fs::create_symlink("pictures/new.pcx", dir / "LINK.PCX");
       },
       "LINK.PCX", "pictures/new.pcx", true, 0644, 0, 0, false, "", "LINK.PCX"},
      {"both hard links show the new picture", false, 022,
       [](const fs::path& dir) {
         MakeOld(dir / "PIC.PCX", 0644);
         fs::create_hard_link(dir / "PIC.PCX", dir / "OTHER.PCX");
       },
       "PIC.PCX", "PIC.PCX", true, 0644, 0, 0, true, "OTHER.PCX", ""},
      {"a new file gets the mode the umask leaves", false, 027, [](const fs::path&) {}, "NEW.PCX", "NEW.PCX", true,
       0640, 0, 0, false, "", ""},
      {"a writable file in a read-only directory is written in place", true, 022,
       directoryMode(0555, old(0666)), "PIC.PCX", "PIC.PCX", true, 0666, 0, 0, true, "", ""},
      {"no new file in a read-only directory", true, 022, directoryMode(0555, old(0666)), "NEW.PCX", "NEW.PCX", false,
       -1, -1, -1, false, "", ""},
      {"a folder this user may not list still takes a new file", true, 022, directoryMode(0333, [](const fs::path&) {}),
       "NEW.PCX", "NEW.PCX", true, 0644, -1, -1, false, "", ""},
      {"another's file with the owner's write bit is read-only to this user", true, 022,
       directoryMode(0777, old(0644)), "PIC.PCX", "PIC.PCX", false, 0644, 0, 0, true, "", ""},
      {"another's writable file keeps its owner: written in place", true, 022, directoryMode(0777, old(0666)),
       "PIC.PCX", "PIC.PCX", true, 0666, 0, 0, true, "", ""},
      {"without the owner's write bit but writable to others: saved", true, 022, directoryMode(0777, old(0466)),
       "PIC.PCX", "PIC.PCX", true, 0466, 0, 0, true, "", ""},
      {"this user's own read-only file is refused", true, 022, directoryMode(0777, old(0444, kNobody, kNobody)),
       "PIC.PCX", "PIC.PCX", false, 0444, kNobody, kNobody, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    c.setup(dir.path());
    const fs::path file = dir / c.file;
    const ino_t inode = StatOf(file).st_ino;
    const int status = InChild([&] {
      ::umask(c.umask);
      if (c.nobody && !DropRoot()) return kSkipped;
      return SaveNoisy(dir.path(), c.saveAs) == 0 ? 0 : 1;
    });
    ASSERT_NE(status, kSkipped);
    EXPECT_EQ(status, c.saved ? 0 : 1) << (c.saved ? "the save failed" : "the save did not fail");
    if (c.saved) {
      EXPECT_EQ(ReadHostFile(file), NewPicture());
    } else if (inode != 0) {
      EXPECT_EQ(ReadHostFile(file), kOld);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    const struct stat st = StatOf(file);
    if (c.mode >= 0) {
      EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode));
    }
    if (c.uid >= 0) {
      EXPECT_EQ(st.st_uid, static_cast<uid_t>(c.uid));
      EXPECT_EQ(st.st_gid, static_cast<gid_t>(c.gid));
    }
    if (c.inPlace) {
      EXPECT_EQ(st.st_ino, inode);
    }
    if (*c.twin != 0) {
      EXPECT_EQ(ReadHostFile(dir / c.twin), ReadHostFile(file));
    }
    if (*c.link != 0) {
      EXPECT_TRUE(fs::is_symlink(dir / c.link));
      EXPECT_TRUE(fs::equivalent(dir / c.link, file));
    }
    EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
  }
}

// Each host call of a replacement made to fail in turn: the old file stays
// whole, nothing is left behind, and the save says it failed. The order of
// the calls is the one that survives a power cut: the data is flushed before
// the rename, the directory after it.
TEST(ReplacingAFile, EveryFailingStepKeepsTheOldFile) {
  struct Case {
    const char* path;
    std::vector<std::string> failing;  // the calls that fail
    bool saved;
  };
  const Case cases[] = {
      {"beside", {"fsync"}, false},
      {"beside", {"link"}, false},
      {"beside", {"close"}, false},
      {"beside", {"rename"}, false},
      {"beside", {"fsync directory"}, false},
      {"beside", {"open unnamed", "fsync"}, false},  // a named temporary file
      {"beside", {"open unnamed", "close"}, false},
      {"beside", {"open unnamed", "rename"}, false},
      {"beside", {"fchmod"}, true},  // the mode cannot be kept: written in place
      {"beside", {"open unnamed", "fchmod"}, true},
      {"in place", {"truncate"}, false},
      {"in place", {"fsync"}, false},
      {"in place", {"close"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ", failing " + c.failing.back());
    ScratchDir dir;
    MakeOld(dir / "PIC.PCX", 0644, ::geteuid(), ::getegid());
    const bool inPlace = std::string(c.path) == "in place";
    if (inPlace) fs::create_hard_link(dir / "PIC.PCX", dir / "OTHER.PCX");
    pc::dos::host::testing::OnReplacementCall([&](const std::string& call) {
      return std::find(c.failing.begin(), c.failing.end(), call) == c.failing.end();
    });
    const std::size_t descriptors = OpenDescriptors();
    const int result = SaveNoisy(dir.path(), "PIC.PCX");
    pc::dos::host::testing::OnReplacementCall(nullptr);
    EXPECT_EQ(result, c.saved ? 0 : -1);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor stayed open";
    // A failed flush of the directory comes after the rename: the new
    // picture is there, but whether it lasts is not known.
    const bool renamed = c.failing.back() == "fsync directory";
    EXPECT_EQ(ReadHostFile(dir / "PIC.PCX"), c.saved || renamed ? NewPicture() : kOld);
    if (inPlace) {
      EXPECT_EQ(ReadHostFile(dir / "OTHER.PCX"), c.saved ? NewPicture() : kOld);
    }
    EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
  }

  // The calls in order, when none fails.
  struct Order {
    const char* path;
    std::vector<std::string> calls;
  };
  const Order orders[] = {
      {"unnamed", {"open unnamed", "fchmod", "fsync", "link", "close", "rename", "fsync directory"}},
      {"named", {"open unnamed", "fchmod", "fsync", "close", "rename", "fsync directory"}},
      {"in place", {"truncate", "fsync", "close"}},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.path);
    ScratchDir dir;
    MakeOld(dir / "PIC.PCX", 0644, ::geteuid(), ::getegid());
    if (std::string(o.path) == "in place") fs::create_hard_link(dir / "PIC.PCX", dir / "OTHER.PCX");
    std::vector<std::string> calls;
    pc::dos::host::testing::OnReplacementCall([&](const std::string& call) {
      calls.push_back(call);
      return !(std::string(o.path) == "named" && call == "open unnamed");
    });
    EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), 0);
    pc::dos::host::testing::OnReplacementCall(nullptr);
    EXPECT_EQ(calls, o.calls);
    EXPECT_EQ(ReadHostFile(dir / "PIC.PCX"), NewPicture());
  }
}

// A save killed before each host call of a replacement, with the unnamed and
// with the named temporary file: the picture is always the whole old or the
// whole new one, and what a killed save left is removed by the next save
// once it is a minute old (its age is set back here instead of waiting).
TEST(ReplacingAFile, KilledSavesLeaveOldOrNewAndNoClutter) {
  for (const bool named : {false, true}) {
    for (int kill = 0;; ++kill) {
      SCOPED_TRACE(std::string(named ? "named" : "unnamed") + ", killed before call " + std::to_string(kill));
      ScratchDir dir;
      MakeOld(dir / "PIC.PCX", 0644, ::geteuid(), ::getegid());
      int calls = 0;
      pc::dos::host::testing::OnReplacementCall([&](const std::string& call) {
        if (calls++ == kill) ::raise(SIGKILL);
        return !(named && call == "open unnamed");
      });
      const int status = InChild([&] { return SaveNoisy(dir.path(), "PIC.PCX") == 0 ? 0 : 1; });
      pc::dos::host::testing::OnReplacementCall(nullptr);
      const Bytes now = ReadHostFile(dir / "PIC.PCX");
      EXPECT_TRUE(now == kOld || now == NewPicture()) << now.size() << " bytes";
      if (status == 0) break;  // it got past its last call
      EXPECT_EQ(status, 128 + SIGKILL);
      const std::vector<std::string> left = Leftovers(dir.path());
      const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
      for (const std::string& path : left) fs::last_write_time(path, aMinuteAgo);
      WriteHostFile(dir / "PIC.PCX", kOld);
      EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), 0);
      EXPECT_EQ(ReadHostFile(dir / "PIC.PCX"), NewPicture());
      EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
      ASSERT_LT(kill, 20) << "the save never ended";
    }
  }
}

// A power cut right after a save, made by shutting down an ext4 file system
// (mounted noauto_da_alloc, which does not order data before a rename) on a
// loop image without flushing anything more: after mounting it again the
// picture is the whole new one, never an empty file.
TEST(ReplacingAFile, SavedPictureSurvivesAPowerCut) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a loop image";
  ScratchDir dir;
  const fs::path image = dir / "disk.img";
  const fs::path mounted = dir / "mnt";
  EXPECT_CHILD_HELD(InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return kSkipped;
    }
    fs::create_directory(mounted);
    { std::ofstream(image) << ""; }
    fs::resize_file(image, 64 << 20);
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("mkfs.ext4 -q -F " + image.string() + quiet).c_str()) != 0) return kSkipped;
    const std::string mount = "mount -o loop,noauto_da_alloc " + image.string() + " " + mounted.string() + quiet;
    for (int round = 0; round < 3; ++round) {
      if (std::system(mount.c_str()) != 0) return kSkipped;
      WriteHostFile(mounted / "PIC.PCX", kOld);
      ::sync();
      if (SaveNoisy(mounted, "PIC.PCX") != 0) return ChildFailure("the save failed");
      // The file system stops here, as at a power cut: nothing more is written.
      constexpr unsigned long kShutdown = _IOR('X', 125, std::uint32_t);
      std::uint32_t withoutFlush = 2;
      const int fd = ::open(mounted.c_str(), O_RDONLY | O_DIRECTORY);
      const bool down = ::ioctl(fd, kShutdown, &withoutFlush) == 0;
      ::close(fd);
      ::umount(mounted.c_str());
      if (!down) return kSkipped;
      if (std::system(mount.c_str()) != 0) return ChildFailure("the image did not mount again");
      const Bytes after = ReadHostFile(mounted / "PIC.PCX");
      ::umount(mounted.c_str());
      if (after != NewPicture()) return ChildFailure("after the cut: " + std::to_string(after.size()) + " bytes");
    }
    return 0;
  }));
}

// A file to be written in place that is too large to keep in memory (more
// than 64 MiB) is not risked: the save fails and the file stays as it was.
TEST(ReplacingAFile, TooLargeToKeepIsNotWrittenInPlace) {
  {
    ScratchDir dir;
    WriteHostFile(dir / "PIC.PCX", kOld);
    fs::resize_file(dir / "PIC.PCX", 64 << 20);  // the most that is kept
    fs::create_hard_link(dir / "PIC.PCX", dir / "OTHER.PCX");
    EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), 0);
    EXPECT_EQ(ReadHostFile(dir / "OTHER.PCX"), NewPicture());
  }
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", kOld);
  fs::resize_file(dir / "PIC.PCX", (64 << 20) + 1);  // sparse beyond the old bytes
  fs::create_hard_link(dir / "PIC.PCX", dir / "OTHER.PCX");
  EXPECT_EQ(pc::open(dir.Dos("PIC.PCX").c_str(), pc::kCreate | pc::kTruncate | pc::kWrite | pc::kReplace,
                     pc::kPermRead | pc::kPermWrite),
            -1);
  EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), -1);
  EXPECT_EQ(fs::file_size(dir / "PIC.PCX"), (64u << 20) + 1);
  std::ifstream in(dir / "OTHER.PCX", std::ios::binary);
  Bytes head(kOld.size());
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, kOld);
  EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
}

// The same where the memory to keep the old bytes in runs out: a file of
// 48 MiB, under an address space limit that leaves 24 MiB free.
TEST(ReplacingAFile, NotWrittenInPlaceWhereTheMemoryToKeepItRunsOut) {
#ifdef GAWI_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory does not fit under an address-space limit";
#endif
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", kOld);
  fs::resize_file(dir / "PIC.PCX", 48 << 20);  // sparse beyond the old bytes
  fs::create_hard_link(dir / "PIC.PCX", dir / "OTHER.PCX");
  EXPECT_CHILD_HELD(InChild([&] {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t used = 0;
    while (std::getline(status, line)) {
      if (line.rfind("VmSize:", 0) == 0) used = std::stoull(line.substr(7)) * 1024;
    }
    if (used == 0) return kSkipped;
    const rlimit limit{used + (24 << 20), used + (24 << 20)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return kSkipped;
    return SaveNoisy(dir.path(), "PIC.PCX") == -1 ? 0 : ChildFailure("the save was made");
  }));
  EXPECT_EQ(fs::file_size(dir / "PIC.PCX"), 48u << 20);
  std::ifstream in(dir / "OTHER.PCX", std::ios::binary);
  Bytes head(kOld.size());
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, kOld);
  EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
}

// A temporary file that a running save holds, or a fresh one of another
// program's, is never removed.
TEST(ReplacingAFile, LiveOrFreshTemporaryFilesStay) {
  ScratchDir dir;
  WriteHostFile(dir / "GAWI0001.TMP", {1});  // fresh
  WriteHostFile(dir / "GAWI0002.TMP", {2});  // old, but held by a save
  const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  fs::last_write_time(dir / "GAWI0002.TMP", aMinuteAgo);
  const int held = ::open((dir / "GAWI0002.TMP").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The save's own file takes the next name.
  std::vector<std::string> calls;
  pc::dos::host::testing::OnReplacementCall([&](const std::string& call) { return call != "open unnamed"; });
  EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), 0);
  pc::dos::host::testing::OnReplacementCall(nullptr);
  ::close(held);
  EXPECT_EQ(ReadHostFile(dir / "GAWI0001.TMP"), Bytes{1});
  EXPECT_EQ(ReadHostFile(dir / "GAWI0002.TMP"), Bytes{2});
  EXPECT_EQ(ReadHostFile(dir / "PIC.PCX"), NewPicture());
  EXPECT_EQ(dir.Names().size(), 3u);
}

// The save's own temporary file is locked while it is written, so that no
// other save takes it for a dead one's, and only this user may read it
// until it takes the old file's mode.
TEST(ReplacingAFile, TheTemporaryFileIsLockedAndPrivateWhileWritten) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    ScratchDir dir;
    MakeOld(dir / "PIC.PCX", 0644, ::geteuid(), ::getegid());
    const fs::path temporary = dir / "GAWI0001.TMP";
    std::vector<std::string> seen;
    pc::dos::host::testing::OnReplacementCall([&](const std::string& call) {
      if (call == "fchmod" && named) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "mode %o", StatOf(temporary).st_mode & 07777);
        seen.push_back(mode);
      }
      if (call == "close") {
        const int fd = ::open(temporary.c_str(), O_RDONLY);
        seen.push_back(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? "locked" : "not locked");
        ::close(fd);
      }
      return !(named && call == "open unnamed");
    });
    EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), 0);
    pc::dos::host::testing::OnReplacementCall(nullptr);
    const std::vector<std::string> want =
        named ? std::vector<std::string>{"mode 600", "locked"} : std::vector<std::string>{"locked"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(StatOf(dir / "PIC.PCX").st_mode & 07777, 0644u);
  }
}

// A temporary file that nobody holds is a dead save's once it is a minute
// old, to the second: the save removes it and takes its name.
TEST(ReplacingAFile, ATemporaryFileOfAMinuteIsRemoved) {
  ScratchDir dir;
  WriteHostFile(dir / "PIC.PCX", kOld);
  WriteHostFile(dir / "GAWI0001.TMP", {1});
  const timespec stamp[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "GAWI0001.TMP").c_str(), stamp, 0), 0);
  pc::dos::host::testing::OnReplacementCall([](const std::string& call) { return call != "open unnamed"; });
  EXPECT_EQ(SaveNoisy(dir.path(), "PIC.PCX"), 0);
  pc::dos::host::testing::OnReplacementCall(nullptr);
  EXPECT_EQ(ReadHostFile(dir / "PIC.PCX"), NewPicture());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"PIC.PCX"});
}

// Under a file size limit at every byte of a small picture's file: each save
// that cannot store all of it fails and keeps the old file.
TEST(ReplacingAFile, FileSizeLimitAtEveryByte) {
  ScratchDir dir;
  pc::testing::Reset();
  Pcx256 pcx(0x13);
  const std::vector<unsigned char> frame = NoisyFrame();
  ASSERT_EQ(pcx.Save(dir.Dos("REF.PCX").c_str(), 0, 0, 9, 9, frame.data()), 0);
  const Bytes small = ReadHostFile(dir / "REF.PCX");
  for (std::size_t limit = 0; limit <= small.size(); ++limit) {
    WriteHostFile(dir / "PIC.PCX", kOld);
    const int status = InChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit low{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &low);
      return pcx.Save(dir.Dos("PIC.PCX").c_str(), 0, 0, 9, 9, frame.data()) == 0 ? 0 : 1;
    });
    const bool fits = limit == small.size();
    ASSERT_EQ(status, fits ? 0 : 1) << limit;
    ASSERT_EQ(ReadHostFile(dir / "PIC.PCX"), fits ? small : kOld) << limit;
    ASSERT_EQ(Leftovers(dir.path()), std::vector<std::string>{}) << limit;
  }
}
}  // namespace
}  // namespace hostile
