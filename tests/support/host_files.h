// Host files as tests lay them out and read them back, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

// The whole file; empty when it cannot be read.
Bytes ReadHostFile(const std::filesystem::path& path);
std::string ReadHostText(const std::filesystem::path& path);
// Creates or replaces the file.
void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes);
void WriteHostText(const std::filesystem::path& path, const std::string& text);

// A host path as the program names it: drive C: is the host's root.
std::string DosPath(const std::filesystem::path& host);

// How many descriptors the process holds (none may stay open after a call).
std::size_t OpenDescriptors();

}  // namespace test_support
