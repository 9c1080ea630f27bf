// The main of every test executable. A test that ends the program by mistake
// (pc::exit, std::exit) in the test process itself would end the run with
// its status, often 0, and the tests after it would never run: such an exit
// is turned into a failure. Children (forked checks, death tests) exit on
// purpose and are left alone.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

pid_t test_process = 0;
bool all_tests_ran = false;

void ExitBeforeTheEnd() {
  if (all_tests_ran || ::getpid() != test_process) return;
  std::string where;
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    where = std::string(" (in ") + test->test_suite_name() + "." + test->name() + ")";
  }
  std::fflush(stdout);
  std::fprintf(stderr, "\nThe test process was ended by exit() before all tests ran%s\n", where.c_str());
  std::fflush(stderr);
  ::_exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // A death test of the "threadsafe" style runs in a fresh process of its
  // own, started with this flag: its exit is the point of it.
  bool death_test_child = false;
  for (int i = 1; i < argc; ++i) {
    death_test_child = death_test_child ||
                       std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test");
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (!death_test_child) {
    test_process = ::getpid();
    std::atexit(ExitBeforeTheEnd);
  }
  const int result = RUN_ALL_TESTS();
  all_tests_ran = true;
  return result;
}
