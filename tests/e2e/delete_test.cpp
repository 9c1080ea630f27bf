// Delete in the file chooser: the file leaves the list at once, into the
// desktop's trash with the record that restores it, or removed for good where
// no trash can take it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/gawi_run.h"
#include "tests/support/host_files.h"

namespace {

namespace fs = std::filesystem;

struct DeleteCase {
  const char* what;
  std::vector<std::string> environment;  // relative to the sandbox: "NAME=" + dir / value
  fs::perms mode;
  // True when the file must turn up in the home trash. It implies gone; gone without trashed means
  // removed for good, and neither means the delete was refused.
  bool trashed;
  bool gone;
};

TEST(Delete, MovesTheFileToTheTrashOrRemovesItWhereNoTrashCanTakeIt) {
  const DeleteCase cases[] = {
      {"into the trash of the home", {}, fs::perms::owner_read | fs::perms::owner_write, true, true},
      {"no trash can take it: removed", {"XDG_DATA_HOME=blocked/share"},
       fs::perms::owner_read | fs::perms::owner_write, false, true},
      {"read-only: kept, as DOS keeps it", {}, fs::perms::owner_read, false, false},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::Sandbox box;
    // A regular file cannot hold a folder, so blocked/share can never be created. Only the case
    // that points XDG_DATA_HOME there depends on it.
    std::ofstream(box / "blocked") << "a file where the trash's folder would have to be";
    std::ofstream(box / "gone.pcx") << "picture bytes";
    // Set after the write, since a file that is already read-only could not be opened to fill it.
    fs::permissions(box / "gone.pcx", c.mode);
    std::vector<std::string> environment;
    for (const std::string& setting : c.environment) {
      // One past the equals sign: for XDG_DATA_HOME=blocked/share it is 14, so the name keeps its
      // sign and blocked/share becomes a path inside the sandbox.
      const auto eq = setting.find('=') + 1;
      environment.push_back(setting.substr(0, eq) + (box.dir() / setting.substr(eq)).string());
    }
    // The list: <..>, GONE.PCX.
    const test_support::Run run = box.Gawi("wait 1500\ntap F3\nwait 300\ntap DOWN 50\nwait 200\ntap DELETE 50\n"
                                  "wait 200\ntap ESC\nwait 300\ntap ESC\n",
                                  "", {}, environment);
    // The first Esc closes the chooser and the second ends gawi. A failure here ends the whole
    // test, later cases included.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::exists(box / "gone.pcx"), !c.gone);

    const fs::path trash = box / ".home" / ".local" / "share" / "Trash";
    EXPECT_EQ(fs::exists(trash / "files" / "gone.pcx"), c.trashed);
    if (c.trashed) {
      EXPECT_EQ(test_support::ReadHostText(trash / "files" / "gone.pcx"), "picture bytes");
      const std::string info = test_support::ReadHostText(trash / "info" / "gone.pcx.trashinfo");
      EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
      EXPECT_NE(info.find("Path=" + (box / "gone.pcx").string() + "\n"), std::string::npos) << info;
      EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;
    }
    // Looks only at the sandbox's top level, so the trash under .home is not met; the prefix also
    // matches names such as .Trash-1000.
    for (const auto& entry : fs::directory_iterator(box.dir())) {
      EXPECT_NE(entry.path().filename().string().rfind(".Trash", 0), 0u) << "no trash on the volume";
    }
  }
}

}  // namespace
