// The host of the program and the demo: a window where one opens, else the
// headless machine.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pc::detail {

// Picks the backend the machine runs on. A testing machine, or a command line that ends the
// program, gets the headless one before GAWI_BACKEND is read. Otherwise that variable decides:
// headless, sdl, or empty for the automatic choice, which tries SDL when a display variable is set
// and else hands the reason to the fallback backend. An unknown value exits with status 2, a
// failed explicit sdl with status 1.
std::unique_ptr<Backend> ChooseBackend() {
  if (testing_machine || CommandLineEndsTheProgram()) {
    return MakeHeadlessBackend(HeadlessOptions{.from_environment = false});
  }
  const char* env = std::getenv("GAWI_BACKEND");
  const std::string choice = env != nullptr ? env : "";
  if (choice == "headless") return MakeHeadlessBackend(HeadlessOptions{});
  if (choice != "" && choice != "sdl") {
    std::fprintf(stderr, "gawi: unknown GAWI_BACKEND \"%s\" (use headless or sdl)\n",
                 choice.c_str());
    // std::_Exit runs no exit handlers and need not flush streams, so they are flushed first.
    std::fflush(nullptr);
    std::_Exit(2);
  }
  const auto value = [](const char* name) -> std::string {
    const char* text = std::getenv(name);
    return text != nullptr ? text : "";
  };
  const auto set = [&](const char* name) { return !value(name).empty(); };
  std::string why = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
  // An explicit sdl is tried even with no display variable set; its failure ends the program below
  // instead of reaching the fallback.
  if (choice == "sdl" || set("DISPLAY") || set("WAYLAND_DISPLAY")) {
    std::string sdl_error;
    if (auto sdl = MakeSdlBackend(&sdl_error)) return sdl;
    if (choice == "sdl") {
      const char* display = set("DISPLAY") ? "DISPLAY" : set("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY" : nullptr;
      if (display == nullptr) {
        std::fputs("gawi: no window: DISPLAY and WAYLAND_DISPLAY are not set"
                   " (GAWI_BACKEND=headless runs without a display)\n", stderr);
      } else {
        std::fprintf(stderr, "gawi: cannot open a window on %s=%s: %s"
                     " (GAWI_BACKEND=headless runs without a display)\n",
                     display, std::getenv(display), sdl_error.c_str());
      }
      // The machine is still being built: no exit sequence can run yet.
      std::fflush(nullptr);
      std::_Exit(1);
    }
    why = "no display could be opened (DISPLAY=" + value("DISPLAY") +
          ", WAYLAND_DISPLAY=" + value("WAYLAND_DISPLAY") + ")";
  }
  return MakeFallbackBackend(why);
}

}  // namespace pc::detail
