// Cost against the size of a folder and the kind of its names: a picture
// loaded and saved by the 8.3 name the chooser shows for it, the chooser's
// list, and its whole set-up (colours, list, box and window drawn) until it
// reads its first key. Each runs in folders of 1 (the reference: the
// picture alone), 1,000, 10,000 and 100,000 entries whose names are plain
// 8.3 names, lower-case 8.3 names, or long names that need aliases. Host
// time: the virtual clock does not move while the code runs.
#include "filebox/filebox.h"
#include "key/key.h"
#include "pcx/pcx.h"
#include "platform/pc_keys.h"
#include "platform/testing.h"
#include "tests/support/host_files.h"
#include "tests/support/scratch_dir.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum Kind { kUpper, kLower, kLong };
const char* const kKindNames[] = {"8.3", "lower-case 8.3", "long"};

std::string HostName(Kind kind, int i) {
  char name[48];
  if (kind == kUpper) std::snprintf(name, sizeof name, "F%06d.PCX", i);
  if (kind == kLower) std::snprintf(name, sizeof name, "f%06d.pcx", i);
  if (kind == kLong) std::snprintf(name, sizeof name, "a picture of the sea %06d.pcx", i);
  return name;
}

// A folder of `size` entries of one kind: ten subdirectories (fewer in
// small folders), the rest pictures, one of them a real 10 x 10 picture in
// the middle. Made once, removed when the run ends; its stamp is set back,
// as a folder that has been there for a while.
class Folder {
 public:
  static Folder& Get(int size, Kind kind) {
    static std::map<std::pair<int, Kind>, std::unique_ptr<Folder>> made;
    auto& folder = made[{size, kind}];
    if (!folder) folder.reset(new Folder(size, kind));
    return *folder;
  }

  void Enter() const { fs::current_path(path_); }
  // The picture's name as the chooser shows it.
  const std::string& picture() const { return picture_; }

  // Out of the folder before it goes.
  ~Folder() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
  }

 private:
  Folder(int size, Kind kind) {
    const int dirs = size >= 100 ? 10 : 0;
    for (int d = 0; d < dirs; ++d) fs::create_directory(path_ / HostName(kUpper, d).substr(0, 7));
    const int middle = (size - dirs) / 2;
    for (int f = 0; f < size - dirs; ++f) {
      if (f != middle) test_support::WriteHostText(path_ / HostName(kind, f), "x");
    }
    WritePicture(path_ / HostName(kind, middle));
    fs::last_write_time(path_, fs::last_write_time(path_) - std::chrono::hours(1));
    Enter();
    pc::ffblk block;
    const std::string wanted = HostName(kind, middle);
    for (int found = pc::findfirst("*.pcx", &block, 0); found == 0; found = pc::findnext(&block)) {
      if (wanted == block.ff_longname) picture_ = block.ff_name;
    }
    if (picture_.empty()) std::abort();
  }

  static void WritePicture(const fs::path& path) {
    pc::testing::Reset();
    Pcx256 pcx(0x13);
    std::vector<unsigned char> frame(pc::kFrameBytes, 7);
    if (pcx.Save(test_support::DosPath(path).c_str(), 0, 0, 9, 9, frame.data()) != 0) std::abort();
  }

  test_support::ScratchDir dir_;
  const fs::path& path_ = dir_.path();
  std::string picture_;
};

void Args(benchmark::internal::Benchmark* b) {
  for (const int kind : {kUpper, kLower, kLong}) {
    for (const int size : {1, 1000, 10000, 100000}) b->Args({size, kind});
  }
  b->ArgNames({"entries", "kind"});
}

Folder& Prepare(benchmark::State& state) {
  Folder& folder = Folder::Get(static_cast<int>(state.range(0)), static_cast<Kind>(state.range(1)));
  folder.Enter();
  pc::testing::Reset();
  pc::testing::SetHangLimit(0);  // a benchmark runs as long as it needs
  state.SetLabel(kKindNames[state.range(1)]);
  return folder;
}

void BM_LoadByShownName(benchmark::State& state) {
  const Folder& folder = Prepare(state);
  Pcx256 pcx(0x13);
  std::vector<unsigned char> frame(pc::kFrameBytes);
  for (auto _ : state) {
    if (pcx.Load(folder.picture().c_str(), frame.data(), 1) != 0) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadByShownName)->Apply(Args)->Unit(benchmark::kMicrosecond);

void BM_SaveByShownName(benchmark::State& state) {
  const Folder& folder = Prepare(state);
  Pcx256 pcx(0x13);
  std::vector<unsigned char> frame(pc::kFrameBytes, 7);
  for (auto _ : state) {
    if (pcx.Save(folder.picture().c_str(), 0, 0, 9, 9, frame.data()) != 0) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveByShownName)->Apply(Args)->Unit(benchmark::kMicrosecond);

void BM_MakeList(benchmark::State& state) {
  Prepare(state);
  for (auto _ : state) {
    MakeList("*.pcx");
    benchmark::DoNotOptimize(numFile);
  }
}
BENCHMARK(BM_MakeList)->Apply(Args)->Unit(benchmark::kMillisecond);

// The chooser opened in a folder seen for the first time, aliases and all:
// the kept listings are dropped before each opening.
void BM_DirBoxFirstOpening(benchmark::State& state) {
  Prepare(state);
  pc::BiosSetMode(0x13);
  SetInterrupt();
  // Esc held throughout: each call returns on its first look at the keys.
  pc::testing::ScheduleKey(0, pc::KeyNamed("ESC"), true);
  pc::delay(1);
  char file[13] = "";
  for (auto _ : state) {
    state.PauseTiming();
    fs::last_write_time(".", fs::last_write_time(".") - std::chrono::seconds(1));
    state.ResumeTiming();
    benchmark::DoNotOptimize(DirBox(file, 100, 50, "*.pcx"));
  }
  PopInterrupt();
}
BENCHMARK(BM_DirBoxFirstOpening)->Apply(Args)->Unit(benchmark::kMillisecond);

}  // namespace
