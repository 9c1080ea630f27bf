// Reading a picture file into the 320 x 200 frame and 256 colours: a photo-
// like picture of far more colours (decoded, cut to the frame, reduced to 256
// colours and dithered), and an indexed one (decoded and copied), at sizes
// from the frame's own to a camera's. The reference lines decode the same
// files with SDL2_image alone, so the cost of the reduction shows as the
// difference.
#include "platform/pc.h"
#include "tests/support/scratch_dir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum Kind { kPhoto, kIndexed };

// A PNG of the kind and size in the scratch directory, made once.
std::string Picture(Kind kind, int width, int height) {
  static const test_support::ScratchDir scratch;  // the run's own, removed at its end
  const fs::path& dir = scratch.path();
  const fs::path path = dir / ((kind == kPhoto ? "photo-" : "indexed-") + std::to_string(width) + "x" +
                               std::to_string(height) + ".png");
  if (fs::exists(path)) return path.string();
  SDL_Surface* surface = kind == kPhoto
                             ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24)
                             : SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
  std::uint32_t seed = 12345;
  const auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  if (kind == kIndexed) {
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 7), 255};
    }
    SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
  }
  for (int y = 0; y < height; ++y) {
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const double wave = 100 * std::sin(x * 320.0 / width / 15) * std::cos(y * 200.0 / height / 11);
      if (kind == kIndexed) {
        row[x] = static_cast<std::uint8_t>(x + y / 3 + random() % 4);
        continue;
      }
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / width);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / height);
      row[3 * x + 2] = static_cast<std::uint8_t>(128 + wave + random() % 8 - 4);
    }
  }
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  return path.string();
}

void ReadPicture(benchmark::State& state, Kind kind) {
  const std::string path = "C:" + Picture(kind, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<unsigned char> frame(pc::kFrameBytes);
  std::int8_t colours[768];
  int width = 0;
  int height = 0;
  for (auto _ : state) {
    if (pc::ReadPicture(path.c_str(), frame.data(), colours, &width, &height) != 0) {
      state.SkipWithError(pc::PictureError());
    }
    benchmark::DoNotOptimize(frame.data());
  }
}

void DecodeOnly(benchmark::State& state, Kind kind) {
  const std::string path = Picture(kind, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) state.SkipWithError(IMG_GetError());
    benchmark::DoNotOptimize(surface);
    SDL_FreeSurface(surface);
  }
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Args({320, 200})->Args({640, 480})->Args({1920, 1080})->Args({4000, 3000});
  bench->ArgNames({"width", "height"})->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(ReadPicture, photo, kPhoto)->Apply(Sizes);
BENCHMARK_CAPTURE(DecodeOnly, photo, kPhoto)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadPicture, indexed, kIndexed)->Apply(Sizes);
BENCHMARK_CAPTURE(DecodeOnly, indexed, kIndexed)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
