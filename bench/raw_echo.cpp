// The least a full-screen program can do for a key: the terminal raw, each
// read written straight back. Beside the key-echo figures it shows how much
// of an answer's time is the pseudo-terminal and the scheduler, which no
// program can shorten.
#include <termios.h>
#include <unistd.h>

#include <cstddef>

int main() {
  termios t{};
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
  char buffer[256];
  for (;;) {
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (write(1, buffer, static_cast<std::size_t>(n)) != n) return 1;
  }
}
