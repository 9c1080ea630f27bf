// Other programs run from tests: started without a shell, waited for, with
// what they wrote on standard output and standard error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct Outcome {
  int status = -1;  // exit status, 128 + signal when killed, -1 when it did not start
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv[0] with `argv` in `cwd`, standard input from /dev/null, and
// waits for it. Its environment is this process's less every GAWI_ setting,
// with `env` applied: "NAME=value" sets NAME, "NAME=" unsets it. A command
// without a slash is looked up on that environment's PATH and keeps its bare
// name in argv[0], as a shell starts it.
Outcome Spawn(std::vector<std::string> argv, const std::filesystem::path& cwd,
              const std::vector<std::string>& env = {});

// A program in one of the `search` directories (PATH form), if there is one.
std::optional<std::filesystem::path> OnPath(const std::string& name, const std::string& search);
// A program on this process's PATH.
std::optional<std::filesystem::path> OnPath(const std::string& name);

// Whether a shell command line ends with status 0; its output is dropped.
bool Succeeds(const std::string& command);
// A Python interpreter with Pillow (the one on the PATH, or the system's),
// or "" when there is none.
std::string PythonWithPillow();

}  // namespace test_support
