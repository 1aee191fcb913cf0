// One run at a time in a maps folder: two runs that shared the staging file
// and the zone files would tear and mix each other's records, so a run holds
// the working folder while it has files open there.
#pragma once

#include "host/host.h"

namespace cartrix::host {

// Holds the working folder for this run; failure 70 when another run holds
// it. Where the file system cannot lock, the run goes on without the hold.
void HoldWorkingFolder(Host& host);

// Lets the folder go; nothing when it is not held.
void ReleaseWorkingFolder(Host& host);

}  // namespace cartrix::host
