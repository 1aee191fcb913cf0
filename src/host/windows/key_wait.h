// The key prompt's wait and the pause at the end of a run started from
// Explorer, over a console device.
#pragma once

#include "host/windows/console_device.h"

namespace cartrix::host {

// Drops keys typed ahead and waits for one key press (Ctrl-C included, as
// processed input is off meanwhile), or for a close of the console; then
// puts the input mode back as it was.
void WaitForOneKey(ConsoleDevice& console);

// Whether the process is alone on its console with both standard streams on
// it: started from Explorer, whose console window closes with the process.
bool AloneOnConsole(ConsoleDevice& console);

}  // namespace cartrix::host
