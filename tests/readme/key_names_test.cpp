// The key names that the README and the manual page give for key scripts
// are the names of the table of PC keys, no more and no fewer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "platform/pc_keys.h"

namespace {

using Names = std::set<std::string>;

std::string Read(const char* path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text from `start` up to `end`, empty when either is missing.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
  const auto from = text.find(start);
  if (from == std::string::npos) return "";
  const auto to = text.find(end, from);
  return to == std::string::npos ? "" : text.substr(from, to - from);
}

// A range as the lists write it: "A" to "Z", "F1" to "F12", "KP0" to "KP9".
void AddRange(Names& names, const std::string& first, const std::string& last) {
  if (first.size() == 1 && last.size() == 1) {
    for (char c = first[0]; c <= last[0]; ++c) names.insert(std::string(1, c));
    return;
  }
  const auto digits = first.find_first_of("0123456789");
  ASSERT_NE(digits, std::string::npos) << first;
  const std::string stem = first.substr(0, digits);
  ASSERT_EQ(last.compare(0, stem.size(), stem), 0) << first << " to " << last;
  for (int n = std::stoi(first.substr(digits)); n <= std::stoi(last.substr(digits)); ++n) {
    names.insert(stem + std::to_string(n));
  }
}

Names TableNames() {
  Names names;
  for (const pc::PcKeyEntry& entry : pc::kPcKeys) names.insert(std::string(entry.name));
  return names;
}

// Which names one list lacks and which it has that no key has.
std::string Difference(const Names& listed) {
  const Names table = TableNames();
  std::string lacks;
  std::string extra;
  for (const std::string& name : table) {
    if (!listed.contains(name)) lacks += " " + name;
  }
  for (const std::string& name : listed) {
    if (!table.contains(name)) extra += " " + name;
  }
  return "lacks:" + lacks + "; has no such key:" + extra;
}

// "`A`-`Z`, `ESC`, ..." in the README.
Names ReadmeNames(const std::string& paragraph) {
  Names names;
  for (auto at = paragraph.find('`'); at != std::string::npos; at = paragraph.find('`', at)) {
    const auto close = paragraph.find('`', at + 1);
    if (close == std::string::npos) break;
    const std::string name = paragraph.substr(at + 1, close - at - 1);
    if (close + 1 < paragraph.size() && paragraph[close + 1] == '-') {
      const auto next = paragraph.find('`', close + 3);
      AddRange(names, name, paragraph.substr(close + 3, next - close - 3));
      at = next + 1;
    } else {
      names.insert(name);
      at = close + 1;
    }
  }
  return names;
}

// ".BR ESC ," and ".BR F1 \(en F12 ," lines in the manual page, after "the
// letters and digits".
Names ManualNames(const std::string& paragraph) {
  Names names;
  AddRange(names, "A", "Z");
  AddRange(names, "0", "9");
  std::istringstream lines(paragraph);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string macro, name, dash, last;
    words >> macro >> name >> dash >> last;
    if (macro != ".B" && macro != ".BR") continue;
    if (dash == "\\(en") {
      AddRange(names, name, last);
    } else {
      names.insert(name);
    }
  }
  return names;
}

TEST(KeyNameLists, TheReadmeListsTheKeysOfTheTable) {
  const std::string paragraph = Between(Read(GAWI_README), "Key names are ", "Relative file names");
  ASSERT_FALSE(paragraph.empty()) << "no list of key names in " << GAWI_README;
  const Names listed = ReadmeNames(paragraph);
  EXPECT_EQ(listed, TableNames()) << Difference(listed);
}

TEST(KeyNameLists, TheManualPageListsTheKeysOfTheTable) {
  const std::string paragraph =
      Between(Read(GAWI_MANUAL), "Key names are the letters and digits,", "Relative file names");
  ASSERT_FALSE(paragraph.empty()) << "no list of key names in " << GAWI_MANUAL;
  const Names listed = ManualNames(paragraph);
  EXPECT_EQ(listed, TableNames()) << Difference(listed);
}

}  // namespace
