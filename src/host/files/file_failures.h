// The failure number a refused host file call raises, by what the refusal
// means and by the call that met it.
#pragma once

#include "host/platform.h"

namespace cartrix::host {

enum class FileCall {
  kOpenRead,    // opening for Read
  kOpenWrite,   // opening or creating for Write
  kOpenAppend,  // opening or creating for Append
  kRead,        // reading, or moving the file position
  kWrite,       // writing, or cutting off a file's old content
  kClose,
};

int FileFailure(FileCall call, HostError error);

}  // namespace cartrix::host
