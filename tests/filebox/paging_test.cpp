// The chooser's paging over every list of 0 to 20 entries (and the full
// list of 100) and every place the window and the current entry can stand,
// against the rule told in words below, worked out from what the window
// shows rather than from the chooser's own clamps.
#include "filebox/paging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const ListPosition& p, std::ostream* out) {
  *out << "(startNum " << p.startNum << ", crntNum " << p.crntNum << ")";
}

namespace {

constexpr int kRowsShown = 8;

std::string Text(const std::optional<ListPosition>& p) {
  if (!p) return "passed over";
  return ::testing::PrintToString(*p);
}

// The list's last entry: numFile - 1, but never the hidden entry 0.
int LastEntry(int numFile) {
  int last = 1;
  while (last + 1 <= numFile - 1) ++last;
  return last;
}

// The first row of the window that ends on the list's last entry; entry 1
// when the whole list fits in the window.
int EndWindow(int numFile) {
  int start = 1;
  while (start + kRowsShown - 1 < numFile - 1) ++start;
  return start;
}

bool Shows(ListPosition p, int entry) { return entry >= p.startNum && entry < p.startNum + kRowsShown; }

// The rule:
// - Down: passed over on the list's last entry or past it. Otherwise the
//   next entry becomes the current one; the window moves one entry down
//   only when the new current entry would leave it.
// - Up: passed over on entry 1. Otherwise the entry before, the window
//   moving one entry up only when that entry would leave it.
// - Page Down: always acts. Window and current entry each go 8 entries
//   down, but the current entry stands at most on the last entry and the
//   window at most where it ends on the last entry (a position that a
//   longer list left behind comes back to the list's end).
// - Page Up: passed over on entry 1. Otherwise both go 8 entries up, but
//   not above entry 1.
// - End: always acts. The current entry is the last entry, the window the
//   one that ends on it.
// - Home: passed over on entry 1. Otherwise both are entry 1.
// - Wheel down: passed over when the window already shows the last entry
//   (or rows past it). Otherwise the window moves one entry down; a current
//   entry that would leave it goes along in the window's first row.
// - Wheel up: passed over when the window starts at entry 1. Otherwise the
//   window moves one entry up; a current entry that would leave it goes
//   along in the window's last row.
std::optional<ListPosition> Rule(ListMove move, int numFile, ListPosition p) {
  const int last = LastEntry(numFile);
  switch (move) {
    case ListMove::kDown: {
      if (p.crntNum >= numFile - 1) return std::nullopt;
      ListPosition next{p.startNum, p.crntNum + 1};
      if (!Shows(next, next.crntNum)) ++next.startNum;
      return next;
    }
    case ListMove::kUp: {
      if (p.crntNum == 1) return std::nullopt;
      ListPosition next{p.startNum, p.crntNum - 1};
      if (!Shows(next, next.crntNum)) --next.startNum;
      return next;
    }
    case ListMove::kPageDown:
      return ListPosition{std::min(p.startNum + kRowsShown, EndWindow(numFile)),
                          std::min(p.crntNum + kRowsShown, last)};
    case ListMove::kPageUp:
      if (p.crntNum == 1) return std::nullopt;
      return ListPosition{std::max(p.startNum - kRowsShown, 1), std::max(p.crntNum - kRowsShown, 1)};
    case ListMove::kEnd:
      return ListPosition{EndWindow(numFile), last};
    case ListMove::kHome:
      if (p.crntNum == 1) return std::nullopt;
      return ListPosition{1, 1};
    case ListMove::kWheelDown: {
      if (Shows(p, numFile - 1) || p.startNum > numFile - 1) return std::nullopt;
      ListPosition next{p.startNum + 1, p.crntNum};
      if (!Shows(next, next.crntNum)) next.crntNum = next.startNum;
      return next;
    }
    case ListMove::kWheelUp: {
      if (p.startNum == 1) return std::nullopt;
      ListPosition next{p.startNum - 1, p.crntNum};
      if (!Shows(next, next.crntNum)) next.crntNum = next.startNum + kRowsShown - 1;
      return next;
    }
  }
  return std::nullopt;
}

const char* Name(ListMove move) {
  switch (move) {
    case ListMove::kDown: return "Down";
    case ListMove::kUp: return "Up";
    case ListMove::kPageDown: return "Page Down";
    case ListMove::kPageUp: return "Page Up";
    case ListMove::kEnd: return "End";
    case ListMove::kHome: return "Home";
    case ListMove::kWheelDown: return "wheel down";
    case ListMove::kWheelUp: return "wheel up";
  }
  return "?";
}

constexpr ListMove kMoves[] = {ListMove::kDown,  ListMove::kUp,  ListMove::kPageDown,  ListMove::kPageUp,
                               ListMove::kEnd,   ListMove::kHome, ListMove::kWheelDown, ListMove::kWheelUp};

// Every move from every position with the current entry in the window, on
// lists of 0 to 20 entries and the full one; positions past a list's end
// are those a longer list left behind.
TEST(ListPaging, EveryMoveFromEveryPositionFollowsTheRule) {
  std::vector<int> sizes;
  for (int numFile = 0; numFile <= 20; ++numFile) sizes.push_back(numFile);
  sizes.push_back(100);
  int differences = 0;
  for (const int numFile : sizes) {
    for (int startNum = 1; startNum <= std::max(22, numFile - kRowsShown); ++startNum) {
      for (int crntNum = startNum; crntNum < startNum + kRowsShown; ++crntNum) {
        for (const ListMove move : kMoves) {
          const ListPosition from{startNum, crntNum};
          const std::optional<ListPosition> got = MoveList(move, numFile, from);
          const std::optional<ListPosition> want = Rule(move, numFile, from);
          if (got != want && ++differences <= 20) {
            ADD_FAILURE() << Name(move) << " with numFile " << numFile << " from " << Text(from) << " gives "
                          << Text(got) << ", want " << Text(want);
          }
          // Whatever happens, the current entry stays in the window, and the
          // window between entry 1 and the list's room of 100 entries.
          if (got) {
            EXPECT_TRUE(got->startNum >= 1 && got->startNum + kRowsShown <= 100 && Shows(*got, got->crntNum))
                << Name(move) << " with numFile " << numFile << " from " << Text(from) << " gives " << Text(got);
          }
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// The walks a user makes, step by step, as the chooser's box shows them.
TEST(ListPaging, WalksThroughAList) {
  struct Walk {
    const char* what;
    int numFile;
    ListPosition from;
    std::vector<ListMove> moves;
    std::vector<std::optional<ListPosition>> after;
  };
  using M = ListMove;
  const Walk walks[] = {
      {"Page Down through 20 entries", 20, {1, 1}, {M::kPageDown, M::kPageDown, M::kPageDown},
       {ListPosition{9, 9}, ListPosition{12, 17}, ListPosition{12, 19}}},
      {"End on 5 entries", 5, {1, 1}, {M::kEnd, M::kHome}, {ListPosition{1, 4}, ListPosition{1, 1}}},
      {"entry 1 passes Up, Page Up and Home over", 20, {1, 1}, {M::kUp, M::kPageUp, M::kHome},
       {std::nullopt, std::nullopt, std::nullopt}},
      {"Down scrolls from the window's last row", 20, {3, 10}, {M::kDown, M::kUp},
       {ListPosition{4, 11}, ListPosition{4, 10}}},
      {"Up scrolls from the window's first row", 20, {4, 5}, {M::kUp, M::kUp}, {ListPosition{4, 4}, ListPosition{3, 3}}},
      {"Page Up from the end", 20, {12, 19}, {M::kPageUp, M::kPageUp}, {ListPosition{4, 11}, ListPosition{1, 3}}},
      {"the wheel takes the current entry along and stops at the end", 12, {1, 1},
       {M::kWheelDown, M::kWheelDown, M::kWheelDown, M::kWheelDown, M::kWheelUp},
       {ListPosition{2, 2}, ListPosition{3, 3}, ListPosition{4, 4}, std::nullopt, ListPosition{3, 4}}},
      {"an empty list keeps entry 1", 1, {1, 1}, {M::kDown, M::kPageDown, M::kEnd, M::kWheelDown},
       {std::nullopt, ListPosition{1, 1}, ListPosition{1, 1}, std::nullopt}},
      {"a root without entries keeps entry 1", 0, {1, 1}, {M::kPageDown, M::kEnd}, {ListPosition{1, 1}, ListPosition{1, 1}}},
      {"a position a longer list left", 5, {12, 19}, {M::kDown, M::kUp, M::kPageDown},
       {std::nullopt, ListPosition{12, 18}, ListPosition{1, 4}}},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    ListPosition at = w.from;
    for (std::size_t i = 0; i < w.moves.size(); ++i) {
      const std::optional<ListPosition> next = MoveList(w.moves[i], w.numFile, at);
      EXPECT_EQ(Text(next), Text(w.after[i])) << "after " << Name(w.moves[i]) << " (step " << i << ")";
      if (next) at = *next;
    }
  }
}

}  // namespace
