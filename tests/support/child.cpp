/*
 * Runs a check in a forked child, so that privileges it drops stay dropped there alone.
 */
#include "tests/support/child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace test_support {

int InChild(const std::function<int()>& body) {
  // Output still buffered here would be copied by the fork and printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int result = body();
    std::fflush(nullptr);
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool DropRoot() {
  if (::geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  // The user id goes last: without root the groups could no longer be changed.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

int ChildFailure(const std::string& what) {
  std::fprintf(stderr, "in the child: %s\n", what.c_str());
  return 1;
}

}  // namespace test_support
