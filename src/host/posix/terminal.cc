// One raw key read from a terminal, its settings restored afterwards.
#include "host/posix/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace cartrix::host {

void WaitForKeyOn(int fd) {
  termios saved;
  if (::tcgetattr(fd, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return;
  ::tcflush(fd, TCIFLUSH);
  char key;
  while (::read(fd, &key, 1) < 0 && errno == EINTR) {
  }
  while (::tcsetattr(fd, TCSANOW, &saved) != 0 && errno == EINTR) {
  }
}

}  // namespace cartrix::host
