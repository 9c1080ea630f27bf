// The INT 33h mouse driver: each service as a program calls it, after what
// the host's pointer did; and the BIOS timer count that times double clicks.
#include "platform/pc.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using pc::detail::PostMouseButton;
using pc::detail::PostMouseMove;
using pc::detail::PostMouseWheel;

// What MouseStatus reports: x, y, buttons.
std::vector<int> Status() {
  int x = 0, y = 0;
  const unsigned buttons = pc::MouseStatus(&x, &y);
  return {x, y, static_cast<int>(buttons)};
}

// Asking is not passive: it clears the button's count but keeps the place of the last press. The
// result is count, x, y, while Status puts the buttons last.
std::vector<int> Presses(int button) {
  int x = 0, y = 0;
  const unsigned n = pc::MousePresses(button, &x, &y);
  return {static_cast<int>(n), x, y};
}

std::vector<int> Releases(int button) {
  int x = 0, y = 0;
  const unsigned n = pc::MouseReleases(button, &x, &y);
  return {static_cast<int>(n), x, y};
}

// Each call returns the movement since the one before and starts again from zero, so a row can
// call it in its setup to discard earlier movement.
std::vector<int> Motion() {
  int dx = 0, dy = 0;
  pc::MouseMotion(&dx, &dy);
  return {dx, dy};
}

// One row of the table: `before` sets the scene on a freshly reset driver, then the vector from
// `call` must equal `result`, element by element.
struct Service {
  const char* what;
  std::function<void()> before;        // the host's pointer, earlier calls
  std::function<std::vector<int>()> call;
  std::vector<int> result;
};

TEST(MouseDriver, ServicesReportWhatThePointerDid) {
  const Service services[] = {
      {"reset: three buttons", [] {}, [] { return std::vector<int>{pc::MouseReset()}; }, {3}},
      {"reset: at the middle, no button", [] { PostMouseButton(pc::kMouseLeft, true); pc::MouseReset(); },
       Status, {160, 100, 1}},
      {"status follows the host pointer", [] { PostMouseMove(10, 20); }, Status, {10, 20, 0}},
      {"a host pointer beyond the screen is at its edge", [] { PostMouseMove(-5, 500); }, Status, {0, 199, 0}},
      {"buttons held, bit by bit",
       [] {
         // All three held would read 7; releasing left takes away bit 0 and leaves 6.
         PostMouseButton(pc::kMouseLeft, true);
         PostMouseButton(pc::kMouseRight, true);
         PostMouseButton(pc::kMouseMiddle, true);
         PostMouseButton(pc::kMouseLeft, false);
       },
       Status, {160, 100, 6}},
      {"set position", [] { pc::MouseSetPosition(300, 7); }, Status, {300, 7, 0}},
      {"set position beyond the screen: the first range is the screen",
       [] { pc::MouseSetPosition(400, 300); }, Status, {319, 199, 0}},
      {"set position before the screen", [] { pc::MouseSetPosition(-3, -4); }, Status, {0, 0, 0}},
      {"set position beyond the range is held inside it",
       [] {
         pc::MouseSetRangeX(100, 200);
         pc::MouseSetPosition(300, 7);
       },
       Status, {200, 7, 0}},
      {"a reversed range is the same range",
       [] {
         // Both pairs have their ends swapped and count as 100..200 and 50..150, so (10, 190) is
         // held at (100, 150).
         pc::MouseSetRangeX(200, 100);
         pc::MouseSetRangeY(150, 50);
         PostMouseMove(10, 190);
       },
       Status, {100, 150, 0}},
      {"a reversed range holds a pointer inside it where it is",
       [] {
         // A clamp that took the ends as given, without ordering them, would push 150 to 100 or
         // 200 even though it lies between them.
         pc::MouseSetRangeX(200, 100);
         pc::MouseSetRangeY(150, 50);
         PostMouseMove(150, 120);
       },
       Status, {150, 120, 0}},
      {"setting a range moves the pointer into it",
       [] {
         // The move comes first and nothing moves afterwards, so setting the range must itself
         // pull y from 190 to 99.
         PostMouseMove(10, 190);
         pc::MouseSetRangeY(0, 99);
       },
       Status, {10, 99, 0}},
      {"across too",
       [] {
         PostMouseMove(10, 190);
         pc::MouseSetRangeX(50, 99);
       },
       Status, {50, 190, 0}},
      {"presses counted, with the place of the last",
       [] {
         PostMouseMove(5, 6);
         PostMouseButton(pc::kMouseLeft, true);
         PostMouseButton(pc::kMouseLeft, false);
         PostMouseMove(7, 8);
         PostMouseButton(pc::kMouseLeft, true);
       },
       [] { return Presses(pc::kMouseLeft); }, {2, 7, 8}},
      {"a press is where the driver's pointer is, inside the range",
       [] {
         pc::MouseSetRangeX(100, 200);
         pc::MouseSetRangeY(50, 60);
         PostMouseMove(10, 190);
         PostMouseButton(pc::kMouseMiddle, true);
       },
       [] { return Presses(pc::kMouseMiddle); }, {1, 100, 60}},
      {"a release too",
       [] {
         // The press happens at (160, 100), before the ranges exist. The release must report its
         // own place: (300, 10) held to (20, 150).
         PostMouseButton(pc::kMouseMiddle, true);
         pc::MouseSetRangeX(0, 20);
         pc::MouseSetRangeY(150, 199);
         PostMouseMove(300, 10);
         PostMouseButton(pc::kMouseMiddle, false);
       },
       [] { return Releases(pc::kMouseMiddle); }, {1, 20, 150}},
      {"presses are cleared by asking; the last one's place stays",
       [] {
         PostMouseButton(pc::kMouseLeft, true);
         Presses(pc::kMouseLeft);
       },
       [] { return Presses(pc::kMouseLeft); }, {0, 160, 100}},
      {"a button already down is not pressed again",
       [] {
         PostMouseButton(pc::kMouseRight, true);
         PostMouseButton(pc::kMouseRight, true);
       },
       [] { return Presses(pc::kMouseRight); }, {1, 160, 100}},
      {"releases counted apart from presses, per button",
       [] {
         // The left button's release at the same spot must not raise the right button's count.
         PostMouseButton(pc::kMouseRight, true);
         PostMouseMove(40, 50);
         PostMouseButton(pc::kMouseRight, false);
         PostMouseButton(pc::kMouseLeft, true);
         PostMouseButton(pc::kMouseLeft, false);
       },
       [] { return Releases(pc::kMouseRight); }, {1, 40, 50}},
      {"no such button", [] { PostMouseButton(7, true); }, [] { return Presses(7); }, {0, 0, 0}},
      {"motion counts the host's moves, also beyond the range",
       [] {
         // The host goes from 160 to 100 to 130 across, -60 + 30 = -30, and from 100 to 90 down,
         // -10. Measured on the pointer held in 150..170, the horizontal sum would be -10.
         pc::MouseSetRangeX(150, 170);
         PostMouseMove(100, 100);
         PostMouseMove(130, 90);
       },
       Motion, {-30, -10}},
      {"motion stops at the screen's edge, where the host pointer leaves it",
       [] {
         // The first Motion() discards the way to (300, 100). The next move is cut off at (319,
         // 199), leaving 19 and 99 instead of 100 and 200.
         PostMouseMove(300, 100);
         Motion();
         PostMouseMove(400, 300);
       },
       Motion, {19, 99}},
      {"motion is cleared by asking",
       [] {
         PostMouseMove(100, 100);
         Motion();
       },
       Motion, {0, 0}},
      {"the wheel adds up and is cleared by asking",
       [] {
         // 3 - 1 gives 2. Braced initialisers run left to right, so the first read takes the 2 and
         // the second finds 0.
         PostMouseWheel(3);
         PostMouseWheel(-1);
       },
       [] { return std::vector<int>{pc::MouseWheel(), pc::MouseWheel()}; }, {2, 0}},
      {"the pointer is hidden after reset", [] {},
       [] { return std::vector<int>{pc::detail::MousePointerShown()}; }, {0}},
      {"one show undoes one hide",
       [] {
         // Counting hidden after reset as -1 and shown as 0, the steps give 0, -1, -2, -1: still
         // hidden.
         pc::MouseShow();
         pc::MouseHide();
         pc::MouseHide();
         pc::MouseShow();
       },
       [] { return std::vector<int>{pc::detail::MousePointerShown()}; }, {0}},
      {"shown, and more shows keep it shown",
       [] {
         pc::MouseShow();
         pc::MouseShow();
         pc::MouseShow();
         pc::MouseHide();
         pc::MouseShow();
       },
       [] { return std::vector<int>{pc::detail::MousePointerShown()}; }, {1}},
      {"shows beyond the first need no hides: one hide hides it",
       [] {
         // If the second show were counted as well, a single hide would leave the pointer visible.
         pc::MouseShow();
         pc::MouseShow();
         pc::MouseHide();
       },
       [] { return std::vector<int>{pc::detail::MousePointerShown()}; }, {0}},
      {"reset clears the counters",
       [] {
         PostMouseButton(pc::kMouseLeft, true);
         PostMouseWheel(2);
         PostMouseMove(0, 0);
         pc::MouseReset();
       },
       [] {
         // Separate statements fix the order: press count, x, y, then both motions, then the
         // wheel. The press place is zero too, though the press was at (160, 100).
         std::vector<int> all = Presses(pc::kMouseLeft);
         for (const int v : Motion()) all.push_back(v);
         all.push_back(pc::MouseWheel());
         return all;
       },
       {0, 0, 0, 0, 0, 0}},
  };
  for (const Service& service : services) {
    SCOPED_TRACE(service.what);
    // Every row starts with the pointer at (160, 100) and empty counters, so rows do not depend on
    // their order.
    pc::testing::Reset();
    pc::MouseReset();
    service.before();
    EXPECT_EQ(service.call(), service.result);
  }
}

// A tick lasts 65536 / 1193182 s, about 54.93 ms: 54 ms is short of one and 55 ms just past it.
TEST(BiosTimer, TicksAbout18Point2ASecond) {
  pc::testing::Reset();
  EXPECT_EQ(pc::BiosTicks(), 0u);
  pc::delay(54);
  EXPECT_EQ(pc::BiosTicks(), 0u);
  pc::delay(1);
  EXPECT_EQ(pc::BiosTicks(), 1u);
  // The 55 ms already spent are taken off to reach 10,000 ms in all, or 182.06 ticks. Ticks
  // rounded to 55 ms would give only 181.
  pc::delay(10'000 - 55);
  EXPECT_EQ(pc::BiosTicks(), 182u);
}

}  // namespace
