// The host of tests, tools and benchmarks: always the headless machine, so
// that none of them needs a window library or opens a window.
#include "platform/machine.h"

namespace pc::detail {

std::unique_ptr<Backend> ChooseBackend() {
  if (testing_machine || CommandLineEndsTheProgram()) {
    return MakeHeadlessBackend(HeadlessOptions{.from_environment = false});
  }
  return MakeHeadlessBackend(HeadlessOptions{});
}

}  // namespace pc::detail
