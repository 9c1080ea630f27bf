/*
 * Puts each test in an empty temporary directory and gives it two views of the same files: the
 * host's own, and the one the DOS layer returns through open, read and directory search.
 */
#include "tests/dos/dos_fixture.h"

#include "tests/support/host_files.h"

namespace dos_test {

std::string DosPathOf(const fs::path& host) {
  // The host path must be absolute: /tmp/a gives C:\tmp\a, while a relative a would give C:a, with
  // no root.
  std::string dos = "C:" + host.string();
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

void DosTest::SetUp() {
  pc::testing::Reset();
  // Lets a test call SetUp again: the old directory is let go before a new one is made.
  TearDown();
  scratch_.emplace();
  root_ = scratch_->path();
  inside_.emplace(root_);
}

void DosTest::TearDown() {
  // Reverse of SetUp, so the working directory is released before the directory it refers to.
  inside_.reset();
  scratch_.reset();
}

void DosTest::MakeFile(const std::string& relative, const std::string& bytes) {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  test_support::WriteHostText(path, bytes);
}

std::string DosTest::ReadHost(const std::string& relative) const { return test_support::ReadHostText(root_ / relative); }

std::string DosTest::ReadDos(const char* path) {
  const int handle = pc::open(path, pc::kRead | pc::kBinary);
  if (handle == -1) return "<fail>";
  std::string bytes(1000, '\0');
  const int n = pc::read(handle, bytes.data(), static_cast<unsigned>(bytes.size()));
  pc::close(handle);
  // At most 1000 bytes come back, and a failed read looks like an empty file.
  bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return bytes;
}

std::vector<std::pair<std::string, int>> DosTest::Find(const char* pattern, int attrib) {
  std::vector<std::pair<std::string, int>> found;
  pc::ffblk block{};
  for (int done = pc::findfirst(pattern, &block, attrib); done == 0; done = pc::findnext(&block)) {
    // Without the cast, an attribute with bit 7 set could turn negative.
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
