// Entry point: wires the POSIX host to the run driver.
#include "driver/run_driver.h"
#include "host/posix/posix_platform.h"

extern char** environ;

int main(int argc, char** argv) {
  cartrix::host::PosixPlatform platform(argc, argv, environ);
  return cartrix::driver::RunCartrix(platform);
}
