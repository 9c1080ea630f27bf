// The command line, read with the host's option parser so that gawi takes
// options the way every program on the desktop does.
#include "platform/pc.h"

#include <getopt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace pc {

namespace {

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

enum class Scan { kRun, kHelp, kVersion, kBadOption, kExtraOperand };

// Scans `args` (the arguments, args[0] the program, then a null), which the
// parser reorders so that the operands come last, from `operand` on. With
// `complain` the parser prints what it finds wrong.
Scan ScanArguments(std::vector<char*>& args, bool complain, int& operand) {
  const int argc = static_cast<int>(args.size()) - 1;
  optind = 0;  // a fresh scan, also of another command line
  opterr = complain ? 1 : 0;
  for (int c; (c = getopt_long(argc, args.data(), "hV", kOptions, nullptr)) != -1;) {
    if (c == 'h') return Scan::kHelp;
    if (c == 'V') return Scan::kVersion;
    return Scan::kBadOption;
  }
  operand = optind;
  return argc - optind > 1 ? Scan::kExtraOperand : Scan::kRun;
}

}  // namespace

const char* ReadCommandLine(int argc, char* argv[], const char* usage, const char* version) {
  // The parser's own complaints name the program as "gawi", whatever path
  // started it.
  std::string name = "gawi";
  std::vector<char*> args(argv, argv + argc);
  if (!args.empty()) args[0] = name.data();
  args.push_back(nullptr);
  int operand = 0;
  switch (ScanArguments(args, true, operand)) {
    case Scan::kRun:
      return operand < argc ? args[operand] : nullptr;
    case Scan::kHelp:
      std::printf("%s\n", usage);
      pc::exit(0);
    case Scan::kVersion:
      std::printf("%s\n", version);
      pc::exit(0);
    case Scan::kExtraOperand:
      std::fprintf(stderr, "gawi: extra operand '%s'\n", args[operand + 1]);
      [[fallthrough]];
    case Scan::kBadOption:
      std::fprintf(stderr, "%s\n", usage);
      pc::exit(2);
  }
  return nullptr;
}

namespace detail {

bool CommandLineEndsTheProgram() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    words.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  int operand = 0;
  return words.size() > 1 && ScanArguments(args, false, operand) != Scan::kRun;
}

}  // namespace detail

}  // namespace pc
