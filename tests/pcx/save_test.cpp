// Pcx256::Save, MakeHeader, MakeFooter: the exact bytes of saved files, and
// saves that fail without harming an existing file.
#include "pcx_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pcx_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Checks saved files byte by byte: each test paints a 320 x 200 frame, has Pcx256 save a rectangle
// of it under a DOS name, and reads the result back through the host name. SaveFile does both
// steps and Data cuts away the 128-byte header and the 769-byte trailer, leaving the encoded rows.
// Tests of refused or failing saves call Save directly, because SaveFile expects 0, and then look
// at what the scratch directory still holds.
class SaveTest : public PcxFixture {
 protected:
  SaveTest() : frame(pc::kFrameBytes, 0x11) {}

  // Saves and returns the file's bytes.
  Bytes SaveFile(int x1, int y1, int x2, int y2, const std::string& name = "out.pcx") {
    // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and so cannot stand in a
    // function that returns Bytes.
    EXPECT_EQ(pcx.Save(dir.Dos(name).c_str(), x1, y1, x2, y2, frame.data()), 0);
    return ReadHostFile(dir.Host(name));
  }

  static Bytes Data(const Bytes& file) {
    // With fewer than 897 bytes the two iterators would cross; an empty result makes the
    // comparison fail instead.
    if (file.size() < 128 + 769) return {};
    return Bytes(file.begin() + 128, file.end() - 769);
  }

  std::vector<unsigned char> frame;
};

TEST_F(SaveTest, FileIsHeaderRowsAndTrailerWithTheDisplayedColours) {
  SetTestDac();
  for (int y = 20; y <= 69; ++y) {
    // The first column differs from the rest, so that every row opens with a single pixel and the
    // following run has 99 pixels, more than one count byte can hold.
    for (int x = 10; x <= 109; ++x) frame[y * 320 + x] = static_cast<unsigned char>(x == 10 ? 0x05 : 0x06);
  }
  const Bytes file = SaveFile(10, 20, 109, 69);
  ASSERT_EQ(file.size(), 128u + 50 * 5 + 769);

  Bytes header(128, 0);
  header[0] = 0x0A;
  header[1] = 5;
  header[2] = 1;
  header[3] = 8;
  Put16(header, 4, 10);
  Put16(header, 6, 20);
  Put16(header, 8, 109);
  Put16(header, 10, 69);
  // Corners are inclusive: 109 - 10 + 1 = 100 columns and 69 - 20 + 1 = 50 rows.
  Put16(header, 12, 100);
  Put16(header, 14, 50);
  header[64] = 0x13;
  header[65] = 1;
  Put16(header, 66, 100);
  Put16(header, 68, 1);
  EXPECT_THAT(Bytes(file.begin(), file.begin() + 128), ElementsAreArray(header));

  // Each row: 0x05 alone, then 99 pixels of 0x06 as a run of 63 and one of 36.
  Bytes data;
  // A count byte is C0h plus the length: FFh is 63 and E4h is 36, together 99.
  for (int row = 0; row < 50; ++row) data.insert(data.end(), {0x05, 0xFF, 0x06, 0xE4, 0x06});
  EXPECT_THAT(Data(file), ElementsAreArray(data));

  const std::vector<std::uint8_t> dac = pc::testing::Dac();
  Bytes trailer{0x0C};
  // DAC components have six bits and the file's have eight, so 63 is stored as 252.
  for (std::uint8_t c : dac) trailer.push_back(static_cast<std::uint8_t>(c << 2));
  EXPECT_THAT(Bytes(file.end() - 769, file.end()), ElementsAreArray(trailer));
  EXPECT_EQ(SavedPalette(), dac);  // the DAC was read into palette
  EXPECT_EQ(std::memcmp(&pcx.header, file.data(), 128), 0);
  EXPECT_EQ(std::memcmp(&pcx.footer, file.data() + file.size() - 769, 769), 0);
  // A new file that its owner may read and write again.
  const auto perms = std::filesystem::status(dir.Host("out.pcx")).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_read, std::filesystem::perms::owner_read);
  EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::owner_write);
}

TEST_F(SaveTest, RowsAreRunLengthEncodedAsSpecified) {
  struct Case {
    const char* what;
    Bytes pixels;  // one row, saved from (0, 7)
    Bytes data;
  };
  const Bytes v12(320, 0x12);
  // 64 pixels are one more than the longest run. The pixel left over follows the rule for single
  // ones: 20h stands alone, while C7h would read as a count and needs C1h before it.
  Bytes v20(64, 0x20);
  Bytes vc7(64, 0xC7);
  Bytes runs;
  // Each run's value is its length, so neighbouring runs never merge; the row is 1 + 2 + ... + 17
  // = 153 pixels long.
  for (int length = 1; length <= 17; ++length) runs.insert(runs.end(), static_cast<std::size_t>(length), static_cast<std::uint8_t>(length));
  const Case cases[] = {
      {"320 equal pixels: five runs of 63 and one of 5", v12,
       {0xFF, 0x12, 0xFF, 0x12, 0xFF, 0x12, 0xFF, 0x12, 0xFF, 0x12, 0xC5, 0x12}},
      {"63 and one more, below C0h", v20, {0xFF, 0x20, 0x20}},
      {"63 and one more, C0h or above", vc7, {0xFF, 0xC7, 0xC1, 0xC7}},
      {"two equal pixels are a run", {0x05, 0x05}, {0xC2, 0x05}},
      {"single C0h", {0xC0}, {0xC1, 0xC0}},
      {"single BFh", {0xBF}, {0xBF}},
      {"mixed", {0x01, 0xFF, 0xFF, 0x02, 0x02, 0x02, 0xC0, 0x03}, {0x01, 0xC2, 0xFF, 0xC3, 0x02, 0xC1, 0xC0, 0x03}},
      {"runs of 1 to 17 pixels, each of its own value", runs,
       {0x01, 0xC2, 0x02, 0xC3, 0x03, 0xC4, 0x04, 0xC5, 0x05, 0xC6, 0x06, 0xC7, 0x07, 0xC8, 0x08, 0xC9, 0x09,
        0xCA, 0x0A, 0xCB, 0x0B, 0xCC, 0x0C, 0xCD, 0x0D, 0xCE, 0x0E, 0xCF, 0x0F, 0xD0, 0x10, 0xD1, 0x11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows differ in length; without the refill, pixels of an earlier, longer case would remain to
    // the right of this one.
    std::fill(frame.begin(), frame.end(), 0x11);
    std::copy(c.pixels.begin(), c.pixels.end(), frame.begin() + 7 * 320);
    const int right = static_cast<int>(c.pixels.size()) - 1;
    const Bytes file = SaveFile(0, 7, right, 7);
    EXPECT_THAT(Data(file), ElementsAreArray(c.data));
    // Bytes 66 and 67 hold the bytes per line, low byte first: 320 is 40h, 01h.
    EXPECT_EQ(file[66] | file[67] << 8, right + 1);
  }
}

TEST_F(SaveTest, OddWidthAndOnePixelColumnsHaveNoPadding) {
  // 3 x 2 at (317, 198): rows 01 02 03 and C9 C9 04.
  const Bytes pixels{0x01, 0x02, 0x03, 0xC9, 0xC9, 0x04};
  // The last of the six pixels, at (319, 199), is the last byte of the frame, so the region ends
  // exactly at its edge.
  for (int i = 0; i < 6; ++i) frame[(198 + i / 3) * 320 + 317 + i % 3] = pixels[static_cast<std::size_t>(i)];
  Bytes file = SaveFile(317, 198, 319, 199);
  EXPECT_EQ(file[66] | file[67] << 8, 3);
  EXPECT_THAT(Data(file), ElementsAreArray(Bytes{0x01, 0x02, 0x03, 0xC2, 0xC9, 0x04}));

  // One pixel wide: one item per row.
  frame[0 * 320 + 5] = 0x07;
  frame[1 * 320 + 5] = 0xD0;
  frame[2 * 320 + 5] = 0x07;
  file = SaveFile(5, 0, 5, 2);
  EXPECT_EQ(file[66] | file[67] << 8, 1);
  EXPECT_THAT(Data(file), ElementsAreArray(Bytes{0x07, 0xC1, 0xD0, 0x07}));
}

TEST_F(SaveTest, CornersInAnyOrderWriteTheSameFile) {
  // 251 does not divide 320: each row starts 69 values after the one above, so rows taken in the
  // wrong order would change the data.
  for (int i = 0; i < pc::kFrameBytes; ++i) frame[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i % 251);
  const Bytes expected = SaveFile(10, 20, 109, 69, "a.pcx");
  // Both axes reversed, then x alone, then y alone. Whole files are compared, so the header must
  // hold the ordered corners too.
  EXPECT_EQ(SaveFile(109, 69, 10, 20, "b.pcx"), expected);
  EXPECT_EQ(SaveFile(109, 20, 10, 69, "c.pcx"), expected);
  EXPECT_EQ(SaveFile(10, 69, 109, 20, "d.pcx"), expected);
}

TEST_F(SaveTest, DataOfOneAndTwoFullBlocks) {
  // No two neighbours equal and all below C0h: one byte a pixel, 64000 in all.
  for (int i = 0; i < pc::kFrameBytes; ++i) {
    // Neighbours in a row differ by 7 modulo 191, never by 0, and the largest value is BEh.
    frame[static_cast<std::size_t>(i)] = static_cast<unsigned char>((i % 320 * 7 + i / 320 * 3) % 0xBF);
  }
  Bytes file = SaveFile(0, 0, 319, 199);
  ASSERT_EQ(file.size(), 128u + 64000 + 769);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), file.begin() + 128));

  // All C0h or above: two bytes a pixel, 128000 in all.
  for (int i = 0; i < pc::kFrameBytes; ++i) {
    // Again a step of 7, now modulo 64, from C0h up: the first row begins C0h, C7h, CEh. No runs
    // form, so every pixel costs its C1h.
    frame[static_cast<std::size_t>(i)] = static_cast<unsigned char>(0xC0 + (i % 320 * 7 + i / 320) % 0x40);
  }
  file = SaveFile(0, 0, 319, 199);
  ASSERT_EQ(file.size(), 128u + 128000 + 769);
  for (int i = 0; i < pc::kFrameBytes; ++i) {
    ASSERT_EQ(file[128 + 2 * static_cast<std::size_t>(i)], 0xC1) << i;
    ASSERT_EQ(file[129 + 2 * static_cast<std::size_t>(i)], frame[static_cast<std::size_t>(i)]) << i;
  }
}

TEST_F(SaveTest, PaletteAfterFadeOutIsBlack) {
  SetTestDac();
  pcx.GetPalette(palette, 0, 256);
  pcx.FadeOut(0);
  const Bytes file = SaveFile(0, 0, 9, 9);
  // The trailer must follow the DAC as the fade left it, not the colours set before; its 0Ch mark
  // stays.
  EXPECT_TRUE(std::all_of(file.end() - 768, file.end(), [](std::uint8_t c) { return c == 0; }));
  EXPECT_EQ(file[file.size() - 769], 0x0C);
}

TEST_F(SaveTest, RegionBeyondTheFrameIsCutToIt) {
  for (int i = 0; i < pc::kFrameBytes; ++i) frame[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i % 191);
  const Bytes whole = SaveFile(0, 0, 319, 199, "whole.pcx");
  // Equal files mean that the header, too, records the cut corners and not the ones passed in.
  EXPECT_EQ(SaveFile(-5, -7, 400, 250, "cut.pcx"), whole);
  EXPECT_EQ(SaveFile(300, 190, 330, 210, "corner.pcx"), SaveFile(300, 190, 319, 199, "inside.pcx"));

  // Wholly outside: nothing to save, nothing written.
  EXPECT_EQ(pcx.Save(dir.Dos("none.pcx").c_str(), 320, 0, 400, 10, frame.data()), -1);
  EXPECT_EQ(pcx.Save(dir.Dos("none.pcx").c_str(), -9, -9, -1, -1, frame.data()), -1);
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("whole.pcx", "cut.pcx", "corner.pcx", "inside.pcx"));
}

TEST_F(SaveTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  // Longer than the new file of 905 bytes, so a save that merely wrote over the start would leave
  // an old tail and the wrong size.
  WriteHostFile(dir.Host("pic.pcx"), Bytes(5000, 0xAA));
  WriteHostFile(dir.Host("GAWI0001.TMP"), {1, 2, 3});  // someone else's: a name already taken
  // DOS names match without regard to case: the save replaces pic.pcx.
  EXPECT_EQ(pcx.Save(dir.Dos("PIC.PCX").c_str(), 0, 0, 3, 3, frame.data()), 0);
  // Each row is four equal pixels, one run of two bytes.
  EXPECT_EQ(ReadHostFile(dir.Host("pic.pcx")).size(), 128u + 4 * 2 + 769);
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("pic.pcx", "GAWI0001.TMP"));
  EXPECT_EQ(ReadHostFile(dir.Host("GAWI0001.TMP")), (Bytes{1, 2, 3}));
}

TEST_F(SaveTest, NoMemoryChangesNothing) {
  WriteHostFile(dir.Host("pic.pcx"), Bytes(300, 0xAA));
  SetTestDac();
  // Marker bytes, different for header and footer, show below whether a failed save touched
  // either.
  std::memset(&pcx.header, 0x5A, sizeof pcx.header);
  std::memset(&pcx.footer, 0x5B, sizeof pcx.footer);
  const std::vector<std::uint8_t> paletteBefore = SavedPalette();
  pc::testing::FailAllocations(0);
  EXPECT_EQ(pcx.Save(dir.Dos("pic.pcx").c_str(), 0, 0, 9, 9, frame.data()), -1);
  // The second name does not exist yet: a failed save must not create it either.
  EXPECT_EQ(pcx.Save(dir.Dos("new.pcx").c_str(), 0, 0, 9, 9, frame.data()), -1);
  pc::testing::FailAllocations(-1);
  EXPECT_EQ(ReadHostFile(dir.Host("pic.pcx")), Bytes(300, 0xAA));
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("pic.pcx"));
  EXPECT_EQ(SavedPalette(), paletteBefore);
  EXPECT_TRUE(std::all_of(reinterpret_cast<const std::uint8_t*>(&pcx.header),
                          reinterpret_cast<const std::uint8_t*>(&pcx.header) + 128,
                          [](std::uint8_t c) { return c == 0x5A; }));
  EXPECT_EQ(int{pcx.footer.id}, 0x5B);
}

TEST_F(SaveTest, NameThatCannotBeCreatedFailsAndLeavesNothing) {
  // A wildcard is no valid file name, and the directory in the next call does not exist.
  EXPECT_EQ(pcx.Save(dir.Dos("*.PCX").c_str(), 0, 0, 9, 9, frame.data()), -1);
  EXPECT_EQ(pcx.Save(dir.Dos("nodir/a.pcx").c_str(), 0, 0, 9, 9, frame.data()), -1);
  EXPECT_THAT(dir.Names(), IsEmpty());
}

// A disk that fills up: the file size limit makes writes store fewer bytes
// than asked. Each save runs in a child process so that the limit stays there.
TEST_F(SaveTest, ShortWriteFailsAndKeepsTheExistingFile) {
  // About 79000 bytes of data: a full block and a part of one.
  for (int i = 0; i < pc::kFrameBytes; ++i) frame[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i % 251);
  const Bytes old(4000, 0xAA);
  // Saved without a limit to learn the full length, from which the last two limits are derived;
  // then removed, so that the later listings show pic.pcx alone.
  const std::size_t full = SaveFile(0, 0, 319, 199, "full.pcx").size();
  std::filesystem::remove(dir.Host("full.pcx"));
  ASSERT_GT(full, 128u + 64000 + 100 + 769);
  // The limits stop the file within the header, right after it, inside the first block, at that
  // block's end, inside the second block, just before the trailer and one byte before the end.
  const rlim_t limits[] = {100, 128, 128 + 5000, 128 + 64000, 128 + 64000 + 100, static_cast<rlim_t>(full - 769),
                           static_cast<rlim_t>(full - 1)};
  for (const rlim_t limit : limits) {
    SCOPED_TRACE(limit);
    WriteHostFile(dir.Host("pic.pcx"), old);
    // The child inherits copies of unflushed stdio buffers; emptying them first keeps pending
    // output from appearing twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // By default this signal kills a process that writes past its limit; ignored, the write
      // itself comes up short or fails, and Save has to notice.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit small{limit, limit};
      setrlimit(RLIMIT_FSIZE, &small);
      // _exit runs no destructors or exit handlers, so the child leaves the fixture and the test
      // run to its parent. Status 0 means that Save returned -1 as expected.
      _exit(pcx.Save(dir.Dos("pic.pcx").c_str(), 0, 0, 319, 199, frame.data()) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED comes first because a child killed by a signal has no exit status to read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Save did not return -1";
    EXPECT_EQ(ReadHostFile(dir.Host("pic.pcx")), old);
    EXPECT_THAT(dir.Names(), UnorderedElementsAre("pic.pcx"));
  }
}

TEST(MakeHeaderTest, OrdersCornersAndClearsEverythingElse) {
  pc::testing::Reset();
  Pcx256 pcx{0x13};
  // Filled with nonzero bytes so that any byte MakeHeader fails to clear shows up.
  std::memset(&pcx.header, 0x77, sizeof pcx.header);
  pcx.MakeHeader(109, 69, 10, 20);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pcx.header);
  EXPECT_EQ(int{pcx.header.x1}, 10);
  EXPECT_EQ(int{pcx.header.y1}, 20);
  EXPECT_EQ(int{pcx.header.x2}, 109);
  EXPECT_EQ(int{pcx.header.y2}, 69);
  EXPECT_EQ(int{pcx.header.hres}, 100);
  EXPECT_EQ(int{pcx.header.vres}, 50);
  EXPECT_EQ(int{pcx.header.bpl}, 100);
  // Bytes 64 to 69 lie between the two cleared ranges and are left out because they hold set
  // fields, among them bpl.
  EXPECT_TRUE(std::all_of(bytes + 16, bytes + 64, [](std::uint8_t c) { return c == 0; }));
  EXPECT_TRUE(std::all_of(bytes + 70, bytes + 128, [](std::uint8_t c) { return c == 0; }));
}

}  // namespace
}  // namespace pcx_test
