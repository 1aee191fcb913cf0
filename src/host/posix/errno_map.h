// What a POSIX error number means to the file services.
#pragma once

#include "host/platform.h"

namespace cartrix::host {

// The host error for errno after a refused open, create, read, write, seek or
// close. A missing file whose directory exists is kFileNotFound; callers
// that know a directory on the way is missing say kPathNotFound themselves.
// creating marks the creation of a new entry, where a lack of room means the
// directory cannot take it.
HostError HostErrorOf(int error, bool creating = false);

}  // namespace cartrix::host
