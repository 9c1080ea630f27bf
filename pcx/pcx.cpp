// PCX: reading and writing 256-colour PCX pictures.
//
// File layout: a 128-byte header (PCXHEADER), the run-length encoded picture
// as a stream of scan lines of `bpl` bytes each, and a 769-byte trailer
// (PCXFOOTER: 0x0C and 256 RGB entries of 8 bits) that always forms the last
// 769 bytes of the file. In the data a byte C0h..FFh is a count (its low six
// bits) followed by the value to repeat; any other byte is one pixel.
#include "pcx/pcx.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kHeaderBytes = static_cast<int>(sizeof(PCXHEADER));
constexpr int kTrailerBytes = static_cast<int>(sizeof(PCXFOOTER));
// Most of a file that Load holds at once: the largest block the far heap
// gives. Every 320 x 200 cut of a picture with lines of up to 2600 pixels
// fits; of a larger file only the trailer is read beyond it.
constexpr long kMostRead = 1L << 20;
// The encoded data of the largest region: two bytes a pixel.
constexpr unsigned kMostData = 2u * kFrameWidth * kFrameHeight;

// Sets n bytes at d to v with a few overlapping stores: most runs are short,
// and a call of the library's fill costs more than they do. Up to three
// bytes take the same three stores, so short runs of any length cost alike.
inline void Fill(unsigned char* d, unsigned char v, int n) {
  if (n <= 3) {
    if (n > 0) {
      d[0] = v;
      d[n / 2] = v;
      d[n - 1] = v;
    }
    return;
  }
  const std::uint64_t eight = 0x0101010101010101u * v;
  if (n >= 16) {
    const std::uint64_t sixteen[2] = {eight, eight};
    for (int k = 0; k < n - 16; k += 16) std::memcpy(d + k, sixteen, 16);
    std::memcpy(d + n - 16, sixteen, 16);
  } else if (n >= 8) {
    std::memcpy(d, &eight, 8);
    std::memcpy(d + n - 8, &eight, 8);
  } else {
    std::memcpy(d, &eight, 4);
    std::memcpy(d + n - 4, &eight, 4);
  }
}

// Decodes ySize scan lines of lineBytes pixels each from the data [p, end)
// into the top-left corner of the frame. Of each line the first xSize pixels
// are the picture; the rest is padding and is dropped, and so is everything
// beyond the frame. A run may go on into the next line. Stops early when the
// data runs out.
void Decode(const unsigned char* p, const unsigned char* end, bool runLength, int xSize, int ySize, int lineBytes,
            unsigned char* screen) {
  if (xSize <= 0 || ySize <= 0) return;
  const int rows = std::min(ySize, kFrameHeight);
  const int columns = std::min(xSize, kFrameWidth);
  int repeatCount = 0;  // pixels of v still to come
  unsigned char v = 0;
  for (int i = 0; i < rows; ++i) {
    unsigned char* const line = screen + i * kFrameWidth;
    int j = std::min(repeatCount, lineBytes);
    Fill(line, v, std::min(j, columns));
    repeatCount -= j;
    while (j < lineBytes) {
      // One item: a pixel, or a count and its value. Both take the same
      // steps, so that no guess on the kind of byte can go wrong.
      if (p == end) return;
      const bool counted = runLength && *p >= 0xC0;
      if (counted && p + 1 == end) return;
      const int count = counted ? *p & 0x3F : 1;  // a count of 0 writes nothing
      v = p[counted];
      p += 1 + counted;
      const int n = std::min(count, lineBytes - j);
      if (j < columns) Fill(line + j, v, std::min(n, columns - j));
      j += n;
      repeatCount = count - n;
    }
  }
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

// Checks a header that `n` bytes of `filename` were read into.
int AcceptHeader(const char* filename, const PCXHEADER& header, int n) {
  // Only one plane of 8-bit indices is a 256-colour picture; a file too short
  // for its header is none at all.
  if (n != static_cast<int>(sizeof header) || header.maker != 0x0A || header.bpp != 8 || header.nplanes != 1) {
    std::printf("Not PCX file ( header error )\n");
    pc::FileMessage(filename, HeaderProblem(n, header).c_str());
    return -1;
  }
  return 0;
}

// Checks the trailer that `n` bytes were read into and puts its palette
// into the DAC, all 256 entries in one transfer.
int AcceptFooter(const char* filename, Pcx256& pcx, int n, int set) {
  if (n != kTrailerBytes || pcx.footer.id != 0x0C) {
    std::printf("Not PCX file ( footer error ) \n");
    pc::FileMessage(filename, "not a 256-colour PCX picture (no palette at its end)");
    return -1;
  }
  std::int8_t colours[768];
  for (int k = 0; k < 768; ++k) {
    colours[k] = static_cast<std::int8_t>(static_cast<std::uint8_t>(pcx.footer.pal[k]) >> 2);
  }
  pcx.SetPalette(colours, 0, 256);
  if (set == 1) pcx.GetPalette(palette, 0, 256);
  return 0;
}

// The end of the run of *p's value that starts at p, at most at `limit`.
// Eight pixels are compared at a time.
const unsigned char* RunEnd(const unsigned char* p, const unsigned char* limit) {
  static_assert(std::endian::native == std::endian::little, "runs are measured from the low byte up");
  const std::uint64_t pattern = 0x0101010101010101u * *p;
  const unsigned char* q = p + 1;
  for (; q + 8 <= limit; q += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, q, 8);
    if (const std::uint64_t differ = eight ^ pattern; differ != 0) return q + std::countr_zero(differ) / 8;
  }
  while (q < limit && *q == *p) ++q;
  return q;
}

// Encodes the rows y1..y2, columns x1..x2, of the frame into out, which has
// room for kMostData bytes; returns the end of the encoded bytes.
unsigned char* Encode(const unsigned char* screen, int x1, int y1, int x2, int y2, unsigned char* out) {
  for (int y = y1; y <= y2; ++y) {
    const unsigned char* p = screen + y * kFrameWidth + x1;
    const unsigned char* const rowEnd = screen + y * kFrameWidth + x2 + 1;
    while (p < rowEnd) {
      const unsigned char v = *p;
      // A pixel unlike the next one, the common case, is taken without
      // measuring a run: the next step then need not wait for the data.
      const unsigned char* const next =
          p + 1 < rowEnd && p[1] != v ? p + 1 : RunEnd(p, p + std::min<std::ptrdiff_t>(63, rowEnd - p));
      const auto repeatCount = static_cast<unsigned char>(next - p);
      // The count byte is stored always and kept only when it is needed.
      *out = static_cast<unsigned char>(0xC0 | repeatCount);
      out += repeatCount > 1 || v >= 0xC0;
      *out++ = v;
      p = next;
    }
  }
  return out;
}

}  // namespace

int Pcx256::ReadHeader(const char* filename) {
  const int handle = pc::open(filename, pc::kRead | pc::kBinary);
  if (handle == -1) {
    pc::FileMessage(filename, nullptr);
    return -1;
  }
  const int n = pc::read(handle, &header, sizeof header);
  pc::close(handle);
  return AcceptHeader(filename, header, n);
}

int Pcx256::ReadFooter(const char* filename, int set) {
  const int handle = pc::open(filename, pc::kRead | pc::kBinary);
  if (handle == -1) return -1;
  const bool placed = pc::lseek(handle, -kTrailerBytes, pc::kSeekEnd) != -1;
  const int n = placed ? pc::read(handle, &footer, sizeof footer) : -1;
  pc::close(handle);
  return AcceptFooter(filename, *this, n, set);
}

int Pcx256::Load(const char* filename, unsigned char* screen, int set) {
  // One open and one read of the whole file: the header, the data and the
  // trailer, which is the file's last 769 bytes, come from the one buffer.
  const int handle = pc::open(filename, pc::kRead | pc::kBinary);
  if (handle == -1) {
    pc::FileMessage(filename, nullptr);
    return -1;
  }
  const long size = pc::filelength(handle);
  const long held = std::clamp(size, 0L, kMostRead);
  auto* buffer = static_cast<unsigned char*>(pc::farmalloc(static_cast<unsigned long>(held)));
  const auto done = [&](int result) {
    pc::close(handle);
    pc::farfree(buffer);
    return result;
  };
  if (size < 0 || buffer == nullptr) return done(-1);
  if (pc::read(handle, buffer, static_cast<unsigned>(held)) != held) return done(-1);
  const int headerBytes = static_cast<int>(std::min<long>(held, kHeaderBytes));
  std::memcpy(&header, buffer, static_cast<std::size_t>(headerBytes));
  if (AcceptHeader(filename, header, headerBytes) == -1) return done(-1);
  const int xSize = static_cast<std::int16_t>(header.x2 - header.x1 + 1);
  const int ySize = static_cast<std::int16_t>(header.y2 - header.y1 + 1);
  int trailerBytes = -1;
  if (held == size && size >= kTrailerBytes) {
    std::memcpy(&footer, buffer + size - kTrailerBytes, sizeof footer);
    trailerBytes = kTrailerBytes;
  } else if (size >= kTrailerBytes && pc::lseek(handle, -kTrailerBytes, pc::kSeekEnd) != -1) {
    trailerBytes = pc::read(handle, &footer, sizeof footer);
  }
  if (AcceptFooter(filename, *this, trailerBytes, set) == -1) return done(-1);
  // The data is what lies between the header and the trailer.
  const long dataEnd = std::min(held, size - kTrailerBytes);
  // Lines are `bpl` bytes long in the file, but never shorter than the picture.
  const int lineBytes = std::max<int>(header.bpl, xSize);
  Decode(buffer + kHeaderBytes, buffer + std::max<long>(dataEnd, kHeaderBytes), header.code != 0, xSize, ySize,
         lineBytes, screen);
  return done(0);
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
  // The whole file is put together in one buffer, large enough for the
  // worst case, and written at once.
  auto* buffer = static_cast<unsigned char*>(pc::farmalloc(kHeaderBytes + kMostData + kTrailerBytes));
  if (buffer == nullptr) return -1;
  // The new bytes replace the file only once every one of them is stored:
  // a failed save keeps the old file.
  const int handle = pc::open(filename, pc::kWrite | pc::kCreate | pc::kTruncate | pc::kReplace | pc::kBinary,
                              pc::kPermRead | pc::kPermWrite);
  if (handle == -1) {
    pc::farfree(buffer);
    return -1;
  }
  MakeHeader(x1, y1, x2, y2);
  MakeFooter();
  std::memcpy(buffer, &header, sizeof header);
  unsigned char* const dataEnd = Encode(screen, x1, y1, x2, y2, buffer + kHeaderBytes);
  std::memcpy(dataEnd, &footer, sizeof footer);
  const auto length = static_cast<unsigned>(dataEnd + kTrailerBytes - buffer);
  const bool written = pc::write(handle, buffer, length) == static_cast<int>(length);
  pc::farfree(buffer);
  // A failed write has spoiled the handle: closing it keeps the old file.
  return pc::close(handle) == 0 && written ? 0 : -1;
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
