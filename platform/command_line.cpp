// The command line, read with the host's option parser so that gawi takes
// options the way every program on the desktop does.
#include "platform/pc.h"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pc {

const char* ReadCommandLine(int argc, char* argv[], const char* usage, const char* version) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // The parser's own complaints name the program as "gawi", whatever path
  // started it.
  std::string name = "gawi";
  std::vector<char*> args(argv, argv + argc);
  if (!args.empty()) args[0] = name.data();
  args.push_back(nullptr);
  optind = 0;  // a fresh scan, should the program be started again in-process
  const auto refuse = [&] {
    std::fprintf(stderr, "%s\n", usage);
    pc::exit(2);
  };
  for (int c; (c = getopt_long(argc, args.data(), "hV", kOptions, nullptr)) != -1;) {
    if (c == 'h') {
      std::printf("%s\n", usage);
      pc::exit(0);
    }
    if (c == 'V') {
      std::printf("%s\n", version);
      pc::exit(0);
    }
    refuse();
  }
  if (argc - optind > 1) {
    std::fprintf(stderr, "gawi: extra operand '%s'\n", args[optind + 1]);
    refuse();
  }
  return optind < argc ? args[optind] : nullptr;
}

}  // namespace pc
