/*
 * Routes the pc::detail calls for keys, locks, quitting and dropped files into one shared
 * FakeMachine, in call order within each list.
 */
#include "tests/sdl/fake_machine.h"

namespace gawi_test {

FakeMachine& Fake() {
  // Lives until the process ends, so records carry over between tests unless reset.
  static FakeMachine machine;
  return machine;
}

}  // namespace gawi_test

namespace pc::detail {

void PostKey(PcKey key, bool down) { gawi_test::Fake().keys.push_back({key, down}); }
void ReleaseAllKeys() { ++gawi_test::Fake().releases; }
void SetLockStates(bool caps, bool num, bool scroll) {
  gawi_test::Fake().locks.push_back({caps, num, scroll});
}
void FollowLockStates(bool caps, bool num, bool scroll) {
  gawi_test::Fake().followed.push_back({caps, num, scroll});
}
// The argument is discarded; only the number of calls is kept.
void RequestQuit(int) { ++gawi_test::Fake().quits; }
void DropFile(const std::string& host) { gawi_test::Fake().drops.push_back(host); }
// Mouse input leaves no record in Fake().
void PostMouseMove(int, int) {}
void PostMouseButton(int, bool) {}
void PostMouseWheel(int) {}
bool MousePointerShown() { return gawi_test::Fake().pointer_shown; }

}  // namespace pc::detail
