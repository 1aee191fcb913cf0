// Entry point of cartrix.exe: wires the Windows host to the run driver. The
// arguments come as Windows split the command line, in UTF-16.
#include "driver/run_driver.h"
#include "host/windows/windows_platform.h"

int wmain(int argc, wchar_t** argv) {
  cartrix::host::WindowsPlatform platform(argc, argv);
  const int status = cartrix::driver::RunCartrix(platform);
  platform.PauseIfAlone();
  return status;
}
