// Hangul::HanFont and Hangul::EngFont on arbitrary files.
//
// Input: one byte choosing the loader, the file's name (or no file at all),
// then the file's contents. A loaded file replaces exactly the start of its
// table that it covers; spacing and cell sizes change only for the names
// that carry them, spelled exactly; a missing file changes nothing; the part
// pointers never move.
#include "fuzz/fuzz_support.h"
#include "han/han.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

struct Spacing {
  std::int16_t dx, dy, xSize, ySize;
  bool operator==(const Spacing&) const = default;
};

struct Name {
  const char* name;
  Spacing spacing;  // what the name sets; dx 0: nothing
};

constexpr Name kHanNames[] = {
    {"han16x16.fnt", {16, 0, 16, 16}}, {"han12x12.fnt", {12, 0, 16, 16}},
    {"HAN12X12.FNT", {}},              {"han.fnt", {}},
};
constexpr Name kEngNames[] = {
    {"eng8x16.fnt", {8, 0, 8, 16}}, {"eng5x12.fnt", {6, 0, 6, 12}}, {"eng4x5.fnt", {5, 0, 5, 5}},
    {"eng8x8.fnt", {8, 0, 8, 8}},   {"eng8x14.fnt", {8, 0, 8, 14}}, {"Eng8x14.fnt", {}},
    {"eng.fnt", {}},
};

// Spacing that no loader sets, so that a change shows.
constexpr Spacing kStart{3, 4, 5, 6};

std::array<unsigned char, sizeof hangul> builtInHangul;
std::array<unsigned char, sizeof english> builtInEnglish;
unsigned char* const kParts[3] = {first, mid, endtable};

Spacing HanSpacing() { return {hanDx, hanDy, xHsize, yHsize}; }
Spacing EngSpacing() { return {engDx, engDy, xEsize, yEsize}; }

// The table after a load of `file`: its first bytes from the file, the rest
// as before.
template <std::size_t N>
bool Replaced(const unsigned char (&table)[N], const std::array<unsigned char, N>& before,
              const std::vector<std::uint8_t>& file, bool loaded) {
  const std::size_t n = loaded ? std::min(file.size(), N) : 0;
  return std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n), table) &&
         std::equal(before.begin() + static_cast<std::ptrdiff_t>(n), before.end(), table + n);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kScratch);
  std::memcpy(builtInHangul.data(), hangul, sizeof hangul);
  std::memcpy(builtInEnglish.data(), english, sizeof english);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::testing::Reset();
  std::memcpy(hangul, builtInHangul.data(), sizeof hangul);
  std::memcpy(english, builtInEnglish.data(), sizeof english);
  hanDx = engDx = kStart.dx;
  hanDy = engDy = kStart.dy;
  xHsize = xEsize = kStart.xSize;
  yHsize = yEsize = kStart.ySize;

  fuzz::Input input(data, size);
  const std::uint8_t choice = input.Byte();
  const bool korean = (choice & 0x80) != 0;
  const bool present = (choice & 0x40) == 0;
  const Name& name = korean ? kHanNames[(choice & 0x3F) % std::size(kHanNames)]
                            : kEngNames[(choice & 0x3F) % std::size(kEngNames)];
  const std::vector<std::uint8_t> file = input.Rest();
  fuzz::ClearScratch();
  if (present) fuzz::WriteFile(fuzz::Scratch() / name.name, file);

  Hangul han;
  if (korean) {
    han.HanFont(name.name);
  } else {
    han.EngFont(name.name);
  }

  const Spacing expected = present && name.spacing.dx != 0 ? name.spacing : kStart;
  if ((korean ? HanSpacing() : EngSpacing()) != expected) fuzz::Fail("spacing changed wrongly");
  if ((korean ? EngSpacing() : HanSpacing()) != kStart) fuzz::Fail("the other font's spacing changed");
  if (!Replaced(hangul, builtInHangul, file, present && korean)) fuzz::Fail("Korean table not as loaded");
  if (!Replaced(english, builtInEnglish, file, present && !korean)) fuzz::Fail("English table not as loaded");
  if (first != kParts[0] || mid != kParts[1] || endtable != kParts[2]) fuzz::Fail("a part pointer moved");
  return 0;
}
