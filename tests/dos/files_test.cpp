// Files by handle and by stream.
#include "tests/dos/dos_fixture.h"
#include "tests/support/child.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <numeric>

namespace dos_test {
namespace {

using FilesTest = DosTest;

TEST_F(FilesTest, ReadAndWriteAreByteExact) {
  std::vector<unsigned char> frame(pc::kFrameBytes);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7 + i / 256);
  std::iota(frame.begin(), frame.begin() + 256, 0);  // every byte value, CR, LF and ^Z among them

  const int out = pc::open("FRAME.BIN", pc::kCreate | pc::kTruncate | pc::kWrite | pc::kBinary,
                           pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(out, 5);
  EXPECT_EQ(pc::write(out, frame.data(), 0), 0);
  EXPECT_EQ(pc::write(out, frame.data(), pc::kFrameBytes), pc::kFrameBytes);
  EXPECT_EQ(pc::close(out), 0);
  EXPECT_EQ(pc::close(out), -1);
  EXPECT_EQ(fs::file_size(root_ / "FRAME.BIN"), static_cast<std::uintmax_t>(pc::kFrameBytes));
  EXPECT_EQ(fs::status(root_ / "FRAME.BIN").permissions() & fs::perms::owner_write, fs::perms::owner_write);

  const int in = pc::open("frame.bin", pc::kRead | pc::kBinary);
  ASSERT_GE(in, 5);
  std::vector<unsigned char> back(pc::kFrameBytes);
  EXPECT_EQ(pc::read(in, back.data(), pc::kFrameBytes), pc::kFrameBytes);
  EXPECT_EQ(back, frame);
  EXPECT_EQ(pc::read(in, back.data(), 100), 0);
  EXPECT_EQ(pc::lseek(in, -769, pc::kSeekEnd), pc::kFrameBytes - 769);
  EXPECT_EQ(pc::read(in, back.data(), 1000), 769);
  EXPECT_EQ(back[0], frame[pc::kFrameBytes - 769]);
  EXPECT_EQ(pc::lseek(in, 128, pc::kSeekStart), 128);
  EXPECT_EQ(pc::read(in, back.data(), 1), 1);
  EXPECT_EQ(back[0], frame[128]);
  EXPECT_EQ(pc::lseek(in, -1, pc::kSeekStart), -1);
  EXPECT_EQ(pc::write(in, frame.data(), 10), -1);  // opened for reading
  pc::close(in);

  // Truncated when opened for writing again.
  const int again = pc::open("Frame.Bin", pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(again, 5);
  pc::close(again);
  EXPECT_EQ(fs::file_size(root_ / "FRAME.BIN"), 0u);
  EXPECT_FALSE(fs::exists(root_ / "Frame.Bin"));
}

TEST_F(FilesTest, BadHandlesFail) {
  char byte = 0;
  for (const int handle : {-1, 0, 4, 5, 19, 20, 1000}) {
    EXPECT_EQ(pc::read(handle, &byte, 1), -1) << handle;
    EXPECT_EQ(pc::write(handle, &byte, 1), -1) << handle;
    EXPECT_EQ(pc::lseek(handle, 0, pc::kSeekStart), -1) << handle;
    EXPECT_EQ(pc::close(handle), -1) << handle;
  }
}

TEST_F(FilesTest, HandleTableHoldsFifteenFiles) {
  MakeFile("A.BIN");
  std::vector<int> handles;
  for (int i = 0; i < 15; ++i) handles.push_back(pc::open("A.BIN", pc::kRead));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(pc::open("A.BIN", pc::kRead), -1);
  pc::close(handles[3]);
  EXPECT_EQ(pc::open("A.BIN", pc::kRead), handles[3]);
  for (const int handle : handles) pc::close(handle);
}

TEST_F(FilesTest, DirectoriesAndPipesAreNotFiles) {
  fs::create_directory(root_ / "SUB");
  ASSERT_EQ(mkfifo((root_ / "PIPE").c_str(), 0666), 0);
  EXPECT_EQ(pc::open("SUB", pc::kRead), -1);
  EXPECT_EQ(pc::open("PIPE", pc::kRead), -1);  // and does not hang
  EXPECT_EQ(pc::open("MISSING.PCX", pc::kRead), -1);
  EXPECT_EQ(pc::open("NODIR\\NEW.PCX", pc::kCreate | pc::kWrite, pc::kPermRead | pc::kPermWrite), -1);
}

TEST_F(FilesTest, ForbiddenNamesAreNeverCreatedOrOpened) {
  for (const char* name : {"*.PCX", "A?.PCX", "A\"B.PCX", "A<B.PCX", "A>B.PCX", "A|B.PCX", "A\x01.PCX",
                           "A:B.PCX", "AB:C.PCX", "AB\x7F.PCX", "", "SUB\\*.PCX"}) {
    EXPECT_EQ(pc::open(name, pc::kCreate | pc::kTruncate | pc::kWrite, pc::kPermRead | pc::kPermWrite), -1) << name;
    EXPECT_EQ(pc::open(name, pc::kRead), -1) << name;
  }
  EXPECT_TRUE(fs::is_empty(root_));
  // A host file with such a name is reached through its alias only.
  MakeFile("a*b.pcx", "star");
  EXPECT_EQ(ReadDos("a*b.pcx"), "<fail>");
  EXPECT_EQ(Names("*.*", 0), std::vector<std::string>{"A_B~1.PCX"});
  EXPECT_EQ(ReadDos("A_B~1.PCX"), "star");
}

TEST_F(FilesTest, ExclusiveCreateAndRenameReplace) {
  MakeFile("PIC.PCX", "old");
  const int temp = pc::open("GAWI0001.TMP", pc::kWrite | pc::kCreate | pc::kExclusive, pc::kPermRead | pc::kPermWrite);
  ASSERT_GE(temp, 5);
  EXPECT_EQ(pc::open("gawi0001.tmp", pc::kWrite | pc::kCreate | pc::kExclusive, pc::kPermRead | pc::kPermWrite), -1);
  EXPECT_EQ(pc::write(temp, "new", 3), 3);
  pc::close(temp);
  EXPECT_EQ(pc::rename("GAWI0001.TMP", "pic.pcx"), 0);  // the existing file keeps its name
  EXPECT_EQ(ReadHost("PIC.PCX"), "new");
  EXPECT_FALSE(fs::exists(root_ / "GAWI0001.TMP"));
  EXPECT_FALSE(fs::exists(root_ / "pic.pcx"));
  EXPECT_NE(pc::rename("GAWI0001.TMP", "X.PCX"), 0);
  EXPECT_NE(pc::rename("PIC.PCX", "A*.PCX"), 0);
}

TEST_F(FilesTest, CreateWithReadOnlyPermission) {
  const int handle = pc::open("RO.PCX", pc::kCreate | pc::kWrite, pc::kPermRead);
  ASSERT_GE(handle, 5);
  EXPECT_EQ(pc::write(handle, "ab", 2), 2);
  pc::close(handle);
  EXPECT_EQ(fs::status(root_ / "RO.PCX").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FilesTest, RemoveDeletesFilesOnly) {
  MakeFile("GONE.PCX");
  MakeFile("KEPT.PCX");
  fs::create_directory(root_ / "SUB");
  fs::permissions(root_ / "KEPT.PCX", fs::perms::owner_read);
  EXPECT_EQ(pc::remove("gone.pcx"), 0);
  EXPECT_FALSE(fs::exists(root_ / "GONE.PCX"));
  EXPECT_NE(pc::remove("GONE.PCX"), 0);
  EXPECT_NE(pc::remove("KEPT.PCX"), 0);  // read-only
  EXPECT_NE(pc::remove("SUB"), 0);
  EXPECT_TRUE(fs::exists(root_ / "KEPT.PCX"));
  EXPECT_TRUE(fs::exists(root_ / "SUB"));
}

TEST_F(FilesTest, ShortWriteIsReported) {
  // In a child, so that the file size limit stays there.
  ASSERT_EQ(test_support::InChild([] {
              const rlimit limit{1000, 1000};
              setrlimit(RLIMIT_FSIZE, &limit);
              static unsigned char bytes[4000];
              const int handle = pc::open("BIG.PCX", pc::kCreate | pc::kTruncate | pc::kWrite,
                                          pc::kPermRead | pc::kPermWrite);
              const bool shortWrite = pc::write(handle, bytes, 4000) == 1000;
              const bool failedWrite = pc::write(handle, bytes, 10) == -1;
              return handle >= 5 && shortWrite && failedWrite ? 0 : 1;
            }),
            0)
      << "1: a write was not cut short as it should; above 128: the signal that ended the child";
  EXPECT_EQ(fs::file_size(root_ / "BIG.PCX"), 1000u);
}

TEST_F(FilesTest, StreamsReadWholeItems) {
  MakeFile("FONT.FNT", std::string("\x00\x01\r\n\x1a\xff\x7f", 7));
  pc::FILE* stream = pc::fopen("font.fnt", "rb");
  ASSERT_NE(stream, nullptr);
  char bytes[8] = {};
  EXPECT_EQ(pc::fread(bytes, 2, 3, stream), 3u);
  EXPECT_EQ(std::string(bytes, 6), std::string("\x00\x01\r\n\x1a\xff", 6));
  EXPECT_EQ(pc::fread(bytes, 2, 1, stream), 0u);  // one byte left: no whole item
  EXPECT_EQ(pc::fread(bytes, 1, 5, stream), 0u);
  EXPECT_EQ(pc::fclose(stream), 0);

  EXPECT_EQ(pc::fopen("MISSING.FNT", "rb"), nullptr);
  EXPECT_EQ(pc::fopen("FONT.FNT", "wb"), nullptr);
  EXPECT_EQ(pc::fread(bytes, 1, 1, nullptr), 0u);
  pc::fclose(nullptr);
  // Streams give their handles back.
  for (int i = 0; i < 40; ++i) pc::fclose(pc::fopen("FONT.FNT", "r"));
  const int handle = pc::open("FONT.FNT", pc::kRead);
  EXPECT_EQ(handle, 5);
  pc::close(handle);
}

}  // namespace
}  // namespace dos_test
