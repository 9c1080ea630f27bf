// KEY: the keyboard interrupt routine and the key state it keeps; key
// translation between key numbers and characters; the lock keys.
//
// KeyBoard sits on INT 9 in front of the BIOS routine. It reads the scan code
// (set 1) from port 60h, keeps the key-down table, empties the BIOS keyboard
// buffer and chains to the BIOS, then copies the BIOS shift state into the
// flags:
//   0040h:0017h bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt,
//               4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert
//   0040h:0018h bit 0 left Ctrl, 1 left Alt
//   0040h:001Ah/001Ch  keyboard buffer head / tail (low bytes written)
#include "key/key.h"

#include <bit>

// The buffer pointers are emptied through their low bytes, as on the PC.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::uint16_t kKeyboardPort = 0x60;
constexpr int kKeyboardInterrupt = 9;
constexpr std::uint8_t kBreak = 0x80;
constexpr std::uint8_t kKeyNumber = 0x7F;
constexpr std::uint8_t kEmptyBuffer = 0x30;

constexpr std::uint16_t kShiftR = 0x0001;
constexpr std::uint16_t kShiftL = 0x0002;
constexpr std::uint16_t kCtrl = 0x0004;
constexpr std::uint16_t kAlt = 0x0008;
constexpr std::uint16_t kScroll = 0x0010;
constexpr std::uint16_t kNum = 0x0020;
constexpr std::uint16_t kCaps = 0x0040;
constexpr std::uint16_t kIns = 0x0080;
constexpr std::uint16_t kCtrlL = 0x0100;
constexpr std::uint16_t kAltL = 0x0200;

// The low byte of a BIOS data area word.
volatile std::uint8_t& LowByte(volatile std::uint16_t& word) {
  return reinterpret_cast<volatile std::uint8_t*>(&word)[0];
}

// One read-modify-write of the shift-state word that the BIOS routine cannot
// split: only exactly 1 sets the bit.
void SetLock(std::uint16_t bit, std::int8_t set) {
  pc::disable();
  if (set == 1) {
    *p = static_cast<std::uint16_t>(*p | bit);
  } else {
    *p = static_cast<std::uint16_t>(*p & ~bit);
  }
  pc::enable();
}

}  // namespace

volatile std::uint8_t keyValue = 0;
constinit volatile std::uint16_t* const p = &pc::bda.shift_state;
volatile std::uint8_t scan[128] = {};
volatile std::uint8_t asc[128] = {};

volatile int CTRL = 0;
volatile int CTRL_L = 0;
volatile int CTRL_R = 0;
volatile int ALT = 0;
volatile int ALT_L = 0;
volatile int ALT_R = 0;
volatile int SHIFT = 0;
volatile int SHIFT_L = 0;
volatile int SHIFT_R = 0;
volatile int CAPS = 0;
volatile int SCROLL = 0;
volatile int NUM = 0;
volatile int INS = 0;

pc::InterruptHandler old_vector = nullptr;

void SetInterrupt() {
  for (int k = 0; k < 128; ++k) {
    scan[k] = 0;
    asc[k] = 0;
  }
  old_vector = pc::getvect(kKeyboardInterrupt);
  pc::setvect(kKeyboardInterrupt, KeyBoard);
}

void PopInterrupt() { pc::setvect(kKeyboardInterrupt, old_vector); }

void KeyBoard() {
  pc::disable();
  const std::uint8_t code = pc::inportb(kKeyboardPort);
  const std::uint8_t k = code & kKeyNumber;
  if (code < kBreak && scan[k] == 0) {
    scan[k] = 1;
    asc[k] = 1;
    keyValue = k;
  } else if (code >= kBreak) {
    scan[k] = 0;
  }
  pc::enable();

  // Head and tail equal: the BIOS stores at most this event's character.
  LowByte(pc::bda.buffer_head) = kEmptyBuffer;
  LowByte(pc::bda.buffer_tail) = kEmptyBuffer;
  old_vector();

  SHIFT_L = *p & kShiftL;
  SHIFT_R = *p & kShiftR;
  SHIFT = (SHIFT_L != 0 || SHIFT_R != 0) ? 1 : 0;
  ALT = *p & kAlt;
  ALT_L = *p & kAltL;
  ALT_R = (ALT != 0 && ALT_L == 0) ? 1 : 0;
  CTRL = *p & kCtrl;
  CTRL_L = *p & kCtrlL;
  CTRL_R = (CTRL != 0 && CTRL_L == 0) ? 1 : 0;
  CAPS = *p & kCaps;
  SCROLL = *p & kScroll;
  NUM = *p & kNum;
  INS = *p & kIns;
}

// Pairs of (character, key number) for a US keyboard, ended by (0, 0). A key
// with a shifted character has its plain pair first; letters are listed
// twice in lower case, their case comes from Scan2Asc's cap argument.
const std::int8_t codeConvTable[196] = {
    // 1 to 9, 0
    '1', 0x02, '2', 0x03, '3', 0x04, '4', 0x05, '5', 0x06,
    '6', 0x07, '7', 0x08, '8', 0x09, '9', 0x0A, '0', 0x0B,
    // the same keys shifted
    '!', 0x02, '@', 0x03, '#', 0x04, '$', 0x05, '%', 0x06,
    '^', 0x07, '&', 0x08, '*', 0x09, '(', 0x0A, ')', 0x0B,
    // a to z
    'a', 0x1E, 'b', 0x30, 'c', 0x2E, 'd', 0x20, 'e', 0x12, 'f', 0x21, 'g', 0x22,
    'h', 0x23, 'i', 0x17, 'j', 0x24, 'k', 0x25, 'l', 0x26, 'm', 0x32, 'n', 0x31,
    'o', 0x18, 'p', 0x19, 'q', 0x10, 'r', 0x13, 's', 0x1F, 't', 0x14, 'u', 0x16,
    'v', 0x2F, 'w', 0x11, 'x', 0x2D, 'y', 0x15, 'z', 0x2C,
    // a to z again, for the shifted occurrence
    'a', 0x1E, 'b', 0x30, 'c', 0x2E, 'd', 0x20, 'e', 0x12, 'f', 0x21, 'g', 0x22,
    'h', 0x23, 'i', 0x17, 'j', 0x24, 'k', 0x25, 'l', 0x26, 'm', 0x32, 'n', 0x31,
    'o', 0x18, 'p', 0x19, 'q', 0x10, 'r', 0x13, 's', 0x1F, 't', 0x14, 'u', 0x16,
    'v', 0x2F, 'w', 0x11, 'x', 0x2D, 'y', 0x15, 'z', 0x2C,
    // punctuation
    '`', 0x29, '-', 0x0C, '=', 0x0D, '\\', 0x2B, '[', 0x1A,
    ']', 0x1B, ';', 0x27, '\'', 0x28, ',', 0x33, '.', 0x34,
    // punctuation shifted, and the slash just before its shifted '?'
    '~', 0x29, '/', 0x35, '?', 0x35, '_', 0x0C, '+', 0x0D, '|', 0x2B,
    '{', 0x1A, '}', 0x1B, ':', 0x27, '"', 0x28, '<', 0x33, '>', 0x34,
    // space, carriage return, tab
    ' ', 0x39, '\r', 0x1C, '\t', 0x0F,
    // end mark
    0, 0,
};

std::int8_t Scan2Asc(std::int8_t scan, std::int8_t cap) {
  int count = SHIFT != 0 ? 2 : 1;
  int i = 0;
  for (; codeConvTable[i + 1] != 0; i += 2) {
    if (codeConvTable[i + 1] == scan) {
      if (count == 1) break;
      count = 1;
    }
  }
  std::int8_t c = codeConvTable[i];
  if (cap == 1 && c >= 'a' && c <= 'z') c = static_cast<std::int8_t>(c - 'a' + 'A');
  const auto u = static_cast<std::uint8_t>(c);
  if (u < 0x1E || u > 0x7F) c = 0;
  return c;
}

std::int8_t Asc2Scan(std::int8_t c) {
  int i = 0;
  while (codeConvTable[i] != 0 && codeConvTable[i] != c) i += 2;
  return codeConvTable[i + 1];
}

void CapsLock(std::int8_t set) { SetLock(kCaps, set); }
void NumLock(std::int8_t set) { SetLock(kNum, set); }
void ScrollLock(std::int8_t set) { SetLock(kScroll, set); }
void Insert(std::int8_t set) { SetLock(kIns, set); }
