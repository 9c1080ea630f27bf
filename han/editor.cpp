// HAN: the one-line text editor.
#include "han/han.h"
#include "key/key.h"
#include "key/keys.h"

#include <algorithm>
#include <cstring>

namespace {

// Pauses after an action, so that a held key repeats at a steady rate.
constexpr unsigned kMovePauseMs = 150;
constexpr unsigned kJumpPauseMs = 200;
constexpr unsigned kErasePauseMs = 120;

// The last key pressed, taken and cleared with the keyboard interrupt held
// off, so that a key reported in between is not lost.
std::uint8_t TakeKey() {
  pc::disable();
  const std::uint8_t key = keyValue;
  keyValue = 0;
  pc::enable();
  return key;
}

}  // namespace

std::int16_t Hangul::In(char* in, std::int16_t len, std::int16_t x, std::int16_t y,
                        std::uint8_t charColor, std::uint8_t backColor, std::int8_t cur,
                        std::int8_t del, std::span<const EditKey> keys) {
  std::int8_t flag = 0;
  const std::size_t proposedBytes = std::strlen(in) + 1;
  auto pointer = static_cast<std::int8_t>(proposedBytes - 1);
  std::int8_t endPointer = pointer;
  int cx = x + pointer * xEsize;
  const int cy = y;
  const std::uint8_t curColor = ColorSearch(64, 64, 64);

  auto* old = static_cast<char*>(pc::farmalloc(proposedBytes));
  if (old == nullptr) return -1;  // as if cancelled: nothing drawn, text unchanged
  std::memcpy(old, in, proposedBytes);

  const auto cursorBar = [&](std::uint8_t color) {
    Bar(cx, cy + cur, cx + xEsize - 1, cy + cur + 1, static_cast<std::int8_t>(color));
  };
  // The field as wide as the text before the edit, plus one cell.
  const auto clearField = [&] {
    Bar(x, y + del, x + (endPointer + 1) * xEsize, y + del + yEsize + 2,
        static_cast<std::int8_t>(backColor));
  };
  const auto drawText = [&] { Out(in, x, y, charColor, 0); };
  const auto moveCursor = [&](int to, unsigned pauseMs) {
    flag = 1;
    cursorBar(backColor);
    pointer = static_cast<std::int8_t>(to);
    cx = x + pointer * xEsize;
    cursorBar(curColor);
    pc::delay(pauseMs);
  };

  drawText();
  char ascii = 0;
  const EditKey* callerKey = nullptr;  // pressed, waiting like a typed character
  for (;;) {
    pc::Idle();
    if (const std::uint8_t key = TakeKey(); key != 0) {
      ascii = Scan2Asc(static_cast<std::int8_t>(key), 1);
      const auto own = std::ranges::find(keys, key, &EditKey::key);
      callerKey = own == keys.end() ? nullptr : &*own;
    }
    if (scan[kEsc] != 0) {
      std::memcpy(in, old, proposedBytes);
      pc::farfree(old);
      return -1;
    }
    if (scan[kEnter] != 0) {
      pc::farfree(old);
      return 0;
    }

    if (scan[kLeft] != 0 && pointer > 0) {
      moveCursor(pointer - 1, kMovePauseMs);
    } else if (scan[kRight] != 0 && pointer < endPointer) {
      moveCursor(pointer + 1, kMovePauseMs);
    } else if (scan[kEnd] != 0) {
      moveCursor(endPointer, kJumpPauseMs);
    } else if (scan[kHome] != 0) {
      moveCursor(0, kJumpPauseMs);
    } else if (scan[kDel] != 0 && pointer < std::max<int>(len, 12)) {  // also in long fields
      flag = 1;
      const bool removed = pointer < endPointer;
      if (removed) std::memmove(in + pointer, in + pointer + 1, endPointer - pointer);
      clearField();
      drawText();
      cursorBar(curColor);
      if (removed) --endPointer;
      pc::delay(kErasePauseMs);
    } else if (scan[kBackspace] != 0 && pointer > 0) {
      flag = 1;
      std::memmove(in + pointer - 1, in + pointer, endPointer - pointer + 1);
      clearField();
      drawText();
      --pointer;
      --endPointer;
      cx = x + pointer * xEsize;
      cursorBar(curColor);
      pc::delay(kErasePauseMs);
    } else if (ascii != 0) {
      clearField();
      if (flag == 0) {
        // The first character typed replaces the proposed text.
        std::memset(in, 0, endPointer + 1);
        pointer = endPointer = 0;
        cx = x;
        flag = 1;
      }
      // A full text takes nothing more at its end; inserting inside it pushes
      // its last character off the end.
      const bool fullAtEnd = endPointer == len && pointer == endPointer;
      if (!fullAtEnd) {
        if (pointer < endPointer) {
          std::memmove(in + pointer + 1, in + pointer, endPointer - pointer + 1);
        }
        in[pointer] = ascii;
        ++pointer;
        ++endPointer;
        if (endPointer > len) endPointer = static_cast<std::int8_t>(len);
        in[endPointer] = 0;
        cx += xEsize;
      }
      drawText();
      ascii = 0;
    } else if (callerKey != nullptr) {
      clearField();
      callerKey->edit(in, len);
      flag = 1;
      pointer = endPointer = static_cast<std::int8_t>(std::strlen(in));
      cx = x + pointer * xEsize;
      drawText();
      callerKey = nullptr;
    }
    cursorBar(curColor);
  }
}
