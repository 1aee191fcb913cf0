// The key prompt's wait on a terminal.
#pragma once

namespace cartrix::host {

// On a terminal fd: drops the keys typed ahead, waits for one key press with
// no echo and no signal keys (Ctrl-C is an ordinary key), then puts the
// terminal's settings back exactly. Does nothing when fd is no terminal.
void WaitForKeyOn(int fd);

}  // namespace cartrix::host
