// The file chooser on a directory of 10,000 entries (9,990 pictures and 10
// subdirectories): building its list, and its whole set-up (colours, list,
// box and window drawn) until it reads its first key. Host time: the virtual
// clock does not move while the chooser sets up.
#include "filebox/filebox.h"
#include "key/key.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The directory, made once and entered; removed when the run ends.
class BigDirectory {
 public:
  static void Enter() {
    static BigDirectory made;
    fs::current_path(made.path_);
  }

 private:
  BigDirectory() {
    std::string pattern = (fs::temp_directory_path() / "gawibench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (int d = 0; d < 10; ++d) fs::create_directory(path_ / ("D" + std::to_string(d)));
    for (int f = 0; f < 9990; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.PCX", f);
      std::ofstream(path_ / name) << 'x';
    }
  }
  ~BigDirectory() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(path_, ignored);
  }

  fs::path path_;
};

void BM_MakeList10000(benchmark::State& state) {
  BigDirectory::Enter();
  pc::testing::Reset();
  for (auto _ : state) {
    MakeList("*.pcx");
    benchmark::DoNotOptimize(numFile);
  }
}
BENCHMARK(BM_MakeList10000)->Unit(benchmark::kMillisecond);

void BM_DirBoxSetUp10000(benchmark::State& state) {
  BigDirectory::Enter();
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);
  pc::BiosSetMode(0x13);
  SetInterrupt();
  // Esc held throughout: each call returns on its first look at the keys.
  pc::testing::ScheduleKey(0, 0x01, true);
  pc::delay(1);
  char file[13] = "";
  for (auto _ : state) benchmark::DoNotOptimize(DirBox(file, 100, 50, "*.pcx"));
  PopInterrupt();
}
BENCHMARK(BM_DirBoxSetUp10000)->Unit(benchmark::kMillisecond);

}  // namespace
