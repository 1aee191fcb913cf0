// The host services one run uses, held together: the platform, the file
// channels and the console.
#pragma once

#include <functional>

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
  // While breaks are held, a break at a step boundary does not end the run:
  // CheckBreak keeps the signal of the first one in heldBreak, and the run
  // stops where it can stop cleanly. Later ones are ignored.
  bool holdBreaks = false;
  int heldBreak = 0;
  // What the ending sequence does last before it lets the folder go, every
  // channel closed by then: a run that fails while it follows its log puts
  // its last live status in place this way. It raises nothing.
  std::function<void()> lastWrite;
};

}  // namespace cartrix::host
