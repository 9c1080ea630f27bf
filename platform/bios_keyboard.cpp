// The BIOS keyboard routine (INT 9 at power-on) and the BIOS data area.
//
//   0040h:0017h  shift-state word
//                 bit 0 right Shift   1 left Shift   2 Ctrl        3 Alt
//                     4 Scroll Lock   5 Num Lock     6 Caps Lock   7 Insert
//                     8 left Ctrl     9 left Alt    12 Scroll key held
//                    13 Num key held 14 Caps key held 15 Insert key held
//   0040h:001Ah  keyboard buffer head (offset in segment 0040h)
//   0040h:001Ch  keyboard buffer tail
//   0040h:001Eh  buffer: 16 words (scan code << 8 | character) up to 003Dh
//
// Per interrupt the routine reads one byte from port 60h. E0h marks the next
// code as a grey key (E0 1D right Ctrl, E0 38 right Alt); E1h starts the
// Pause sequence, whose next two bytes (1D 45 or 9D C5) are swallowed. The
// fake shifts E0 2A/E0 AA/E0 36/E0 B6 are ignored. Lock keys toggle on their
// make code only while their "held" bit is clear, so repeats do not toggle.
// Characters go to the buffer with the US layout; Alt with keypad digits
// types the character of that decimal number when Alt is released. Not
// modelled: Ctrl+Alt+Del, Ctrl+Break, SysRq, Print Screen's INT 5 and
// Pause's wait loop. Acknowledging the interrupt needs no work here.
#include "platform/machine.h"

namespace pc {

volatile BiosDataArea bda = {0, 0x1E, 0x1E, {}};

}  // namespace pc

namespace pc::detail {

namespace {

enum ShiftBit : std::uint16_t {
  kRightShift = 1u << 0,
  kLeftShift = 1u << 1,
  kCtrl = 1u << 2,
  kAlt = 1u << 3,
  kScrollLock = 1u << 4,
  kNumLock = 1u << 5,
  kCapsLock = 1u << 6,
  kInsert = 1u << 7,
  kLeftCtrl = 1u << 8,
  kLeftAlt = 1u << 9,
  kScrollHeld = 1u << 12,
  kNumHeld = 1u << 13,
  kCapsHeld = 1u << 14,
  kInsertHeld = 1u << 15,
};

constexpr std::uint16_t kBufferStart = 0x1E;
constexpr std::uint16_t kBufferEnd = 0x3E;

// The buffer words a key types: plain, with Shift, with Ctrl, with Alt.
// 0 types nothing.
struct KeyWords {
  std::uint16_t plain, shift, ctrl, alt;
};

constexpr int kCodes = 0x59;

constexpr bool IsLetter(int code) {
  return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) ||
         (code >= 0x2C && code <= 0x32);
}

constexpr std::array<KeyWords, kCodes> MakeMainKeys() {
  std::array<KeyWords, kCodes> k{};
  const auto w = [](int code, int ch) { return static_cast<std::uint16_t>(code << 8 | ch); };
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int row_start[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      const int code = row_start[r] + i;
      const int ch = rows[r][i];
      k[code] = {w(code, ch), w(code, ch - 'a' + 'A'), w(code, ch - 'a' + 1), w(code, 0)};
    }
  }
  // Digit row: Alt gives 78h..83h as the scan code.
  const char digits[] = "1234567890-=";
  const char shifted[] = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) {
    const int code = 0x02 + i;
    k[code] = {w(code, digits[i]), w(code, shifted[i]), 0, w(0x78 + i, 0)};
  }
  k[0x03].ctrl = w(0x03, 0x00);
  k[0x07].ctrl = w(0x07, 0x1E);
  k[0x0C].ctrl = w(0x0C, 0x1F);
  k[0x01] = {w(0x01, 0x1B), w(0x01, 0x1B), w(0x01, 0x1B), w(0x01, 0)};
  k[0x0E] = {w(0x0E, 0x08), w(0x0E, 0x08), w(0x0E, 0x7F), w(0x0E, 0)};
  k[0x0F] = {w(0x0F, 0x09), w(0x0F, 0), w(0x94, 0), w(0xA5, 0)};
  k[0x1A] = {w(0x1A, '['), w(0x1A, '{'), w(0x1A, 0x1B), w(0x1A, 0)};
  k[0x1B] = {w(0x1B, ']'), w(0x1B, '}'), w(0x1B, 0x1D), w(0x1B, 0)};
  k[0x1C] = {w(0x1C, 0x0D), w(0x1C, 0x0D), w(0x1C, 0x0A), w(0x1C, 0)};
  k[0x27] = {w(0x27, ';'), w(0x27, ':'), 0, w(0x27, 0)};
  k[0x28] = {w(0x28, '\''), w(0x28, '"'), 0, w(0x28, 0)};
  k[0x29] = {w(0x29, '`'), w(0x29, '~'), 0, w(0x29, 0)};
  k[0x2B] = {w(0x2B, '\\'), w(0x2B, '|'), w(0x2B, 0x1C), w(0x2B, 0)};
  k[0x33] = {w(0x33, ','), w(0x33, '<'), 0, w(0x33, 0)};
  k[0x34] = {w(0x34, '.'), w(0x34, '>'), 0, w(0x34, 0)};
  k[0x35] = {w(0x35, '/'), w(0x35, '?'), 0, w(0x35, 0)};
  k[0x37] = {w(0x37, '*'), w(0x37, '*'), w(0x96, 0), w(0x37, 0)};
  k[0x39] = {w(0x39, ' '), w(0x39, ' '), w(0x39, ' '), w(0x39, ' ')};
  for (int i = 0; i < 10; ++i) {  // F1-F10
    k[0x3B + i] = {w(0x3B + i, 0), w(0x54 + i, 0), w(0x5E + i, 0), w(0x68 + i, 0)};
  }
  // Keypad as cursor keys (Num Lock and Shift agree); digits are below.
  const std::uint16_t pad_ctrl[] = {0x77, 0x8D, 0x84, 0x8E, 0x73, 0x8F, 0x74,
                                    0x90, 0x75, 0x91, 0x76, 0x92, 0x93};
  for (int i = 0; i < 13; ++i) {
    const int code = 0x47 + i;
    k[code] = {w(code, 0), w(code, 0), w(pad_ctrl[i], 0), 0};
  }
  k[0x4C].plain = k[0x4C].shift = 0;
  k[0x4A] = {w(0x4A, '-'), w(0x4A, '-'), w(0x8E, 0), w(0x4A, 0)};
  k[0x4E] = {w(0x4E, '+'), w(0x4E, '+'), w(0x90, 0), w(0x4E, 0)};
  k[0x56] = {w(0x56, '\\'), w(0x56, '|'), 0, 0};
  k[0x57] = {w(0x85, 0), w(0x87, 0), w(0x89, 0), w(0x8B, 0)};
  k[0x58] = {w(0x86, 0), w(0x88, 0), w(0x8A, 0), w(0x8C, 0)};
  return k;
}

constexpr std::array<KeyWords, kCodes> kMainKeys = MakeMainKeys();

// The keypad's characters, 47h..53h.
constexpr char kPadDigits[] = "789-456+1230.";
// The digit value of a keypad key for Alt entry, or -1.
constexpr int kPadValue[13] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, -1};

// Grey keys after E0h.
KeyWords GreyKey(int code) {
  const auto w = [](int scan, int ch) { return static_cast<std::uint16_t>(scan << 8 | ch); };
  switch (code) {
    case 0x1C: return {w(0xE0, 0x0D), w(0xE0, 0x0D), w(0xE0, 0x0A), w(0xA6, 0)};
    case 0x35: return {w(0xE0, '/'), w(0xE0, '/'), w(0x95, 0), w(0xA4, 0)};
    case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D:
    case 0x4F: case 0x50: case 0x51: case 0x52: case 0x53: {
      const KeyWords pad = kMainKeys[code];
      return {w(code, 0xE0), w(code, 0xE0), static_cast<std::uint16_t>(pad.ctrl | 0xE0),
              w(code + 0x50, 0)};
    }
    default:
      return {0, 0, 0, 0};
  }
}

void SetBit(std::uint16_t bit, bool on) {
  const std::uint16_t word = bda.shift_state;
  bda.shift_state = static_cast<std::uint16_t>(on ? word | bit : word & ~bit);
}

bool Has(std::uint16_t bit) { return (bda.shift_state & bit) != 0; }

// A lock key: toggles on its first make code, not on the repeats.
void Lock(bool release, std::uint16_t lock, std::uint16_t held) {
  if (release) {
    SetBit(held, false);
  } else if (!Has(held)) {
    SetBit(held, true);
    SetBit(lock, !Has(lock));
  }
}

void Store(std::uint16_t word) {
  std::uint16_t tail = bda.buffer_tail;
  if (tail < kBufferStart || tail >= kBufferEnd || (tail & 1) != 0) {
    // Pointers out of the buffer: start again with an empty one.
    bda.buffer_head = kBufferStart;
    tail = kBufferStart;
  }
  std::uint16_t next = static_cast<std::uint16_t>(tail + 2);
  if (next == kBufferEnd) next = kBufferStart;
  if (next == bda.buffer_head) return;  // full: the key is lost
  bda.buffer[(tail - kBufferStart) / 2] = word;
  bda.buffer_tail = next;
}

void UpdateCtrlAlt(const BiosKeyboard& k) {
  SetBit(kLeftCtrl, k.left_ctrl);
  SetBit(kCtrl, k.left_ctrl || k.right_ctrl);
  SetBit(kLeftAlt, k.left_alt);
  SetBit(kAlt, k.left_alt || k.right_alt);
}

}  // namespace

void ResetBiosDataArea() {
  bda.shift_state = 0;
  bda.buffer_head = kBufferStart;
  bda.buffer_tail = kBufferStart;
  for (auto& word : bda.buffer) word = 0;
}

void BiosKeyboardRoutine() {
  BiosKeyboard& k = TheMachine().bios_keyboard;
  const std::uint8_t byte = inportb(0x60);
  if (byte == 0xE0) {
    k.e0 = true;
    return;
  }
  if (byte == 0xE1) {
    k.e1_left = 2;
    return;
  }
  if (k.e1_left > 0) {
    --k.e1_left;
    return;
  }
  const bool grey = k.e0;
  k.e0 = false;
  const int code = byte & 0x7F;
  const bool release = (byte & 0x80) != 0;

  switch (code) {
    case 0x2A:
      if (!grey) SetBit(kLeftShift, !release);
      return;
    case 0x36:
      if (!grey) SetBit(kRightShift, !release);
      return;
    case 0x1D:
      (grey ? k.right_ctrl : k.left_ctrl) = !release;
      UpdateCtrlAlt(k);
      return;
    case 0x38:
      (grey ? k.right_alt : k.left_alt) = !release;
      UpdateCtrlAlt(k);
      if (release && !Has(kAlt) && k.alt_number != 0) {
        Store(k.alt_number);
        k.alt_number = 0;
      }
      return;
    case 0x3A:
      Lock(release, kCapsLock, kCapsHeld);
      return;
    case 0x45:
      Lock(release, kNumLock, kNumHeld);
      return;
    case 0x46:
      if (!grey) Lock(release, kScrollLock, kScrollHeld);
      return;
    default:
      break;
  }
  if (code >= kCodes) return;

  const bool shift = Has(kLeftShift) || Has(kRightShift);
  const bool pad = !grey && code >= 0x47 && code <= 0x53;
  const bool pad_digits = pad && (Has(kNumLock) != shift);
  if (code == 0x52) {  // Insert toggles; keypad 0 typing a digit does not
    if (release) {
      SetBit(kInsertHeld, false);
    } else if ((grey || !pad_digits) && !Has(kInsertHeld)) {
      SetBit(kInsertHeld, true);
      SetBit(kInsert, !Has(kInsert));
    }
  }
  if (release) return;

  if (pad && Has(kAlt) && !Has(kCtrl)) {
    const int value = kPadValue[code - 0x47];
    if (value >= 0) {
      k.alt_number = static_cast<std::uint8_t>(k.alt_number * 10 + value);
      return;
    }
  }
  const KeyWords words = grey ? GreyKey(code) : kMainKeys[code];
  std::uint16_t word;
  if (Has(kAlt)) {
    word = words.alt;
  } else if (Has(kCtrl)) {
    word = words.ctrl;
  } else if (pad_digits) {
    word = static_cast<std::uint16_t>(code << 8 | kPadDigits[code - 0x47]);
  } else if (IsLetter(code) && !grey) {
    word = shift != Has(kCapsLock) ? words.shift : words.plain;
  } else {
    word = shift ? words.shift : words.plain;
  }
  if (word != 0) Store(word);
}

// ---- Services for backends -------------------------------------------------

void SetLockStates(bool caps, bool num, bool scroll) {
  SetBit(kCapsLock, caps);
  SetBit(kNumLock, num);
  SetBit(kScrollLock, scroll);
}

}  // namespace pc::detail
