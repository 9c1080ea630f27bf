/*
 * Moves whole files between the host and memory in binary mode, with a stream opened and closed
 * inside each call. Reading goes through stream buffer iterators, which keep whitespace and give
 * an empty result when the file does not open.
 */
#include "tests/support/host_files.h"

#include <fstream>
#include <iterator>

namespace test_support {

Bytes ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadHostText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteHostText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string DosPath(const std::filesystem::path& host) { return "C:" + host.string(); }

std::size_t OpenDescriptors() {
  // The iterator holds a descriptor on this directory while it counts, and that one is listed too.
  // Compare two counts with each other, not one with a fixed number.
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(fds, std::filesystem::directory_iterator()));
}

}  // namespace test_support
