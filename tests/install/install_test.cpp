// gawi as the desktop gets it: the build tree's bin/gawi, a `cmake --install`
// tree, the Debian package, the desktop entry and the manual page. Each test
// works in a scratch directory of its own below the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/png.h"
#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;
using test_support::Image;
using test_support::OnPath;
using test_support::Outcome;
using test_support::ReadHostText;
using test_support::ReadPng;
using test_support::Spawn;

const fs::path kBuildDir = GAWI_BUILD_DIR;
const fs::path kSourceDir = GAWI_SOURCE_DIR;
const fs::path kGawi = GAWI_EXE;

// The start-up fade and beep are over after two seconds.
constexpr const char* kStartScript = "wait 2000\nsnapshot start.png\ntap ESC\n";

// A fresh, empty directory for the running test.
fs::path Scratch() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir = fs::path(GAWI_SCRATCH_DIR) / (std::string(test->test_suite_name()) + "." +
                                                     test->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Whether the screen shows a picture between the selection box at the top
// and the size read-out at the bottom, where a start without its picture
// shows black.
bool ShowsPicture(const Image& screen) {
  constexpr int kTop = 40, kBottom = 170;
  const auto begin = screen.rgb.begin() + kTop * screen.width * 3;
  const auto end = screen.rgb.begin() + kBottom * screen.width * 3;
  return screen.height >= kBottom && std::any_of(begin, end, [](std::uint8_t c) { return c != 0; });
}

struct Start {
  Outcome run;
  Image screen;  // what the screen showed once the start-up was over
};

// Starts gawi headless as `command` (a path, or a name looked up on PATH) in
// a work directory of its own, and quits it once it has started.
Start StartGawi(const std::string& command, const fs::path& scratch,
                std::vector<std::string> env = {}) {
  const fs::path work = scratch / "work";
  fs::create_directories(work);
  std::ofstream(work / "start.keys") << kStartScript;
  fs::remove(work / "start.png");
  env.push_back("GAWI_BACKEND=headless");
  env.push_back("GAWI_SCRIPT=start.keys");
  Start start;
  start.run = Spawn({command}, work, env);
  start.screen = ReadPng(work / "start.png");
  return start;
}

// How the build tree's gawi starts: the screen the others must show. Made
// once per process, in the scratch directory of the first test that asks.
const Image& ReferenceStart(const fs::path& scratch) {
  static const Image screen = StartGawi(kGawi, scratch / "reference").screen;
  return screen;
}

void ExpectStartsWithItsPicture(const std::string& command, const fs::path& scratch,
                                std::vector<std::string> env = {}) {
  SCOPED_TRACE(command);
  const Start start = StartGawi(command, scratch, std::move(env));
  EXPECT_EQ(start.run.status, 0) << start.run.err;
  ASSERT_EQ(start.screen.width, 320) << "no snapshot; stderr: " << start.run.err;
  EXPECT_TRUE(ShowsPicture(start.screen));
  EXPECT_TRUE(start.screen == ReferenceStart(scratch)) << "not the build tree's start-up screen";
}

// The entry's value for `key` in a desktop file's [Desktop Entry] group.
std::string DesktopValue(const fs::path& file, const std::string& key) {
  std::istringstream lines(ReadHostText(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The files and links below `root`, by their paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory() || entry.is_symlink()) {
      files.insert(entry.path().lexically_relative(root).string());
    }
  }
  return files;
}

// The README in the documentation directory `doc`: the source's text, with
// every picture it shows installed where its link points.
void ExpectReadmeInstalled(const fs::path& doc) {
  const std::string installed = ReadHostText(doc / "README.md");
  std::string source = ReadHostText(kSourceDir / "README.md");
  int pictures = 0;
  for (std::size_t at = 0; (at = installed.find("](", at)) != std::string::npos; at += 2) {
    const std::size_t end = installed.find(')', at);
    const std::string link = installed.substr(at + 2, end - at - 2);
    if (!link.ends_with(".png")) continue;
    ++pictures;
    EXPECT_TRUE(fs::is_regular_file(doc / link)) << link;
    // The same picture as the source's link shows.
    const std::string name = fs::path(link).filename().string();
    EXPECT_EQ(ReadHostText(doc / link), ReadHostText(kSourceDir / "doc/img" / name)) << link;
    const std::size_t in_source = source.find("](doc/img/" + name + ")");
    ASSERT_NE(in_source, std::string::npos) << link;
    source.replace(in_source + 2, link.size() + 4, link);
  }
  EXPECT_GT(pictures, 0);
  EXPECT_EQ(installed, source) << "the installed README differs beyond its picture links";
}

// An installed tree below `root` (a prefix, or a package's root plus its
// prefix): every file in place, and nothing else.
void ExpectInstalledTree(const fs::path& root) {
  const fs::path desktop = root / "share/applications/gawi.desktop";
  ASSERT_TRUE(fs::is_regular_file(desktop));
  // The entry starts what is installed on the PATH, with the icon installed.
  const std::string command = DesktopValue(desktop, "Exec");
  const std::string exec = command.substr(0, command.find(' '));
  const std::string icon = DesktopValue(desktop, "Icon");
  const bool gzipped = fs::exists(root / "share/man/man1/gawi.1.gz");
  std::set<std::string> expected = {"lib/gawi/gawi",
                                     "lib/gawi/art.pcx",
                                     "lib/gawi/help.pcx",
                                     "bin/" + exec,
                                     "share/applications/gawi.desktop",
                                     "share/icons/hicolor/scalable/apps/" + icon + ".svg",
                                     "share/doc/gawi/README.md",
                                     "share/doc/gawi/copyright",
                                     gzipped ? "share/doc/gawi/changelog.gz" : "share/doc/gawi/changelog",
                                     "share/lintian/overrides/gawi",
                                     gzipped ? "share/man/man1/gawi.1.gz" : "share/man/man1/gawi.1"};
  for (const auto& picture : fs::directory_iterator(kSourceDir / "doc/img")) {
    expected.insert("share/doc/gawi/img/" + picture.path().filename().string());
  }
  for (const int size : kIconSizes) {
    expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                    "/apps/" + icon + ".png");
  }
  EXPECT_EQ(FilesBelow(root), expected);

  const fs::path home = root / "lib/gawi";
  EXPECT_TRUE(fs::is_regular_file(home / "gawi"));
  EXPECT_EQ(access((home / "gawi").c_str(), X_OK), 0);
  for (const char* picture : {"art.pcx", "help.pcx"}) {
    EXPECT_EQ(ReadHostText(home / picture), ReadHostText(kGawi.parent_path() / picture)) << picture;
  }
  ASSERT_TRUE(fs::is_symlink(root / "bin/gawi"));
  EXPECT_EQ(fs::read_symlink(root / "bin/gawi").string(), "../lib/gawi/gawi");
  for (const int size : kIconSizes) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const Image png = ReadPng(root / "share/icons/hicolor" / dir / "apps" / (icon + ".png"));
    EXPECT_EQ(png.width, size) << dir;
    EXPECT_EQ(png.height, size) << dir;
    EXPECT_TRUE(png.alpha) << dir;
  }
  EXPECT_NE(ReadHostText(root / "share/icons/hicolor/scalable/apps" / (icon + ".svg")).find("<svg"),
            std::string::npos);
  ExpectReadmeInstalled(root / "share/doc/gawi");
  EXPECT_NE(ReadHostText(root / "share/doc/gawi/copyright").find("License: Expat"), std::string::npos);
}

TEST(BuildTree, FindsItsPicturesBesideItself) {
  const fs::path scratch = Scratch();
  ExpectStartsWithItsPicture(kGawi, scratch);
  // The control: the executable alone, without its pictures, shows none.
  fs::create_directories(scratch / "alone");
  fs::copy_file(kGawi, scratch / "alone/gawi");
  const Start alone = StartGawi(scratch / "alone/gawi", scratch);
  EXPECT_EQ(alone.run.status, 0) << alone.run.err;
  ASSERT_EQ(alone.screen.width, 320) << alone.run.err;
  EXPECT_FALSE(ShowsPicture(alone.screen));
}

TEST(Install, PutsEveryFileInPlace) {
  const fs::path scratch = Scratch();
  const Outcome install =
      Spawn({GAWI_CMAKE, "--install", kBuildDir, "--prefix", scratch / "prefix"}, scratch);
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  ExpectInstalledTree(scratch / "prefix");
}

TEST(Install, StartsThroughTheLinkAndFromThePath) {
  const fs::path scratch = Scratch();
  const fs::path root = scratch / "root";
  const Outcome install = Spawn({GAWI_CMAKE, "--install", kBuildDir, "--prefix", "/usr/local"},
                               scratch, {"DESTDIR=" + root.string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const fs::path bin = root / "usr/local/bin/gawi";
  ExpectStartsWithItsPicture(bin, scratch);

  // A link to the link, and a wrapper script, in a directory on the PATH.
  const fs::path path = scratch / "path";
  fs::create_directories(path);
  fs::create_symlink(bin, path / "gawi");
  std::ofstream(path / "gawi-wrapper") << "#!/bin/sh\nexec " << bin.string() << " \"$@\"\n";
  fs::permissions(path / "gawi-wrapper", fs::perms::owner_exec, fs::perm_options::add);
  const char* inherited = std::getenv("PATH");
  const std::string search = "PATH=" + path.string() + ":" + (inherited ? inherited : "");
  ExpectStartsWithItsPicture("gawi", scratch, {search});
  ExpectStartsWithItsPicture("gawi-wrapper", scratch, {search});
}

// Runs `dpkg-deb` with `args`; the output of a successful run.
std::string DpkgDeb(const fs::path& dpkgDeb, std::vector<std::string> args,
                    const fs::path& cwd) {
  args.insert(args.begin(), dpkgDeb.string());
  const Outcome result = Spawn(args, cwd);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(DebianPackage, BuildsAndRunsWhereItUnpacks) {
  const auto dpkgDeb = OnPath("dpkg-deb");
  if (!dpkgDeb) GTEST_SKIP() << "dpkg-deb is not installed";
  const fs::path scratch = Scratch();
  const Outcome cpack = Spawn({GAWI_CPACK, "-G", "DEB", "--config", kBuildDir / "CPackConfig.cmake",
                              "-B", scratch / "package"},
                             kBuildDir);
  ASSERT_EQ(cpack.status, 0) << cpack.out << cpack.err;
  std::vector<fs::path> debs;
  for (const auto& entry : fs::directory_iterator(scratch / "package")) {
    if (entry.path().extension() == ".deb") debs.push_back(entry.path());
  }
  ASSERT_EQ(debs.size(), 1u);
  const fs::path deb = debs.front();
  EXPECT_EQ(deb.filename().string().rfind("gawi_", 0), 0u) << deb;

  const std::map<std::string, std::string> fields = {
      {"Package", "gawi"},
      {"Section", "graphics"},
      {"Maintainer", "gawi maintainers <gawi@localhost>"}};
  for (const auto& [field, value] : fields) {
    EXPECT_EQ(DpkgDeb(*dpkgDeb, {"--field", deb, field}, scratch), value + "\n") << field;
  }
  const std::string depends = DpkgDeb(*dpkgDeb, {"--field", deb, "Depends"}, scratch);
  for (const char* library : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " missing in " << depends;
  }
  const std::string description = DpkgDeb(*dpkgDeb, {"--field", deb, "Description"}, scratch);
  EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 2) << "no long description";

  // Every file belongs to root, and the link on the PATH is relative.
  std::istringstream contents(DpkgDeb(*dpkgDeb, {"--contents", deb}, scratch));
  int entries = 0;
  bool link = false;
  for (std::string line; std::getline(contents, line); ++entries) {
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
    link = link || line.find("./usr/bin/gawi -> ../lib/gawi/gawi") != std::string::npos;
  }
  EXPECT_GT(entries, 10);
  EXPECT_TRUE(link);

  // Debian's package checker finds no error (its warnings are shown).
  if (const auto lintian = OnPath("lintian")) {
    const Outcome check = Spawn({lintian->string(), "--pedantic", deb}, scratch);
    std::istringstream hints(check.out);
    for (std::string line; std::getline(hints, line);) {
      EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
      if (line.rfind("W: ", 0) == 0) std::cout << line << "\n";
    }
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  } else {
    ADD_FAILURE() << "lintian is not installed (setup.sh installs it)";
  }

  const fs::path root = scratch / "root";
  DpkgDeb(*dpkgDeb, {"-x", deb, root}, scratch);
  ExpectInstalledTree(root / "usr");
  ExpectStartsWithItsPicture(root / "usr/bin/gawi", scratch);
}

TEST(DesktopEntry, PassesTheValidator) {
  const auto validate = OnPath("desktop-file-validate");
  if (!validate) GTEST_SKIP() << "desktop-file-validate is not installed";
  const Outcome result = Spawn({validate->string(), kSourceDir / "data/gawi.desktop"}, Scratch());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out + result.err, "");
}

TEST(ManualPage, RendersWithoutWarnings) {
  const auto man = OnPath("man");
  if (!man) GTEST_SKIP() << "man is not installed";
  const fs::path scratch = Scratch();
  const Outcome result = Spawn({man->string(), "--warnings", "-l", kSourceDir / "doc/gawi.1"},
                              scratch, {"MANWIDTH=80", "LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Every setting the platform reads, and every option, is explained.
  for (const char* name : {"GAWI_BACKEND", "GAWI_SCALE", "GAWI_AUDIO", "GAWI_SCRIPT",
                           "GAWI_TONE_LOG", "-h, --help", "-V, --version"}) {
    EXPECT_NE(result.out.find(name), std::string::npos) << name;
  }
}

}  // namespace
