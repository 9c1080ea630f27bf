// Key names for scripts, and the keys that type each character: both read
// from the table of PC keys.
#include "platform/machine.h"

#include <cctype>
#include <string_view>

namespace pc::detail {

bool KeyForChar(char c, PcKey& key, bool& shift) {
  for (const PcKeyEntry& entry : kPcKeys) {
    if (c != 0 && (entry.plain == c || entry.shifted == c)) {
      key = entry.key();
      shift = entry.shifted == c;
      return true;
    }
  }
  return false;
}

bool KeyFromName(const std::string& name, PcKey& key) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const PcKeyEntry& entry : kPcKeys) {
    if (entry.name == upper) {
      key = entry.key();
      return true;
    }
  }
  return false;
}

}  // namespace pc::detail
