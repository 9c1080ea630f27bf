// The PC speaker (speaker.cpp). Internal to platform/.
#pragma once

namespace pc::detail {

// The speaker as the backend hears it.
struct Speaker {
  unsigned hz = 0;  // 0: silent
};

}  // namespace pc::detail
