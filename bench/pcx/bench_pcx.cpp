// Loading and saving 320 x 200 PCX pictures of three kinds: photo-like
// (gradients with noise: short runs), flat (large areas: long runs) and noise
// (no runs at all). The same files are decoded by SDL2_image and ImageMagick
// and encoded by ImageMagick in the same run, so the figures compare.
#include "pcx/pcx.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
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

enum Kind { kPhoto, kFlat, kNoise };
const char* const kKindNames[] = {"photo", "flat", "noise"};

std::vector<unsigned char> MakePicture(Kind kind) {
  std::vector<unsigned char> frame(pc::kFrameBytes);
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      unsigned v = 0;
      switch (kind) {
        case kPhoto:
          v = static_cast<unsigned>(x * 0.5 + y * 0.4 + 24 * std::sin(x / 17.0) * std::cos(y / 23.0)) +
              random() % 3;
          break;
        case kFlat:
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

struct Fixture {
  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("gawi-bench-pcx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::int8_t pal[768];
    for (int k = 0; k < 768; ++k) pal[k] = static_cast<std::int8_t>((k * 7 + k / 3) % 64);
    pcx.SetPalette(pal, 0, 256);
    for (int kind = 0; kind < 3; ++kind) {
      frames[kind] = MakePicture(static_cast<Kind>(kind));
      hostPath[kind] = (dir / (std::string(kKindNames[kind]) + ".pcx")).string();
      dosPath[kind] = "C:" + hostPath[kind];
      pcx.Save(dosPath[kind].c_str(), 0, 0, 319, 199, frames[kind].data());
      std::ifstream in(hostPath[kind], std::ios::binary);
      files[kind].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

Fixture& Pictures() {
  static Fixture fixture;
  return fixture;
}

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
BENCHMARK(BM_GawiLoad)->DenseRange(0, 2);

void BM_GawiSave(benchmark::State& state) {
  Fixture& f = Pictures();
  const std::string out = "C:" + (f.dir / "out.pcx").string();
  for (auto _ : state) f.pcx.Save(out.c_str(), 0, 0, 319, 199, f.frames[state.range(0)].data());
  Label(state);
}
BENCHMARK(BM_GawiSave)->DenseRange(0, 2);

#ifdef GAWI_HAVE_SDL_IMAGE
void BM_Sdl2ImageLoadFromMemory(benchmark::State& state) {
  const std::string& file = Pictures().files[state.range(0)];
  for (auto _ : state) {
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
  const std::string out = "pcx:" + (f.dir / "magick.pcx").string();
  for (auto _ : state) image.write(out);
  Label(state);
}
BENCHMARK(BM_MagickSaveToFile)->DenseRange(0, 2);
#endif

}  // namespace

int main(int argc, char** argv) {
  pc::testing::Reset();
#ifdef GAWI_HAVE_MAGICKXX
  Magick::InitializeMagick(argv[0]);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
