// The keys of a PC keyboard, in one table: what key scripts and tests call
// each key, the bytes it sends, the host key at its place and what it types
// on a US keyboard. The script names, the SDL window's key map and the
// characters that `type` can type all come from it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace pc {

// A physical PC key as its set-1 make code, with its prefix byte in the high
// byte: 0xE000 | code for the keys that send E0h first. Print Screen is
// 0xE037 and Pause 0xE11D; keyboard.cpp tells the bytes they send.
using PcKey = std::uint16_t;

struct PcKeyEntry {
  std::string_view name;  // upper case; scripts may write it in any case
  std::uint8_t prefix;    // 0, E0h for the grey keys of the enhanced keyboard, E1h for Pause
  std::uint8_t code;      // set-1 make code
  // SDL's scancode of the host key at this place. SDL's scancodes are the USB
  // HID keyboard usages, so the number needs no SDL header.
  int sdl_scancode;
  char plain;    // what the key types on a US keyboard, 0 for nothing
  char shifted;  // the same with Shift
  constexpr PcKey key() const { return static_cast<PcKey>(prefix << 8 | code); }
};

// In the order of their codes: those of the original 83-key keyboard, the
// 102-key keyboard's and the Japanese and Brazilian keyboards' additions,
// then the grey keys that the enhanced keyboard added beside older ones,
// which send E0h first. Backslash is there twice: the ISO keyboard's key
// left of Enter sits at the US backslash's place and sends its code. The
// comments give SDL's names of the host keys.
inline constexpr PcKeyEntry kPcKeys[] = {
    {"ESC", 0, 0x01, 41, 0, 0},              // ESCAPE
    {"1", 0, 0x02, 30, '1', '!'},            // 1
    {"2", 0, 0x03, 31, '2', '@'},            // 2
    {"3", 0, 0x04, 32, '3', '#'},            // 3
    {"4", 0, 0x05, 33, '4', '$'},            // 4
    {"5", 0, 0x06, 34, '5', '%'},            // 5
    {"6", 0, 0x07, 35, '6', '^'},            // 6
    {"7", 0, 0x08, 36, '7', '&'},            // 7
    {"8", 0, 0x09, 37, '8', '*'},            // 8
    {"9", 0, 0x0A, 38, '9', '('},            // 9
    {"0", 0, 0x0B, 39, '0', ')'},            // 0
    {"MINUS", 0, 0x0C, 45, '-', '_'},        // MINUS
    {"EQUALS", 0, 0x0D, 46, '=', '+'},       // EQUALS
    {"BACKSPACE", 0, 0x0E, 42, 0, 0},        // BACKSPACE
    {"TAB", 0, 0x0F, 43, 0, 0},              // TAB
    {"Q", 0, 0x10, 20, 'q', 'Q'},            // Q
    {"W", 0, 0x11, 26, 'w', 'W'},            // W
    {"E", 0, 0x12, 8, 'e', 'E'},             // E
    {"R", 0, 0x13, 21, 'r', 'R'},            // R
    {"T", 0, 0x14, 23, 't', 'T'},            // T
    {"Y", 0, 0x15, 28, 'y', 'Y'},            // Y
    {"U", 0, 0x16, 24, 'u', 'U'},            // U
    {"I", 0, 0x17, 12, 'i', 'I'},            // I
    {"O", 0, 0x18, 18, 'o', 'O'},            // O
    {"P", 0, 0x19, 19, 'p', 'P'},            // P
    {"LBRACKET", 0, 0x1A, 47, '[', '{'},     // LEFTBRACKET
    {"RBRACKET", 0, 0x1B, 48, ']', '}'},     // RIGHTBRACKET
    {"ENTER", 0, 0x1C, 40, 0, 0},            // RETURN
    {"LCTRL", 0, 0x1D, 224, 0, 0},           // LCTRL
    {"A", 0, 0x1E, 4, 'a', 'A'},             // A
    {"S", 0, 0x1F, 22, 's', 'S'},            // S
    {"D", 0, 0x20, 7, 'd', 'D'},             // D
    {"F", 0, 0x21, 9, 'f', 'F'},             // F
    {"G", 0, 0x22, 10, 'g', 'G'},            // G
    {"H", 0, 0x23, 11, 'h', 'H'},            // H
    {"J", 0, 0x24, 13, 'j', 'J'},            // J
    {"K", 0, 0x25, 14, 'k', 'K'},            // K
    {"L", 0, 0x26, 15, 'l', 'L'},            // L
    {"SEMICOLON", 0, 0x27, 51, ';', ':'},    // SEMICOLON
    {"APOSTROPHE", 0, 0x28, 52, '\'', '"'},  // APOSTROPHE
    {"GRAVE", 0, 0x29, 53, '`', '~'},        // GRAVE
    {"LSHIFT", 0, 0x2A, 225, 0, 0},          // LSHIFT
    {"BACKSLASH", 0, 0x2B, 49, '\\', '|'},   // BACKSLASH
    {"BACKSLASH", 0, 0x2B, 50, '\\', '|'},   // NONUSHASH, the ISO key left of Enter
    {"Z", 0, 0x2C, 29, 'z', 'Z'},            // Z
    {"X", 0, 0x2D, 27, 'x', 'X'},            // X
    {"C", 0, 0x2E, 6, 'c', 'C'},             // C
    {"V", 0, 0x2F, 25, 'v', 'V'},            // V
    {"B", 0, 0x30, 5, 'b', 'B'},             // B
    {"N", 0, 0x31, 17, 'n', 'N'},            // N
    {"M", 0, 0x32, 16, 'm', 'M'},            // M
    {"COMMA", 0, 0x33, 54, ',', '<'},        // COMMA
    {"PERIOD", 0, 0x34, 55, '.', '>'},       // PERIOD
    {"SLASH", 0, 0x35, 56, '/', '?'},        // SLASH
    {"RSHIFT", 0, 0x36, 229, 0, 0},          // RSHIFT
    {"KPSTAR", 0, 0x37, 85, 0, 0},           // KP_MULTIPLY
    {"LALT", 0, 0x38, 226, 0, 0},            // LALT
    {"SPACE", 0, 0x39, 44, ' ', 0},          // SPACE
    {"CAPSLOCK", 0, 0x3A, 57, 0, 0},         // CAPSLOCK
    {"F1", 0, 0x3B, 58, 0, 0},               // F1
    {"F2", 0, 0x3C, 59, 0, 0},               // F2
    {"F3", 0, 0x3D, 60, 0, 0},               // F3
    {"F4", 0, 0x3E, 61, 0, 0},               // F4
    {"F5", 0, 0x3F, 62, 0, 0},               // F5
    {"F6", 0, 0x40, 63, 0, 0},               // F6
    {"F7", 0, 0x41, 64, 0, 0},               // F7
    {"F8", 0, 0x42, 65, 0, 0},               // F8
    {"F9", 0, 0x43, 66, 0, 0},               // F9
    {"F10", 0, 0x44, 67, 0, 0},              // F10
    {"NUMLOCK", 0, 0x45, 83, 0, 0},          // NUMLOCKCLEAR
    {"SCROLLLOCK", 0, 0x46, 71, 0, 0},       // SCROLLLOCK
    {"KP7", 0, 0x47, 95, 0, 0},              // KP_7
    {"KP8", 0, 0x48, 96, 0, 0},              // KP_8
    {"KP9", 0, 0x49, 97, 0, 0},              // KP_9
    {"KPMINUS", 0, 0x4A, 86, 0, 0},          // KP_MINUS
    {"KP4", 0, 0x4B, 92, 0, 0},              // KP_4
    {"KP5", 0, 0x4C, 93, 0, 0},              // KP_5
    {"KP6", 0, 0x4D, 94, 0, 0},              // KP_6
    {"KPPLUS", 0, 0x4E, 87, 0, 0},           // KP_PLUS
    {"KP1", 0, 0x4F, 89, 0, 0},              // KP_1
    {"KP2", 0, 0x50, 90, 0, 0},              // KP_2
    {"KP3", 0, 0x51, 91, 0, 0},              // KP_3
    {"KP0", 0, 0x52, 98, 0, 0},              // KP_0
    {"KPDOT", 0, 0x53, 99, 0, 0},            // KP_PERIOD
    {"102ND", 0, 0x56, 100, 0, 0},           // NONUSBACKSLASH, beside left Shift
    {"F11", 0, 0x57, 68, 0, 0},              // F11
    {"F12", 0, 0x58, 69, 0, 0},              // F12
    {"KANA", 0, 0x70, 136, 0, 0},            // INTERNATIONAL2, Katakana/Hiragana
    {"RO", 0, 0x73, 135, 0, 0},              // INTERNATIONAL1, also ABNT2 slash beside right Shift
    {"HENKAN", 0, 0x79, 138, 0, 0},          // INTERNATIONAL4
    {"MUHENKAN", 0, 0x7B, 139, 0, 0},        // INTERNATIONAL5
    {"YEN", 0, 0x7D, 137, 0, 0},             // INTERNATIONAL3
    {"KPCOMMA", 0, 0x7E, 133, 0, 0},         // KP_COMMA, ABNT2 keypad dot
    {"KPENTER", 0xE0, 0x1C, 88, 0, 0},       // KP_ENTER
    {"RCTRL", 0xE0, 0x1D, 228, 0, 0},        // RCTRL
    {"KPSLASH", 0xE0, 0x35, 84, 0, 0},       // KP_DIVIDE
    {"PRINTSCREEN", 0xE0, 0x37, 70, 0, 0},   // PRINTSCREEN
    {"RALT", 0xE0, 0x38, 230, 0, 0},         // RALT
    {"HOME", 0xE0, 0x47, 74, 0, 0},          // HOME
    {"UP", 0xE0, 0x48, 82, 0, 0},            // UP
    {"PGUP", 0xE0, 0x49, 75, 0, 0},          // PAGEUP
    {"LEFT", 0xE0, 0x4B, 80, 0, 0},          // LEFT
    {"RIGHT", 0xE0, 0x4D, 79, 0, 0},         // RIGHT
    {"END", 0xE0, 0x4F, 77, 0, 0},           // END
    {"DOWN", 0xE0, 0x50, 81, 0, 0},          // DOWN
    {"PGDN", 0xE0, 0x51, 78, 0, 0},          // PAGEDOWN
    {"INSERT", 0xE0, 0x52, 73, 0, 0},        // INSERT
    {"DELETE", 0xE0, 0x53, 76, 0, 0},        // DELETE
    {"LGUI", 0xE0, 0x5B, 227, 0, 0},         // LGUI
    {"RGUI", 0xE0, 0x5C, 231, 0, 0},         // RGUI
    {"MENU", 0xE0, 0x5D, 101, 0, 0},         // APPLICATION
    {"PAUSE", 0xE1, 0x1D, 72, 0, 0},         // PAUSE
};

// The key of that name in kPcKeys, at compile time: an unknown name does not
// compile.
consteval PcKey KeyNamed(std::string_view name) {
  for (const PcKeyEntry& entry : kPcKeys) {
    if (entry.name == name) return entry.key();
  }
  throw std::invalid_argument("no PC key has this name");
}

}  // namespace pc
