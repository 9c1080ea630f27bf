#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/pc_keys.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

fs::path scratch;

// The paths on the command line made absolute: the targets change the
// working directory, and libFuzzer writes to those paths while they run.
void AbsolutePaths(int argc, char** argv) {
  static std::vector<std::string> kept;
  kept.reserve(static_cast<std::size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::error_code ignored;
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.rfind(flag, 0) == 0) {
        // A trailing slash, naming a directory, stays.
        arg = flag + fs::absolute(arg.substr(std::strlen(flag)), ignored).string();
      }
    }
    if (!arg.empty() && arg[0] != '-') arg = fs::absolute(arg, ignored).string();
    kept.push_back(arg);
    argv[i] = kept.back().data();
  }
}

// ---- Protecting the file system ---------------------------------------------

// The directories that libFuzzer writes: corpus directories and the prefix
// of artifacts, as named on the command line.
std::vector<fs::path> FuzzerDirectories(int argc, char** argv) {
  std::vector<fs::path> dirs;
  // Without a trailing separator, so that a mount point compares equal.
  const auto add = [&](fs::path dir) {
    dir = dir.lexically_normal();
    if (!dir.has_filename() && dir != dir.root_path()) dir = dir.parent_path();
    dirs.push_back(dir);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::error_code ignored;
    if (arg.rfind("-artifact_prefix=", 0) == 0) {
      const fs::path prefix = arg.substr(std::strlen("-artifact_prefix="));
      // "dir/" names a directory, "dir/crash-" a directory and a prefix.
      add(prefix.has_filename() ? prefix.parent_path() : prefix);
    } else if (arg.rfind("-exact_artifact_path=", 0) == 0) {
      add(fs::path(arg.substr(std::strlen("-exact_artifact_path="))).parent_path());
    } else if (!arg.empty() && arg[0] != '-' && fs::is_directory(arg, ignored)) {
      add(fs::canonical(arg, ignored));
    }
  }
  return dirs;
}

bool Under(const fs::path& path, const fs::path& dir) {
  const auto [d, p] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
  return d == dir.end();
}

// Mount points and their per-mount options, from /proc/self/mountinfo.
struct MountPoint {
  std::string path;
  unsigned long flags = 0;  // the options a remount must keep
};

std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<MountPoint> MountPoints() {
  std::vector<MountPoint> points;
  std::ifstream info("/proc/self/mountinfo");
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, options;
    fields >> id >> parent >> device >> root >> point >> options;
    MountPoint mp{Unescape(point)};
    std::istringstream opts(options);
    for (std::string opt; std::getline(opts, opt, ',');) {
      if (opt == "nosuid") mp.flags |= MS_NOSUID;
      if (opt == "nodev") mp.flags |= MS_NODEV;
      if (opt == "noexec") mp.flags |= MS_NOEXEC;
      if (opt == "noatime") mp.flags |= MS_NOATIME;
      if (opt == "nodiratime") mp.flags |= MS_NODIRATIME;
      if (opt == "relatime") mp.flags |= MS_RELATIME;
    }
    points.push_back(mp);
  }
  return points;
}

bool WriteProc(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out.flush());
}

// True when no file can be created in dir.
bool Unwritable(const fs::path& dir) {
  const fs::path probe = dir / ".gawi-fuzz-probe";
  const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  if (fd < 0) return errno == EROFS || errno == EACCES;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

// In a mount namespace of this process alone: every mount read-only except
// the fuzzer's directories, and a fresh tmpfs for the scratch directory
// (over /tmp when no fuzzer directory lies there).
bool Protect(const std::vector<fs::path>& writable) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteProc("/proc/self/setgroups", "deny");
    if (!WriteProc("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteProc("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  // The scratch tmpfs goes over /tmp, unless a fuzzer directory lies there;
  // its mount point is made while the file system can still be written.
  const bool tmpFree = std::none_of(writable.begin(), writable.end(),
                                    [](const fs::path& dir) { return Under(dir, "/tmp"); });
  const fs::path base = tmpFree ? fs::path("/tmp") : fs::temp_directory_path() / "gawi-fuzz-jail";
  std::error_code made;
  if (!tmpFree) fs::create_directories(base, made);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  for (const fs::path& dir : writable) {
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return false;
  }
  for (const MountPoint& mp : MountPoints()) {
    const bool keep = std::any_of(writable.begin(), writable.end(),
                                  [&](const fs::path& dir) { return Under(mp.path, dir); });
    if (keep) continue;
    // Some pseudo file systems refuse; the probes below tell whether what
    // matters is safe.
    ::mount(nullptr, mp.path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | mp.flags, nullptr);
  }
  // The root, where the fuzzer was started and where it is installed, unless
  // they are the fuzzer's own, before the scratch tmpfs covers anything.
  std::error_code ignored;
  const fs::path probes[] = {"/", fs::current_path(ignored),
                             fs::read_symlink("/proc/self/exe", ignored).parent_path()};
  const bool fenced = std::all_of(std::begin(probes), std::end(probes), [&](const fs::path& dir) {
    const bool own = std::any_of(writable.begin(), writable.end(),
                                 [&](const fs::path& w) { return Under(dir, w); });
    return own || Unwritable(dir);
  });
  // And libFuzzer can still keep its inputs and finds.
  const bool open = std::none_of(writable.begin(), writable.end(), Unwritable);
  if (!fenced || !open || ::mount("tmpfs", base.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256m,mode=1777") != 0) {
    return false;
  }
  scratch = base / "gawi-fuzz";
  fs::create_directories(scratch);
  return true;
}

// ---- Key streams ------------------------------------------------------------

using pc::KeyNamed;
using pc::PcKey;

// The keys that the loop, the dialogs and the chooser read, and keys around
// them: the grey keys, the main block and the keypad.
constexpr PcKey kKeys[] = {
    KeyNamed("ESC"), KeyNamed("ENTER"), KeyNamed("KPENTER"), KeyNamed("BACKSPACE"), KeyNamed("TAB"),
    KeyNamed("SPACE"), KeyNamed("UP"), KeyNamed("DOWN"), KeyNamed("LEFT"), KeyNamed("RIGHT"),
    KeyNamed("KP8"), KeyNamed("KP2"), KeyNamed("KP4"), KeyNamed("KP6"), KeyNamed("KP7"),
    KeyNamed("KP1"), KeyNamed("KP9"), KeyNamed("KP3"), KeyNamed("KPDOT"), KeyNamed("KP0"),
    KeyNamed("HOME"), KeyNamed("END"), KeyNamed("PGUP"), KeyNamed("PGDN"), KeyNamed("DELETE"),
    KeyNamed("LCTRL"), KeyNamed("RCTRL"), KeyNamed("LALT"), KeyNamed("RALT"), KeyNamed("LSHIFT"),
    KeyNamed("RSHIFT"), KeyNamed("CAPSLOCK"), KeyNamed("NUMLOCK"), KeyNamed("SCROLLLOCK"),
    KeyNamed("F1"), KeyNamed("F2"), KeyNamed("F3"), KeyNamed("F4"), KeyNamed("X"), KeyNamed("A"),
    KeyNamed("B"), KeyNamed("C"), KeyNamed("P"), KeyNamed("T"), KeyNamed("1"), KeyNamed("0"),
    KeyNamed("8"), KeyNamed("PERIOD"), KeyNamed("SLASH"), KeyNamed("BACKSLASH"),
    KeyNamed("SEMICOLON"), KeyNamed("MINUS"), KeyNamed("GRAVE"), KeyNamed("LBRACKET"),
    KeyNamed("APOSTROPHE"), KeyNamed("PRINTSCREEN"), KeyNamed("PAUSE"),
};
constexpr int kKeyCount = static_cast<int>(std::size(kKeys));

constexpr std::uint64_t kStreamMs = 10'000;
constexpr int kMostEvents = 300;
constexpr std::uint64_t kHangLimitMs = 20'000;

}  // namespace

void Init(int* argc, char*** argv, Reach reach) {
  AbsolutePaths(*argc, *argv);
  if (reach == Reach::kEverywhere) {
    if (!Protect(FuzzerDirectories(*argc, *argv))) {
      std::fprintf(stderr,
                   "fuzz: the file system cannot be made read-only in a mount namespace of "
                   "this process; refusing to let the target walk and delete (%s)\n",
                   std::strerror(errno));
      std::exit(kCannotProtect);
    }
  } else {
    std::string pattern = (fs::temp_directory_path() / "gawi-fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch directory");
    scratch = pattern;
    // The directory goes when the fuzzer ends normally.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch, ignored);
    });
  }
  EnterScratch();
}

const fs::path& Scratch() { return scratch; }

void ClearScratch() {
  for (const auto& entry : fs::directory_iterator(scratch)) {
    std::error_code ignored;
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(entry.path(), ignored);
  }
}

void EnterScratch() {
  if (::chdir(scratch.c_str()) != 0) Fail("cannot enter the scratch directory");
}

std::string Dos(const fs::path& host) { return "C:" + host.string(); }

void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) Fail("cannot write a scratch file");
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t ScheduleKeyStream(Input& input, std::uint64_t start_ms, int escapes) {
  namespace t = pc::testing;
  std::uint64_t at = start_ms;
  // Two bytes an event: kind (top two bits) and the pause before it in tens
  // of milliseconds; then the key, or the raw byte.
  for (int n = 0; n < kMostEvents && input.Left() >= 2 && at < start_ms + kStreamMs; ++n) {
    const std::uint8_t head = input.Byte();
    const std::uint8_t arg = input.Byte();
    at += (head & 0x3F) * 10u;
    const PcKey key = kKeys[arg % kKeyCount];
    switch (head >> 6) {
      case 0:
        t::ScheduleKey(at, key, true);
        break;
      case 1:
        t::ScheduleKey(at, key, false);
        break;
      case 2:
        t::ScheduleTap(at, key, 5 + (arg >> 6) * 80u);  // 5 to 245 ms
        break;
      default:
        t::ScheduleBytes(at, {arg});
        break;
    }
  }
  // Every key up: those the keyboard knows it holds, and every key number
  // that raw bytes may have left down.
  at += 300;
  t::ScheduleAction(at, [] { pc::detail::ReleaseAllKeys(); });
  std::vector<std::uint8_t> breaks;
  for (int k = 1; k < 0x80; ++k) {
    if (k != 0x60 && k != 0x61) breaks.push_back(static_cast<std::uint8_t>(0x80 | k));  // not E0h, E1h
  }
  t::ScheduleBytes(at + 1, breaks);
  for (int i = 0; i < escapes; ++i) {
    at += 700;
    t::ScheduleTap(at, KeyNamed("ESC"), 150);
  }
  t::SetHangLimit(kHangLimitMs);
  return at;
}

bool SameOutside(const unsigned char* frame, const unsigned char* before, int left, int top, int right,
                 int bottom) {
  constexpr int kWidth = 320;
  for (int row = 0; row < 200; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * kWidth;
    if (row < top || row > bottom) {
      if (std::memcmp(frame + at, before + at, kWidth) != 0) return false;
      continue;
    }
    const int l = std::clamp(left, 0, kWidth);
    const int r = std::clamp(right + 1, l, kWidth);
    if (std::memcmp(frame + at, before + at, static_cast<std::size_t>(l)) != 0 ||
        std::memcmp(frame + at + r, before + at + r, static_cast<std::size_t>(kWidth - r)) != 0) {
      return false;
    }
  }
  return true;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::fflush(nullptr);
  std::abort();
}

}  // namespace fuzz
