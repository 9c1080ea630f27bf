// pc::testing: the headless machine driven from inside a test.
#include "platform/testing.h"

#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>

namespace pc::testing {

namespace {

// The calls that need the headless backend get it here, so using one before Reset ends with a
// message rather than a null pointer.
detail::HeadlessBackend& Backend() {
  detail::HeadlessBackend* headless = detail::Headless();
  if (headless == nullptr) {
    std::fputs("pc::testing: used without pc::testing::Reset()\n", stderr);
    std::abort();
  }
  return *headless;
}

using Event = detail::HeadlessBackend::Event;

}  // namespace

void Reset() {
  // Set before the restart, so that the machine is already marked as a test's while it starts.
  detail::testing_machine = true;
  detail::TheMachine().Restart(
      detail::MakeHeadlessBackend(detail::HeadlessOptions{.from_environment = false}));
}

void SetHangLimit(std::uint64_t ms) { Backend().SetIdleLimit(ms); }

void SetSpinLimit(std::uint64_t ms) { Backend().SetSpinLimit(ms); }

std::uint64_t NowMs() { return detail::NowNs() / detail::kNsPerMs; }

void ScheduleKey(std::uint64_t at_ms, PcKey key, bool down) {
  Backend().Schedule(at_ms, Event::Key(key, down));
}

// Two separate events: a tap at 100 held for 120 goes down at 100 and up at 220. The press is
// scheduled first, which keeps the order even with a hold of 0.
void ScheduleTap(std::uint64_t at_ms, PcKey key, std::uint64_t hold_ms) {
  ScheduleKey(at_ms, key, true);
  ScheduleKey(at_ms + hold_ms, key, false);
}

void ScheduleBytes(std::uint64_t at_ms, const std::vector<std::uint8_t>& bytes) {
  Backend().Schedule(at_ms, Event::Bytes(bytes));
}

// The action is moved into the event and runs later, so whatever it captures by reference must
// still exist then.
void ScheduleAction(std::uint64_t at_ms, std::function<void()> action) {
  Backend().Schedule(at_ms, Event::Action(std::move(action)));
}

std::vector<Tone> Tones() { return Backend().Tones(detail::NowNs()); }

// A copy of the colours at this moment; later changes to the DAC do not show in it.
std::vector<std::uint8_t> Dac() {
  const auto& rgb = detail::TheMachine().dac.rgb;
  return {rgb.begin(), rgb.end()};
}

// Rendered from the machine's present state, not taken from the last picture presented, and
// without the check in Backend().
detail::Picture Screenshot() {
  detail::Picture picture;
  detail::RenderPicture(picture);
  return picture;
}

std::vector<std::uint8_t> ModeHistory() { return detail::TheMachine().mode_history; }

std::uint64_t Presentations() { return Backend().presentations(); }

std::string Title() { return Backend().title(); }

// Every negative count becomes -1, which stands for no limit; 0 makes the very next allocation
// fail.
void FailAllocations(int after) { detail::TheMachine().allocations_left = after < 0 ? -1 : after; }

}  // namespace pc::testing
