// The display's picture as a PNG file: the headless backend's snapshots.
#pragma once

#include <string>

#include "platform/backend.h"

namespace pc::detail {

// False when the file cannot be written.
bool WritePng(const Picture& picture, const std::string& host_path);

}  // namespace pc::detail
