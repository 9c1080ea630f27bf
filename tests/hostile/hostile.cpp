/*
 * Builds the surroundings the hostile tests run in: a temporary directory on the real file system,
 * PCX files assembled in memory as byte vectors, and forked children for checks that change the
 * process itself. A picture is header, pixel bytes and palette trailer joined in that order, ready
 * to be written to a host file. A child hands back nothing but its exit status, so its
 * explanations go to stderr.
 */
#include "tests/hostile/hostile.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace hostile {

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "gawihostile.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch directory";
  path_ = pattern;
  // mkdtemp creates the directory with mode 0700.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests take permissions away; give them back so that everything goes.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Each entry is opened up before the iterator steps into it, so a directory with no
    // permissions can still be descended. Links are left out because permissions() follows them
    // and would change the target.
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::Dos(const std::string& name) const {
  // An empty name is handled apart, since path_ / "" would end in a slash.
  return "C:" + (name.empty() ? path_ : path_ / name).string();
}

std::vector<std::string> ScratchDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  return names;
}

Bytes ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Low byte first: 320 (0x140) is stored as 0x40, 0x01. Higher bits are dropped.
void Put16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

Bytes PcxHeader(const Header& h) {
  Bytes bytes(128, 0);
  bytes[0] = 0x0A;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = static_cast<std::uint8_t>(h.bpp);
  Put16(bytes, 4, h.x1);
  Put16(bytes, 6, h.y1);
  Put16(bytes, 8, h.x2);
  Put16(bytes, 10, h.y2);
  bytes[65] = static_cast<std::uint8_t>(h.nplanes);
  Put16(bytes, 66, h.bpl >= 0 ? h.bpl : h.x2 - h.x1 + 1);
  return bytes;
}

Bytes PcxTrailer() {
  Bytes t{0x0C};
  for (int i = 0; i < 256; ++i) {
    t.push_back(static_cast<std::uint8_t>(i));
    t.push_back(static_cast<std::uint8_t>(255 - i));
    t.push_back(static_cast<std::uint8_t>(i * 7));
  }
  return t;
}

Bytes PcxPicture(int w, int h) {
  Bytes data;
  for (int y = 0; y < h; ++y) {
    // Bytes below 0xC0 stand for themselves in PCX run-length coding, so the pixels need no
    // encoding: x = 190, y = 1 gives 193 % 192 = 1.
    for (int x = 0; x < w; ++x) data.push_back(static_cast<std::uint8_t>((x + 3 * y) % 0xC0));
  }
  return Concat({PcxHeader({0, 0, w - 1, h - 1}), data, PcxTrailer()});
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

int InChild(const std::function<int()>& body) {
  // Output still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int result = body();
    // _exit does not flush stdio, so the child's messages would be lost without this.
    std::fflush(nullptr);
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool DropRoot() {
  if (::geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  // The user goes last: once it is given up, the process may no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

int ChildFailure(const std::string& what) {
  std::fprintf(stderr, "in the child: %s\n", what.c_str());
  return 1;
}

}  // namespace hostile
