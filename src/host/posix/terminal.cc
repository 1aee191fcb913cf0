// One raw key read from a terminal, its settings restored afterwards.
#include "host/posix/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/posix/break_signals.h"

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
  for (;;) {
    if (!BreakSignals::WaitReadable(fd)) {
      // A shutdown (SIGTERM, SIGHUP) ends the wait; the break key, sent from
      // elsewhere since the terminal's own Ctrl-C is a key now, does not.
      const int signal = BreakSignals::Take();
      if (signal == SIGTERM || signal == SIGHUP) break;
      continue;
    }
    char key;
    const ssize_t got = ::read(fd, &key, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    break;  // a key, or a terminal that has gone
  }
  while (::tcsetattr(fd, TCSANOW, &saved) != 0 && errno == EINTR) {
  }
}

}  // namespace cartrix::host
