// Key names for scripts, and the keys that type each character: the
// physical keys of a US PC keyboard.
#include "platform/machine.h"

#include <cctype>
#include <string_view>

namespace pc::detail {

namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"ESC", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06},
    {"6", 0x07}, {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"MINUS", 0x0C},
    {"EQUALS", 0x0D}, {"BACKSPACE", 0x0E}, {"TAB", 0x0F},
    {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15},
    {"U", 0x16}, {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"LBRACKET", 0x1A},
    {"RBRACKET", 0x1B}, {"ENTER", 0x1C}, {"LCTRL", 0x1D},
    {"A", 0x1E}, {"S", 0x1F}, {"D", 0x20}, {"F", 0x21}, {"G", 0x22}, {"H", 0x23},
    {"J", 0x24}, {"K", 0x25}, {"L", 0x26}, {"SEMICOLON", 0x27}, {"APOSTROPHE", 0x28},
    {"GRAVE", 0x29}, {"LSHIFT", 0x2A}, {"BACKSLASH", 0x2B},
    {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"V", 0x2F}, {"B", 0x30}, {"N", 0x31},
    {"M", 0x32}, {"COMMA", 0x33}, {"PERIOD", 0x34}, {"SLASH", 0x35}, {"RSHIFT", 0x36},
    {"KPSTAR", 0x37}, {"LALT", 0x38}, {"SPACE", 0x39}, {"CAPSLOCK", 0x3A},
    {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40},
    {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"NUMLOCK", 0x45},
    {"SCROLLLOCK", 0x46}, {"KP7", 0x47}, {"KP8", 0x48}, {"KP9", 0x49}, {"KPMINUS", 0x4A},
    {"KP4", 0x4B}, {"KP5", 0x4C}, {"KP6", 0x4D}, {"KPPLUS", 0x4E}, {"KP1", 0x4F},
    {"KP2", 0x50}, {"KP3", 0x51}, {"KP0", 0x52}, {"KPDOT", 0x53}, {"F11", 0x57},
    {"F12", 0x58},
    {"KPENTER", 0xE01C}, {"RCTRL", 0xE01D}, {"KPSLASH", 0xE035}, {"RALT", 0xE038},
    {"HOME", 0xE047}, {"UP", 0xE048}, {"PGUP", 0xE049}, {"LEFT", 0xE04B},
    {"RIGHT", 0xE04D}, {"END", 0xE04F}, {"DOWN", 0xE050}, {"PGDN", 0xE051},
    {"INSERT", 0xE052}, {"DELETE", 0xE053}, {"PRINTSCREEN", kPrintScreen},
    {"PAUSE", kPause},
};


// The US layout: the characters of each key, plain and with Shift.
constexpr std::string_view kPlainChars = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ";
constexpr std::string_view kShiftChars = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
constexpr PcKey kCharKeys[] = {
    0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x2B,
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
    0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x39};

}  // namespace

bool KeyForChar(char c, PcKey& key, bool& shift) {
  if (const auto at = kPlainChars.find(c); at != std::string_view::npos) {
    key = kCharKeys[at];
    shift = false;
    return true;
  }
  if (const auto at = kShiftChars.find(c); at != std::string_view::npos) {
    key = kCharKeys[at];
    shift = true;
    return true;
  }
  return false;
}

bool KeyFromName(const std::string& name, PcKey& key) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == upper) {
      key = named.key;
      return true;
    }
  }
  return false;
}

}  // namespace pc::detail
