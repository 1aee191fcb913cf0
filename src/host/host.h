// The host services one run uses, held together: the platform, the file
// channels and the console.
#pragma once

#include "host/ending/console.h"
#include "host/files/text_file.h"
#include "host/platform.h"

namespace cartrix::host {

struct Host {
  explicit Host(Platform& hostPlatform)
      : platform(hostPlatform), files(hostPlatform), console(hostPlatform) {}

  Platform& platform;
  TextFiles files;
  Console console;
};

}  // namespace cartrix::host
