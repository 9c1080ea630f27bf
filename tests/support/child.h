// Checks that run in a forked child: as an unprivileged user, with a file
// size limit, in a mount namespace of their own, none of which may stay with
// the test process.
#pragma once

#include <functional>
#include <string>

namespace test_support {

// Runs body in a forked child and returns its exit status (128 + signal when
// killed). Exit 0 means it held, kSkipped that the child could not set up
// what it needed; anything else is a failure the child explained on stderr.
inline constexpr int kSkipped = 77;
int InChild(const std::function<int()>& body);
// In a child: drops root to the user nobody. False when that cannot be done;
// a process that is not root is left as it is.
bool DropRoot();
// In a child: reports a failed check on stderr; the child's result then is 1.
int ChildFailure(const std::string& what);

}  // namespace test_support

// The outcome of InChild in a test body (GTEST_SKIP works only there).
#define EXPECT_CHILD_HELD(status)                                                          \
  do {                                                                                     \
    const int childStatus = (status);                                                      \
    if (childStatus == ::test_support::kSkipped) GTEST_SKIP() << "the child could not set up"; \
    EXPECT_EQ(childStatus, 0) << "the child reported a failure (its stderr is above)";     \
  } while (false)
