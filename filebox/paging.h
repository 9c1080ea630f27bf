// Where the chooser's keys and wheel move its list window: the next
// startNum and crntNum for each, decided apart from the drawing.
//
// The window shows 8 entries from startNum; the current entry crntNum is
// one of them. Entry 0 is never shown, so neither value goes below 1, also
// on a list with no entries (numFile 0 or 1).
#pragma once

#include <algorithm>
#include <optional>

struct ListPosition {
  int startNum;
  int crntNum;
  bool operator==(const ListPosition&) const = default;
};

enum class ListMove { kDown, kUp, kPageDown, kPageUp, kEnd, kHome, kWheelDown, kWheelUp };

inline constexpr int kListRows = 8;

// The position after `move` on a list of numFile entries, or nothing when
// the move's condition does not hold there and the key is passed over.
constexpr std::optional<ListPosition> MoveList(ListMove move, int numFile, ListPosition at) {
  int startNum = at.startNum;
  int crntNum = at.crntNum;
  switch (move) {
    case ListMove::kDown:
      if (crntNum >= numFile - 1) return std::nullopt;
      // From the window's last row the window scrolls along.
      if (crntNum - startNum == kListRows - 1) ++startNum;
      ++crntNum;
      break;
    case ListMove::kUp:
      if (crntNum <= 1) return std::nullopt;
      if (crntNum == startNum) --startNum;
      --crntNum;
      break;
    case ListMove::kPageDown:
      crntNum += kListRows;
      startNum += kListRows;
      if (crntNum >= numFile) crntNum = numFile - 1;
      if (startNum >= numFile - kListRows) startNum = numFile - kListRows;
      if (startNum < 1) startNum = 1;
      // An empty list keeps the current entry on the window's first row.
      if (crntNum < 1) crntNum = 1;
      break;
    case ListMove::kPageUp:
      if (crntNum <= 1) return std::nullopt;
      crntNum -= kListRows;
      startNum -= kListRows;
      if (crntNum < 1) crntNum = 1;
      if (startNum < 1) startNum = 1;
      break;
    case ListMove::kEnd:
      crntNum = numFile - 1;
      startNum = numFile - kListRows;
      if (startNum < 1) startNum = 1;
      if (crntNum < 1) crntNum = 1;
      break;
    case ListMove::kHome:
      if (crntNum <= 1) return std::nullopt;
      crntNum = 1;
      startNum = 1;
      break;
    // The wheel moves the window one entry while there are entries that
    // way, taking the current entry along at the window's edge.
    case ListMove::kWheelDown:
      if (startNum + kListRows >= numFile) return std::nullopt;
      ++startNum;
      crntNum = std::clamp(crntNum, startNum, startNum + kListRows - 1);
      break;
    case ListMove::kWheelUp:
      if (startNum <= 1) return std::nullopt;
      --startNum;
      crntNum = std::clamp(crntNum, startNum, startNum + kListRows - 1);
      break;
  }
  return ListPosition{startNum, crntNum};
}
