// ChangeFileExt and InsertAll on arbitrary names, in buffers of exactly the
// sizes their callers give them, allocated one by one so that a byte written
// past the end is seen.
//
// Input: one byte choosing the caller, the new extension's length (0 to 5)
// and bytes, then the name.
#include "fuzz/fuzz_support.h"
#include "filebox/filename.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The callers' buffers: the save command's 14-byte name and the load
// command's 13-byte name (each converted in place), and the sprite loader's
// 13-byte result of a name of any length.
struct Caller {
  std::size_t bufferBytes;  // 0: the name's own length
  bool inPlace;
};
constexpr Caller kCallers[] = {{14, true}, {13, true}, {0, false}};
constexpr std::size_t kResultBytes = 13;

std::unique_ptr<char[]> Buffer(const std::string& text, std::size_t bytes) {
  auto buffer = std::make_unique<char[]>(bytes);
  std::fill_n(buffer.get(), bytes, '\x5A');
  std::copy(text.begin(), text.end(), buffer.get());
  buffer[text.size()] = '\0';
  return buffer;
}

// The result the helpers are to give: the name up to its first dot, at most
// eight bytes, a dot and the extension's first three bytes; a star in front
// when nothing stands before the dot.
std::string Expected(const std::string& name, const std::string& extension) {
  const std::string base = name.substr(0, std::min(name.find('.'), std::size_t{8}));
  const std::string result = base + "." + extension.substr(0, 3);
  return base.empty() ? "*" + result : result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, fuzz::Reach::kScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choice = input.Byte();
  std::string extension;
  for (int n = input.Below(6); n > 0; --n) {
    if (const char c = static_cast<char>(input.Byte()); c != '\0') extension += c;
  }
  const std::vector<std::uint8_t> rest = input.Rest();
  std::string name(rest.begin(), std::find(rest.begin(), rest.end(), 0));

  if ((choice & 0x80) != 0) {
    // InsertAll alone, on a 13-byte name buffer holding up to 12 bytes.
    name.resize(std::min(name.size(), kResultBytes - 1));
    const auto buffer = Buffer(name, kResultBytes);
    InsertAll(buffer.get());
    const std::string want = name.empty() || name[0] != '.' ? name : "*" + name.substr(0, 11);
    if (buffer.get() != want) fuzz::Fail("InsertAll gave another name");
    return 0;
  }

  const Caller& caller = kCallers[choice % std::size(kCallers)];
  const std::size_t bytes = caller.bufferBytes != 0 ? caller.bufferBytes : name.size() + 1;
  name.resize(std::min(name.size(), bytes - 1));
  const std::string want = Expected(name, extension);
  const auto ext = Buffer(extension, extension.size() + 1);

  const auto in = Buffer(name, bytes);
  if (caller.inPlace) {
    ChangeFileExt(in.get(), in.get(), ext.get());
    if (in.get() != want) fuzz::Fail("ChangeFileExt in place gave another name");
  }
  // Into a separate buffer of the sprite loader's size: the same result.
  const auto out = Buffer("", kResultBytes);
  const auto source = Buffer(name, bytes);
  ChangeFileExt(source.get(), out.get(), ext.get());
  if (out.get() != want) fuzz::Fail("ChangeFileExt gave another name");
  if (source.get() != name) fuzz::Fail("ChangeFileExt changed its input");
  return 0;
}
