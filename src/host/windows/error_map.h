// Windows error codes (GetLastError) as the host's errors.
#pragma once

#include <cstdint>

#include "host/platform.h"

namespace cartrix::host {

HostError HostErrorOfWindows(std::uint32_t code);

}  // namespace cartrix::host
