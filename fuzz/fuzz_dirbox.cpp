// DirBox driven by arbitrary key-event streams on the headless machine, over
// a directory tree that the input lays out.
//
// Input: the number of subdirectories and of files and the kinds of names
// (8.3, lower case, long, non-ASCII, other extensions, broken links), the
// position the chooser kept from an earlier call, the box's position, then
// key events; Esc ends every run. The chooser walks and deletes for real, so
// the target runs with the file system read-only but for its scratch tree.
// Checked: the result and the name returned, the kept position, and that
// nothing is drawn outside the box.
#include "fuzz/fuzz_support.h"
#include "filebox/filebox.h"
#include "key/key.h"
#include "tests/support/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr unsigned char kPicture = 0x33;

// A file name of the kind picked by `kind`, numbered n.
std::string FileName(int kind, int n) {
  char name[64];
  static const char* const kForms[] = {"F%02d.PCX", "f%02d.pcx", "a long picture name %d.pcx",
                                       "\xED\x95\x9C%d.pcx", "T%02d.TXT", ".hidden%d.pcx"};
  std::snprintf(name, sizeof name, kForms[kind % std::size(kForms)], n);
  return name;
}

void Layout(fuzz::Input& input) {
  fuzz::ClearScratch();
  const fs::path& root = fuzz::Scratch();
  const int dirs = input.Below(14);
  const int files = input.Below(120);
  const std::uint8_t kinds = input.Byte();
  for (int d = 0; d < dirs; ++d) {
    const fs::path sub = root / (d % 3 == 2 ? "long directory " + std::to_string(d) : "D" + std::to_string(d));
    fs::create_directory(sub);
    fuzz::WriteFile(sub / "IN.PCX", {1});
  }
  for (int f = 0; f < files; ++f) fuzz::WriteFile(root / FileName((kinds >> (f % 4) * 2) & 7, f), {2});
  if ((kinds & 1) != 0) fs::create_symlink(root / "nowhere", root / "GHOST.PCX");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kEverywhere);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  Layout(input);
  fuzz::EnterScratch();
  // The position an earlier call may have left: the current entry in the
  // window of eight that starts at startNum.
  startNum = 1 + input.Below(92);
  crntNum = startNum + input.Below(8);
  const int x = input.Below(320 - kDirBoxRight - 1);
  const int y = -kDirBoxTop + input.Below(200 - (kDirBoxBottom - kDirBoxTop) - 1);

  pc::testing::Reset();
  pc::BiosSetMode(0x13);
  test_support::SetDac(1, 0, 0, 50);
  test_support::SetDac(2, 0, 0, 30);
  test_support::SetDac(3, 63, 63, 0);
  test_support::SetDac(4, 63, 63, 63);
  test_support::SetDac(5, 20, 20, 63);
  static const std::vector<unsigned char> picture(pc::kFrameBytes, kPicture);
  std::copy(picture.begin(), picture.end(), pc::vram);
  Key key;
  fuzz::ScheduleKeyStream(input, 10, 1);

  const auto file = std::make_unique<char[]>(13);
  std::strcpy(file.get(), "KEEP");
  const int result = DirBox(file.get(), x, y, "*.pcx");
  fuzz::EnterScratch();

  if (result == 0) {
    if (std::strcmp(file.get(), dir[crntNum]) != 0) fuzz::Fail("the name returned is not the current entry");
  } else if (result != -1 || std::strcmp(file.get(), "KEEP") != 0) {
    fuzz::Fail("Esc changed the caller's buffer");
  }
  if (numFile < 0 || numFile > 100 || startNum < 1 || crntNum < startNum || crntNum > startNum + 7 ||
      startNum + 7 > 99) {
    fuzz::Fail("the kept position left the list or the window");
  }
  if (!fuzz::SameOutside(pc::vram, picture.data(), x + kDirBoxLeft, y + kDirBoxTop, x + kDirBoxRight,
                         y + kDirBoxBottom)) {
    fuzz::Fail("drawn outside the box");
  }
  return 0;
}
