// Stands in for the machine behind the SDL backend: records what the backend
// asks of it.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

namespace gawi_test {

struct KeyEvent {
  pc::PcKey key;
  bool down;
  bool operator==(const KeyEvent&) const = default;
};

struct LockStates {
  bool caps, num, scroll;
  bool operator==(const LockStates&) const = default;
};

struct FakeMachine {
  std::vector<KeyEvent> keys;
  std::vector<LockStates> locks;     // SetLockStates calls
  std::vector<LockStates> followed;  // FollowLockStates calls
  int releases = 0;  // ReleaseAllKeys calls
  int quits = 0;     // RequestQuit calls
  std::vector<std::string> drops;  // DropFile calls
  bool pointer_shown = true;  // what MousePointerShown answers
};

// Cleared by assigning FakeMachine{}.
FakeMachine& Fake();

}  // namespace gawi_test
