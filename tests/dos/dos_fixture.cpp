#include "tests/dos/dos_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace dos_test {

std::string DosPathOf(const fs::path& host) {
  std::string dos = "C:" + host.string();
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

void DosTest::SetUp() {
  pc::testing::Reset();
  saved_ = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "gawi-dos-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = fs::canonical(pattern);
  fs::current_path(root_);
}

void DosTest::TearDown() {
  fs::current_path(saved_);
  // Make everything removable again (unreadable test directories).
  for (const auto& entry : fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied)) {
    if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  }
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void DosTest::MakeFile(const std::string& relative, const std::string& bytes) {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string DosTest::ReadHost(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DosTest::ReadDos(const char* path) {
  const int handle = pc::open(path, pc::kRead | pc::kBinary);
  if (handle == -1) return "<fail>";
  std::string bytes(1000, '\0');
  const int n = pc::read(handle, bytes.data(), static_cast<unsigned>(bytes.size()));
  pc::close(handle);
  bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return bytes;
}

std::vector<std::pair<std::string, int>> DosTest::Find(const char* pattern, int attrib) {
  std::vector<std::pair<std::string, int>> found;
  pc::ffblk block{};
  for (int done = pc::findfirst(pattern, &block, attrib); done == 0; done = pc::findnext(&block)) {
    found.emplace_back(block.ff_name, static_cast<unsigned char>(block.ff_attrib));
  }
  return found;
}

std::vector<std::string> DosTest::Names(const char* pattern, int attrib) {
  std::vector<std::string> names;
  for (const auto& [name, attributes] : Find(pattern, attrib)) names.push_back(name);
  return names;
}

}  // namespace dos_test
