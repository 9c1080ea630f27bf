// KEY: the keyboard interrupt routine, the key state it keeps, key
// translation and the lock keys.
//
// The state below is written by KeyBoard at interrupt time and polled by the
// program; every item is one byte or one int, read afresh on every test.
#pragma once

#include <cstdint>

#include "platform/pc.h"

extern volatile std::uint8_t keyValue;       // key number of the last key that went down
extern volatile std::uint16_t* const p;      // BIOS shift-state word, 0040h:0017h
extern volatile std::uint8_t scan[128];      // 1 while key k is held
extern volatile std::uint8_t asc[128];       // 1 once key k has gone down

extern volatile int CTRL;
extern volatile int CTRL_L;
extern volatile int CTRL_R;
extern volatile int ALT;
extern volatile int ALT_L;
extern volatile int ALT_R;
extern volatile int SHIFT;
extern volatile int SHIFT_L;
extern volatile int SHIFT_R;
extern volatile int CAPS;
extern volatile int SCROLL;
extern volatile int NUM;
extern volatile int INS;

extern pc::InterruptHandler old_vector;

void SetInterrupt();
void PopInterrupt();
void KeyBoard();

// Ties the keyboard routine's lifetime to an object.
class Key {
 public:
  Key() { SetInterrupt(); }
  ~Key() { PopInterrupt(); }
};

extern const std::int8_t codeConvTable[196];

std::int8_t Scan2Asc(std::int8_t scan, std::int8_t cap);
std::int8_t Asc2Scan(std::int8_t c);
void CapsLock(std::int8_t set);
void NumLock(std::int8_t set);
void ScrollLock(std::int8_t set);
void Insert(std::int8_t set);
