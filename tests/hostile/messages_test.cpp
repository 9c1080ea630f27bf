// What a person sees on the standard error when a picture cannot be shown:
// the real gawi executable, started beside a start-up picture of each kind
// that fails, or opening one from the chooser. The specified lines on the
// standard output stay exactly as they were.
#include "platform/testing.h"
#include "tests/support/gawi_run.h"
#include "tests/support/host_files.h"
#include "tests/support/pcx_bytes.h"

#include <gtest/gtest.h>

namespace hostile {

using namespace test_support;
namespace {

const std::string kHeaderError = "Not PCX file ( header error )\n";
const std::string kFooterError = "Not PCX file ( footer error ) \n";
constexpr const char* kStartAndQuit = "wait 1500\ntap ESC\n";

// A copy of gawi in `home`, with the build's help picture and no start-up
// picture; returns the copy.
fs::path GawiAt(const fs::path& home) {
  fs::create_directories(home);
  fs::copy_file(GAWI_EXE, home / "gawi");
  fs::copy_file(test_support::GawiHome() / "help.pcx", home / "help.pcx");
  return home / "gawi";
}

TEST(Messages, EachFailingStartUpPictureIsNamedWithItsReason) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& picture);
    const std::string& printed;  // on the standard output, as specified
    std::string reason;
  };
  const std::string none;
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, none, "No such file or directory"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, none, "Is a directory"},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("gone.pcx", p); }, none,
       "No such file or directory"},
      {"text", [](const fs::path& p) { WriteHostFile(p, Bytes(300, 'x')); }, kHeaderError,
       "not a PCX picture"},
      {"empty", [](const fs::path& p) { WriteHostFile(p, {}); }, kHeaderError,
       "not a PCX picture (shorter than its header)"},
      {"cut inside its header",
       [](const fs::path& p) {
         Bytes header = PcxHeader({0, 0, 3, 3});
         header.resize(60);
         WriteHostFile(p, header);
       },
       kHeaderError, "not a PCX picture (shorter than its header)"},
      {"black and white",
       [](const fs::path& p) { WriteHostFile(p, Concat({PcxHeader({0, 0, 7, 7, 1, 1, 1}), Bytes(8, 0), PcxTrailer()})); },
       kHeaderError, "not a 256-colour PCX picture (1 bit a pixel)"},
      {"16 colours in 4 planes",
       [](const fs::path& p) { WriteHostFile(p, Concat({PcxHeader({0, 0, 7, 7, 1, 4, 1}), Bytes(32, 0), PcxTrailer()})); },
       kHeaderError, "not a 256-colour PCX picture (4 planes of 1 bit)"},
      {"16 colours in 1 plane",
       [](const fs::path& p) { WriteHostFile(p, Concat({PcxHeader({0, 0, 7, 7, 4, 1, 4}), Bytes(32, 0), PcxTrailer()})); },
       kHeaderError, "not a 256-colour PCX picture (4 bits a pixel)"},
      {"24 bits",
       [](const fs::path& p) { WriteHostFile(p, Concat({PcxHeader({0, 0, 7, 7, 8, 3, 8}), Bytes(192, 0), PcxTrailer()})); },
       kHeaderError, "not a 256-colour PCX picture (3 planes of 8 bits)"},
      {"cut before its palette",
       [](const fs::path& p) { WriteHostFile(p, Concat({PcxHeader({0, 0, 31, 31}), Bytes(900, 1)})); },
       kFooterError, "not a 256-colour PCX picture (no palette at its end)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::Sandbox box;
    const fs::path gawi = GawiAt(box / "home");
    c.make(box / "home" / "art.pcx");
    const test_support::Run run = box.Gawi(kStartAndQuit, "", {}, {}, gawi);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(run.err, "gawi: " + (box / "home" / "art.pcx").string() + ": " + c.reason + "\n");
  }
}

// The control: beside its own pictures gawi says nothing at all.
TEST(Messages, NoneWhenThePicturesAreThere) {
  test_support::Sandbox box;
  const fs::path gawi = GawiAt(box / "home");
  fs::copy_file(test_support::GawiHome() / "art.pcx", box / "home" / "art.pcx");
  const test_support::Run run = box.Gawi("wait 1500\ntap F1\nwait 1000\ntap SPACE\nwait 500\ntap ESC\n", "", {}, {}, gawi);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "");
}

TEST(Messages, AMissingHelpPictureIsNamedWhenF1AsksForIt) {
  test_support::Sandbox box;
  const fs::path gawi = GawiAt(box / "home");
  fs::copy_file(test_support::GawiHome() / "art.pcx", box / "home" / "art.pcx");
  fs::remove(box / "home" / "help.pcx");
  const test_support::Run started = box.Gawi(kStartAndQuit, "", {}, {}, gawi);
  EXPECT_EQ(started.err, "") << "nothing is said before the help picture is wanted";
  const test_support::Run run = box.Gawi("wait 1500\ntap F1\nwait 1000\ntap SPACE\nwait 500\ntap ESC\n", "", {}, {}, gawi);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "gawi: " + (box / "home" / "help.pcx").string() + ": No such file or directory\n");
}

// A picture opened from the chooser is named as the host names it, relative
// to the directory gawi works in, whatever 8.3 name the chooser showed.
TEST(Messages, APictureFromTheChooserIsNamedAsTheHostNamesIt) {
  test_support::Sandbox box;
  WriteHostFile(box / "kite.pcx", Concat({PcxHeader({0, 0, 7, 7, 8, 3, 8}), Bytes(192, 0), PcxTrailer()}));
  // The list: <..>, KITE.PCX.
  const test_support::Run run = box.Gawi("wait 1500\ntap F3\nwait 300\ntap DOWN 50\nwait 200\ntap ENTER 50\n"
                                "wait 1500\ntap ESC\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kHeaderError);
  EXPECT_EQ(run.err, "gawi: kite.pcx: not a 256-colour PCX picture (3 planes of 8 bits)\n");
}

}  // namespace
}  // namespace hostile
