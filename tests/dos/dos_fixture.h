// A temporary host directory that is the working directory while a test
// runs, with helpers to lay out files and to read the directory search.
#pragma once

#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace dos_test {

namespace fs = std::filesystem;

// "C:\..." for a host path.
std::string DosPathOf(const fs::path& host);

class DosTest : public ::testing::Test {
 protected:
  // A fresh directory each time; a test may call them again for another.
  void SetUp() override;
  void TearDown() override;

  // A host file under the temporary directory with the given bytes.
  void MakeFile(const std::string& relative, const std::string& bytes = "x");
  std::string ReadHost(const std::string& relative) const;
  // What open + read through the DOS layer gives for path; "<fail>" when
  // it cannot be opened.
  static std::string ReadDos(const char* path);

  // Every entry that findfirst/findnext return: names with attributes.
  static std::vector<std::pair<std::string, int>> Find(const char* pattern, int attrib);
  static std::vector<std::string> Names(const char* pattern, int attrib);

  fs::path root_;  // the temporary directory (real path)

 private:
  std::optional<test_support::ScratchDir> scratch_;
  std::optional<test_support::WorkingDir> inside_;
};

}  // namespace dos_test
