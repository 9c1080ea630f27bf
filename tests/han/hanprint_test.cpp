// hanprint: a text file of more lines than 200 rows hold, rendered to a PNG
// through the built-in fonts.
#include "han_fixture.h"

#include <string>

#include "tests/support/host_files.h"
#include "tests/support/png.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spawn.h"

namespace han_test {
namespace {

using HanprintTest = TextTest;

TEST_F(HanprintTest, DrawsEveryLineBelowTheLastInATallerImage) {
  const test_support::ScratchDir dir;
  std::string text;
  for (int i = 0; i < 11; ++i) text += "line\n";
  text += "A\xea\xb0\x80\n";  // A, then 가
  test_support::WriteHostText(dir / "in.txt", text);
  ASSERT_EQ(test_support::Spawn({GAWI_HANPRINT, dir.Host("in.txt"), dir.Host("out.png")}, dir.path()).status, 0);
  const test_support::Image image = test_support::ReadPng(dir / "out.png");
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 12 * 20 + 4);

  // The last line, drawn as the kit draws it.
  EngPutXy('A', 2, 0, 1, 0);
  PutCode(0x8861, 10, 0, 1);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool glyph = y < 16 && At(x, y) != 0;
      ASSERT_EQ(image.At(x, 11 * 20 + 2 + y), glyph ? 0x000000u : 0xFFFFFFu) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace han_test
