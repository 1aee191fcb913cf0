// The one place that knows the system: Windows translates line ends on
// standard output unless it is set to binary mode.
#include "stdout_binary.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace cartrix::svg {

void UseBinaryStandardOutput() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace cartrix::svg
