// Loading and saving 320 x 200 PCX pictures of three kinds: photo-like
// (gradients with noise: short runs), flat (large areas: long runs) and noise
// (no runs at all), on tmpfs where there is one. Beside them in the same run:
// a tight reference decoder after one read of the whole file, a tight
// reference encoder followed by one atomic write (temporary file, fsync,
// rename), SDL2_image and ImageMagick. The run ends with the ratios of
// gawi's Load and Save to the reference lines; the reference bytes and
// pixels are checked against gawi's before anything is measured.
#include "pcx/pcx.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef GAWI_HAVE_SDL_IMAGE
#include <SDL_image.h>
#endif
#ifdef GAWI_HAVE_MAGICKXX
#include <Magick++.h>
#endif

namespace {

// The three kinds run 0 to 2 and serve at once as picture generators, as indices into the name and
// fixture arrays, and as benchmark arguments. On first use one shared fixture saves every kind
// through gawi, reads the files back and aborts unless the reference encoder and decoder agree
// with them. Each benchmark then fetches what it needs before its timed loop. The reporter
// collects times by benchmark name and prints the ratios once all runs are over.
enum Kind { kPhoto, kFlat, kNoise };
const char* const kKindNames[] = {"photo", "flat", "noise"};

std::vector<unsigned char> MakePicture(Kind kind) {
  std::vector<unsigned char> frame(pc::kFrameBytes);
  std::uint32_t seed = 12345;
  // The fixed seed gives the same picture on every run, so results stay comparable. The top byte
  // is used because the low bits of such a generator repeat after short periods.
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      unsigned v = 0;
      switch (kind) {
        case kPhoto:
          // The wave never pulls the sum below zero, which the conversion to unsigned depends on.
          // At x = 100, y = 0 the sum is 50 - 9.4, cut to 40, and the noise makes it 40 to 42.
          v = static_cast<unsigned>(x * 0.5 + y * 0.4 + 24 * std::sin(x / 17.0) * std::cos(y / 23.0)) +
              random() % 3;
          break;
        case kFlat:
          // Tiles of 80 x 50 pixels, with a disc around (160, 100) one value higher: the centre
          // gets 80 + 18 + 1 = 99. The largest value is 147, below 0xC0, so a single pixel here
          // never needs a count byte.
          v = static_cast<unsigned>((x / 80) * 40 + (y / 50) * 9 + ((x - 160) * (x - 160) + (y - 100) * (y - 100) < 2500));
          break;
        case kNoise:
          v = random();
          break;
      }
      frame[static_cast<std::size_t>(y * 320 + x)] = static_cast<unsigned char>(v);
    }
  }
  return frame;
}

// The plainest decoder of a well-formed picture held in memory: no checks
// but the end of the data.
void ReferenceDecode(const unsigned char* file, std::size_t size, unsigned char* frame) {
  // The pixel data lies between the 128-byte header and the last 769 bytes, a marker and 256
  // palette entries of three bytes. The caller must pass a file at least as long as both together.
  const unsigned char* p = file + 128;
  const unsigned char* const end = file + size - 769;
  unsigned char* out = frame;
  unsigned char* const last = frame + pc::kFrameBytes;
  while (p < end && out < last) {
    const unsigned char c = *p++;
    if (c < 0xC0) {
      *out++ = c;
    } else {
      // The low six bits are the run length and the next byte is its value: 0xC5 0x07 gives five
      // pixels of 7.
      const int n = c & 0x3F;
      std::memset(out, *p++, static_cast<std::size_t>(n));
      out += n;
    }
  }
}

// The plainest encoder of a whole frame into a buffer of the worst size.
std::size_t ReferenceEncode(const unsigned char* frame, const unsigned char* header, const unsigned char* trailer,
                            unsigned char* out) {
  unsigned char* o = out;
  std::memcpy(o, header, 128);
  o += 128;
  // Each row is encoded on its own, so a run never crosses into the next one. The output must
  // match gawi's file byte for byte, so this split cannot change alone.
  for (int y = 0; y < 200; ++y) {
    const unsigned char* p = frame + y * 320;
    const unsigned char* const end = p + 320;
    while (p < end) {
      const unsigned char v = *p;
      // A run ends at a different value, at the row's end or at 63 pixels, the most that six bits
      // can count. A row of one value becomes five runs of 63 and one of 5, 12 bytes in all.
      const unsigned char* q = p + 1;
      while (q < end && q - p < 63 && *q == v) ++q;
      const auto n = static_cast<unsigned char>(q - p);
      // A lone value of 0xC0 or more would be read as a count, so it goes out as a run of one:
      // 0xC8 becomes 0xC1 0xC8.
      if (n > 1 || v >= 0xC0) *o++ = static_cast<unsigned char>(0xC0 | n);
      *o++ = v;
      p = q;
    }
  }
  std::memcpy(o, trailer, 769);
  return static_cast<std::size_t>(o + 769 - out);
}

// One read of a whole file into buffer; its size.
std::size_t ReadWhole(const std::string& path, std::vector<unsigned char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  // The caller keeps the buffer between calls, so once it has grown to the file's size, later
  // reads allocate nothing.
  buffer.resize(static_cast<std::size_t>(st.st_size));
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

// One atomic write: a temporary file beside the target, flushed, renamed.
void WriteAtomically(const std::string& path, const unsigned char* bytes, std::size_t size) {
  // The temporary file stands in the target's directory because a rename is atomic only within one
  // file system.
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A short write counts as a failure too. The flush comes before the rename, so the final name
  // never leads to contents not yet written out.
  if (::write(fd, bytes, size) != static_cast<ssize_t>(size) || ::fsync(fd) != 0) std::abort();
  ::close(fd);
  ::rename(temp.c_str(), path.c_str());
}

std::filesystem::path ScratchRoot() {
  const std::filesystem::path shm = "/dev/shm";
  return std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
}

struct Fixture {
  Fixture() {
    // The process number keeps two runs at the same time out of each other's files.
    dir = ScratchRoot() / ("gawi-bench-pcx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::int8_t pal[768];
    // Components stay within 0 to 63: k = 100 gives (700 + 33) % 64 = 29.
    for (int k = 0; k < 768; ++k) pal[k] = static_cast<std::int8_t>((k * 7 + k / 3) % 64);
    pcx.SetPalette(pal, 0, 256);
    for (int kind = 0; kind < 3; ++kind) {
      frames[kind] = MakePicture(static_cast<Kind>(kind));
      hostPath[kind] = (dir / (std::string(kKindNames[kind]) + ".pcx")).string();
      // Both paths lead to the same file: gawi takes the one with the drive letter, the host's own
      // calls take the plain one.
      dosPath[kind] = "C:" + hostPath[kind];
      pcx.Save(dosPath[kind].c_str(), 0, 0, 319, 199, frames[kind].data());
      std::ifstream in(hostPath[kind], std::ios::binary);
      files[kind].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      Check(kind);
    }
  }

  // The reference lines do the same work: the same bytes, the same pixels.
  void Check(int kind) {
    const auto* file = reinterpret_cast<const unsigned char*>(files[kind].data());
    // The worst case is two bytes for each of the 64000 pixels, plus header and trailer.
    std::vector<unsigned char> encoded(128 + 128000 + 769);
    // Header and trailer are taken from gawi's own file, so a mismatch can only come from the
    // encoded pixels or their length.
    encoded.resize(ReferenceEncode(frames[kind].data(), file, file + files[kind].size() - 769, encoded.data()));
    std::vector<unsigned char> decoded(pc::kFrameBytes);
    ReferenceDecode(file, files[kind].size(), decoded.data());
    std::vector<unsigned char> loaded(pc::kFrameBytes);
    pcx.Load(dosPath[kind].c_str(), loaded.data(), 1);
    // Given both end iterators, std::equal also compares the lengths, so a file that is merely a
    // prefix of the other fails.
    if (!std::equal(encoded.begin(), encoded.end(), file, file + files[kind].size()) || decoded != frames[kind] ||
        loaded != frames[kind]) {
      std::fprintf(stderr, "%s: the reference and gawi disagree\n", kKindNames[kind]);
      std::abort();
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }

  Pcx256 pcx{0x13};
  std::filesystem::path dir;
  std::vector<unsigned char> frames[3];
  std::string hostPath[3];
  std::string dosPath[3];
  std::string files[3];
};

// Built at the first call, which comes after main has reset the platform; a global object would be
// built before that. It is destroyed, and its directory removed, when the program exits normally.
Fixture& Pictures() {
  static Fixture fixture;
  return fixture;
}

// Throughput counts the 64000 pixels of the frame, not the file's size, so the three kinds compare
// directly. Call it after the loop, when the iteration count is final.
void Label(benchmark::State& state) {
  state.SetLabel(kKindNames[state.range(0)]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pc::kFrameBytes);
}

void BM_GawiLoad(benchmark::State& state) {
  Fixture& f = Pictures();
  std::vector<unsigned char> frame(pc::kFrameBytes);
  for (auto _ : state) {
    f.pcx.Load(f.dosPath[state.range(0)].c_str(), frame.data(), 1);
    benchmark::DoNotOptimize(frame.data());
  }
  Label(state);
}
// Registers the runs BM_GawiLoad/0 to BM_GawiLoad/2. RatioReporter builds these names itself, so a
// renamed benchmark drops out of the ratios without an error.
BENCHMARK(BM_GawiLoad)->DenseRange(0, 2);

void BM_GawiSave(benchmark::State& state) {
  Fixture& f = Pictures();
  // Saving goes to a file of its own, so the pictures the load benchmarks read stay as they were
  // checked.
  const std::string out = "C:" + (f.dir / "out.pcx").string();
  for (auto _ : state) f.pcx.Save(out.c_str(), 0, 0, 319, 199, f.frames[state.range(0)].data());
  Label(state);
}
BENCHMARK(BM_GawiSave)->DenseRange(0, 2);

void BM_ReferenceLoad(benchmark::State& state) {
  Fixture& f = Pictures();
  std::vector<unsigned char> buffer;
  std::vector<unsigned char> frame(pc::kFrameBytes);
  for (auto _ : state) {
    // The file is opened and read anew in each iteration, so the reference pays for file access as
    // well as for decoding.
    const std::size_t size = ReadWhole(f.hostPath[state.range(0)], buffer);
    ReferenceDecode(buffer.data(), size, frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
  Label(state);
}
BENCHMARK(BM_ReferenceLoad)->DenseRange(0, 2);

void BM_ReferenceSave(benchmark::State& state) {
  Fixture& f = Pictures();
  const std::string& file = f.files[state.range(0)];
  const auto* header = reinterpret_cast<const unsigned char*>(file.data());
  const std::string out = (f.dir / "reference.pcx").string();
  std::vector<unsigned char> buffer(128 + 128000 + 769);
  for (auto _ : state) {
    const std::size_t size = ReferenceEncode(f.frames[state.range(0)].data(), header, header + file.size() - 769,
                                             buffer.data());
    WriteAtomically(out, buffer.data(), size);
  }
  Label(state);
}
BENCHMARK(BM_ReferenceSave)->DenseRange(0, 2);

#ifdef GAWI_HAVE_SDL_IMAGE
void BM_Sdl2ImageLoadFromMemory(benchmark::State& state) {
  const std::string& file = Pictures().files[state.range(0)];
  for (auto _ : state) {
    // The final 1 makes SDL_image close the memory stream, so only the surface is left to free.
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    benchmark::DoNotOptimize(surface);
    SDL_FreeSurface(surface);
  }
  Label(state);
}
BENCHMARK(BM_Sdl2ImageLoadFromMemory)->DenseRange(0, 2);

void BM_Sdl2ImageLoadFromFile(benchmark::State& state) {
  const std::string& path = Pictures().hostPath[state.range(0)];
  for (auto _ : state) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    benchmark::DoNotOptimize(surface);
    SDL_FreeSurface(surface);
  }
  Label(state);
}
BENCHMARK(BM_Sdl2ImageLoadFromFile)->DenseRange(0, 2);
#endif

#ifdef GAWI_HAVE_MAGICKXX
void BM_MagickLoadFromMemory(benchmark::State& state) {
  const std::string& file = Pictures().files[state.range(0)];
  const Magick::Blob blob(file.data(), file.size());
  for (auto _ : state) {
    Magick::Image image;
    // A blob has no file name to tell its format, so the format is named before reading.
    image.magick("PCX");
    image.read(blob);
    benchmark::DoNotOptimize(image);
  }
  Label(state);
}
BENCHMARK(BM_MagickLoadFromMemory)->DenseRange(0, 2);

void BM_MagickSaveToMemory(benchmark::State& state) {
  const std::string& file = Pictures().files[state.range(0)];
  Magick::Image image;
  image.magick("PCX");
  image.read(Magick::Blob(file.data(), file.size()));
  for (auto _ : state) {
    Magick::Blob out;
    image.write(&out, "PCX");
    benchmark::DoNotOptimize(out.data());
  }
  Label(state);
}
BENCHMARK(BM_MagickSaveToMemory)->DenseRange(0, 2);

void BM_MagickSaveToFile(benchmark::State& state) {
  Fixture& f = Pictures();
  const std::string& file = f.files[state.range(0)];
  Magick::Image image;
  image.magick("PCX");
  image.read(Magick::Blob(file.data(), file.size()));
  // The "pcx:" prefix sets the output format whatever the file's extension.
  const std::string out = "pcx:" + (f.dir / "magick.pcx").string();
  for (auto _ : state) image.write(out);
  Label(state);
}
BENCHMARK(BM_MagickSaveToFile)->DenseRange(0, 2);
#endif

// The console report, then gawi's times as multiples of the reference lines
// (medians with --benchmark_repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One run of each, or the median of repeated runs.
    for (const Run& run : runs) {
      // With repetitions the single runs are passed over and only their median is kept; without
      // them no median exists and the one run counts.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // The run name leaves out the "_median" suffix, so both cases store under the same key. Real
      // time is used because waiting for fsync hardly shows in processor time.
      if ((single || median) && !run.error_occurred) times_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* operation : {"Load", "Save"}) {
      for (int kind = 0; kind < 3; ++kind) {
        char gawiName[32];
        char referenceName[32];
        std::snprintf(gawiName, sizeof gawiName, "BM_Gawi%s/%d", operation, kind);
        std::snprintf(referenceName, sizeof referenceName, "BM_Reference%s/%d", operation, kind);
        const auto gawi = times_.find(gawiName);
        const auto reference = times_.find(referenceName);
        // A filter on the command line may leave out either half of a pair; then no ratio is
        // printed.
        if (gawi == times_.end() || reference == times_.end()) continue;
        // Both times are per iteration in the same unit, so 30 against 20 prints as 1.50.
        std::printf("%s %-6s %.2f x the reference\n", operation, kKindNames[kind], gawi->second / reference->second);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);  // a benchmark runs as long as it needs
#ifdef GAWI_HAVE_MAGICKXX
  Magick::InitializeMagick(argv[0]);
#endif
  // Initialize takes the library's own flags out of argv, so whatever remains is reported as
  // unknown and ends the run.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
