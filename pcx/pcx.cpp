// PCX: reading and writing 256-colour PCX pictures.
//
// File layout: a 128-byte header (PCXHEADER), the run-length encoded picture
// as a stream of scan lines of `bpl` bytes each, and a 769-byte trailer
// (PCXFOOTER: 0x0C and 256 RGB entries of 8 bits) that always forms the last
// 769 bytes of the file. In the data a byte C0h..FFh is a count (its low six
// bits) followed by the value to repeat; any other byte is one pixel.
#include "pcx/pcx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr unsigned kBlock = 64000;  // bytes per buffered read or write
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kTrailerBytes = static_cast<int>(sizeof(PCXFOOTER));

// The encoded data of a picture, read from the file block by block. The
// buffer remembers how many of its bytes the file really supplied, so a short
// file never hands out bytes that were not read.
class DataReader {
 public:
  DataReader(int handle, unsigned char* buffer) : handle_(handle), buffer_(buffer) {}

  // Reads the first block; false when the read reports an error.
  bool Start() {
    const int n = pc::read(handle_, buffer_, kBlock);
    held_ = n > 0 ? static_cast<unsigned>(n) : 0;
    return n != -1;
  }

  // Takes the next byte; false once the file has no more.
  bool Take(unsigned char& c) {
    if (count_ == held_) return false;
    c = buffer_[count_++];
    if (count_ == kBlock) {
      count_ = 0;
      const int n = pc::read(handle_, buffer_, kBlock);
      held_ = n > 0 ? static_cast<unsigned>(n) : 0;
    }
    return true;
  }

 private:
  int handle_;
  unsigned char* buffer_;
  std::uint32_t count_ = 0;  // position of the next byte in the buffer
  std::uint32_t held_ = 0;   // bytes of the buffer filled from the file
};

// Decodes ySize scan lines of lineBytes pixels each into the top-left corner
// of the frame. Of each line the first xSize pixels are the picture; the rest
// is padding and is dropped, and so is everything beyond the frame. A run may
// go on into the next line. Stops early when the data runs out.
void Decode(DataReader& data, bool runLength, int xSize, int ySize, int lineBytes,
            unsigned char* screen) {
  if (xSize <= 0 || ySize <= 0) return;
  const int rows = std::min(ySize, kFrameHeight);
  const int columns = std::min(xSize, kFrameWidth);
  int repeatCount = 0;
  unsigned char v = 0;
  for (int i = 0; i < rows; ++i) {
    unsigned char* line = screen + i * kFrameWidth;
    for (int j = 0; j < lineBytes;) {
      if (repeatCount == 0) {
        unsigned char c;
        if (!data.Take(c)) return;
        if (runLength && (c & 0xC0) == 0xC0) {
          repeatCount = c & 0x3F;
          if (!data.Take(v)) return;
          continue;  // a count of 0 consumes its value and writes nothing
        }
        if (j < columns) line[j] = c;  // one pixel
        ++j;
        continue;
      }
      const int n = std::min(repeatCount, lineBytes - j);
      if (j < columns) std::memset(line + j, v, static_cast<std::size_t>(std::min(n, columns - j)));
      j += n;
      repeatCount -= n;
    }
  }
}

// Collects encoded bytes and writes them to the file in 64000-byte blocks.
// Any write that does not store every byte it was given counts as failure.
class BlockWriter {
 public:
  BlockWriter(int handle, unsigned char* buffer) : handle_(handle), buffer_(buffer) {}

  bool Emit(unsigned char c) {
    buffer_[count_++] = c;
    if (count_ < kBlock) return true;
    count_ = 0;
    return pc::write(handle_, buffer_, kBlock) == static_cast<int>(kBlock);
  }

  // Writes the bytes collected since the last full block (possibly none).
  bool Flush() { return pc::write(handle_, buffer_, count_) == static_cast<int>(count_); }

 private:
  int handle_;
  unsigned char* buffer_;
  std::uint32_t count_ = 0;
};

// Opens the file that is to replace `filename` once it is complete: a new
// temporary file GAWInnnn.TMP in the same directory, for writing. Returns
// the handle and leaves the name in `tempName`, or -1 when `filename` is a
// read-only file (DOS never writes one) or no such file can be created.
int OpenReplacement(const char* filename, std::string& tempName) {
  pc::ffblk found;
  if (pc::findfirst(filename, &found, 0) == 0) {
    const bool readOnly = (found.ff_attrib & pc::FA_RDONLY) != 0;
    while (pc::findnext(&found) == 0) continue;  // a search ends when it runs out
    if (readOnly) return -1;
  }
  const std::string path = filename;
  const std::size_t cut = path.find_last_of("\\/:");
  const std::string directory = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  // A name may be taken by anything (a file, a directory, a dangling link):
  // try the next one, a bounded number of times, since a directory that takes
  // no new file at all fails them all.
  for (int n = 1; n <= 99; ++n) {
    char name[13];
    std::snprintf(name, sizeof name, "GAWI%04d.TMP", n);
    tempName = directory + name;
    const int handle = pc::open(tempName.c_str(), pc::kWrite | pc::kCreate | pc::kExclusive | pc::kBinary,
                                pc::kPermRead | pc::kPermWrite);
    if (handle != -1) return handle;
  }
  return -1;
}

// Why the `n` bytes read as `header` are not a 256-colour picture's header,
// for the message on the standard error device.
std::string HeaderProblem(int n, const PCXHEADER& header) {
  if (n < 0) return "cannot be read";
  if (n != static_cast<int>(sizeof header)) return "not a PCX picture (shorter than its header)";
  if (header.maker != 0x0A) return "not a PCX picture";
  const auto bits = [](int b) { return std::to_string(b) + (b == 1 ? " bit" : " bits"); };
  if (header.nplanes != 1) {
    return "not a 256-colour PCX picture (" + std::to_string(header.nplanes) + " planes of " +
           bits(header.bpp) + ")";
  }
  return "not a 256-colour PCX picture (" + bits(header.bpp) + " a pixel)";
}

}  // namespace

int Pcx256::ReadHeader(const char* filename) {
  const int handle = pc::open(filename, pc::kRead | pc::kBinary);
  if (handle == -1) {
    pc::FileMessage(filename, nullptr);
    return -1;
  }
  const int n = pc::read(handle, &header, sizeof header);
  // Only one plane of 8-bit indices is a 256-colour picture; a file too short
  // for its header is none at all.
  if (n != static_cast<int>(sizeof header) || header.maker != 0x0A || header.bpp != 8 ||
      header.nplanes != 1) {
    std::printf("Not PCX file ( header error )\n");
    pc::FileMessage(filename, HeaderProblem(n, header).c_str());
    pc::close(handle);
    return -1;
  }
  pc::close(handle);
  return 0;
}

int Pcx256::ReadFooter(const char* filename, int set) {
  const int handle = pc::open(filename, pc::kRead | pc::kBinary);
  if (handle == -1) return -1;
  const bool placed = pc::lseek(handle, -kTrailerBytes, pc::kSeekEnd) != -1;
  const int n = placed ? pc::read(handle, &footer, sizeof footer) : -1;
  if (n != kTrailerBytes || footer.id != 0x0C) {
    std::printf("Not PCX file ( footer error ) \n");
    pc::FileMessage(filename, "not a 256-colour PCX picture (no palette at its end)");
    pc::close(handle);
    return -1;
  }
  for (int i = 0; i < 256; ++i) {
    const auto component = [&](int k) {
      return static_cast<std::int8_t>(static_cast<std::uint8_t>(footer.pal[3 * i + k]) >> 2);
    };
    SetRGB(static_cast<std::uint8_t>(i), component(0), component(1), component(2), 0);
  }
  if (set == 1) GetPalette(palette, 0, 256);
  pc::close(handle);
  return 0;
}

int Pcx256::Load(const char* filename, unsigned char* screen, int set) {
  auto* buffer = static_cast<unsigned char*>(pc::farmalloc(kBlock));
  if (buffer == nullptr) return -1;
  if (ReadHeader(filename) == -1) {
    pc::farfree(buffer);
    return -1;
  }
  const int xSize = static_cast<std::int16_t>(header.x2 - header.x1 + 1);
  const int ySize = static_cast<std::int16_t>(header.y2 - header.y1 + 1);
  if (ReadFooter(filename, set) == -1) {
    pc::farfree(buffer);
    return -1;
  }
  const int handle = pc::open(filename, pc::kRead | pc::kBinary);
  if (handle == -1) {
    pc::farfree(buffer);
    return -1;
  }
  DataReader data(handle, buffer);
  if (pc::lseek(handle, sizeof(PCXHEADER), pc::kSeekStart) == -1 || !data.Start()) {
    pc::close(handle);
    pc::farfree(buffer);
    return -1;
  }
  // Lines are `bpl` bytes long in the file, but never shorter than the picture.
  const int lineBytes = std::max<int>(header.bpl, xSize);
  Decode(data, header.code != 0, xSize, ySize, lineBytes, screen);
  pc::close(handle);
  pc::farfree(buffer);
  return 0;
}

int Pcx256::Save(const char* filename, int x1, int y1, int x2, int y2, const unsigned char* screen) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A region reaching beyond the frame is cut to it.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kFrameWidth - 1);
  y2 = std::min(y2, kFrameHeight - 1);
  if (x1 > x2 || y1 > y2) return -1;
  int repeatCount = 1;
  auto* buffer = static_cast<unsigned char*>(pc::farmalloc(kBlock));
  if (buffer == nullptr) return -1;
  // The picture goes into a temporary file beside the target, which replaces
  // the target only once every byte is written: a failed save keeps the old file.
  std::string tempName;
  const int handle = OpenReplacement(filename, tempName);
  if (handle == -1) {
    pc::farfree(buffer);
    return -1;
  }
  const auto fail = [&] {
    pc::close(handle);
    pc::remove(tempName.c_str());
    pc::farfree(buffer);
    return -1;
  };
  MakeHeader(x1, y1, x2, y2);
  MakeFooter();
  if (pc::write(handle, &header, sizeof header) != static_cast<int>(sizeof header)) return fail();
  BlockWriter out(handle, buffer);
  for (int y = y1; y <= y2; ++y) {
    const unsigned char* row = screen + y * kFrameWidth;
    for (int x = x1; x <= x2;) {
      const unsigned char v = row[x];
      ++x;
      while (x <= x2 && row[x] == v && repeatCount < 63) {
        ++repeatCount;
        ++x;
      }
      if (repeatCount == 1) {
        if (v >= 0xC0 && !out.Emit(0xC1)) return fail();
        if (!out.Emit(v)) return fail();
      } else {
        if (!out.Emit(static_cast<unsigned char>(0xC0 | repeatCount)) || !out.Emit(v)) return fail();
        repeatCount = 1;
      }
    }
  }
  if (!out.Flush()) return fail();
  if (pc::write(handle, &footer, sizeof footer) != static_cast<int>(sizeof footer)) return fail();
  pc::farfree(buffer);
  if (pc::close(handle) == -1 || pc::rename(tempName.c_str(), filename) == -1) {
    pc::remove(tempName.c_str());
    return -1;
  }
  return 0;
}

void Pcx256::MakeHeader(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  std::memset(&header, 0, sizeof header);
  header.maker = 0x0A;
  header.version = 5;
  header.code = 1;
  header.bpp = 8;
  header.x1 = static_cast<std::int16_t>(x1);
  header.y1 = static_cast<std::int16_t>(y1);
  header.x2 = static_cast<std::int16_t>(x2);
  header.y2 = static_cast<std::int16_t>(y2);
  header.hres = static_cast<std::int16_t>(x2 - x1 + 1);
  header.vres = static_cast<std::int16_t>(y2 - y1 + 1);
  header.vmode = 0x13;
  header.nplanes = 1;
  header.bpl = static_cast<std::int16_t>(x2 - x1 + 1);
  header.palinfo = 1;
}

void Pcx256::MakeFooter() {
  footer.id = 0x0C;
  GetPalette(palette, 0, 256);
  for (int k = 0; k < 768; ++k) {
    footer.pal[k] = static_cast<std::int8_t>(static_cast<std::uint8_t>(palette[k]) << 2);
  }
}
