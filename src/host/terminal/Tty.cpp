#include "host/terminal/Tty.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "host/terminal/CrashSignals.h"

namespace zpa::terminal {

namespace {
sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, s);
  addTerminationSignals(set);
  return set;
}
}  // namespace

std::unique_ptr<Tty> Tty::open(std::string& problem) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    problem = "Standardeingabe und Standardausgabe müssen ein Terminal sein.";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    problem = "Die Einstellungen des Terminals lassen sich nicht lesen.";
    return nullptr;
  }
  const sigset_t set = watchedSignals();
  sigset_t old;
  if (sigprocmask(SIG_BLOCK, &set, &old) != 0) {
    problem = "Die Signale lassen sich nicht einrichten.";
    return nullptr;
  }
  const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    problem = "Die Signale lassen sich nicht einrichten.";
    return nullptr;
  }
  // A broken pipe shows as a failed write, not as a signal.
  ::signal(SIGPIPE, SIG_IGN);
  return std::make_unique<Tty>(Token{}, STDIN_FILENO, STDOUT_FILENO, fd, saved, old);
}

Tty::Tty(Token, int in, int out, int signalFd, const termios& saved, const sigset_t& oldMask)
    : in_(in), out_(out), signalFd_(signalFd), saved_(saved), oldMask_(oldMask) {}

Tty::~Tty() {
  restoreMode();
  // The run is over: a Ctrl+C typed once the terminal was given back, or any
  // signal that came after the end, must not end the program by that signal
  // when the mask opens again.
  takeSignals();
  ::close(signalFd_);
  sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

void Tty::enterRawMode() {
  termios raw = saved_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSAFLUSH, &raw);
  raw_ = true;
}

void Tty::restoreMode() {
  if (!raw_) return;
  // TCSAFLUSH: output is sent first, and input nobody read is thrown away.
  tcsetattr(in_, TCSAFLUSH, &saved_);
  raw_ = false;
}

TtySize Tty::size() const {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {25, 80};
  return {ws.ws_row, ws.ws_col};
}

bool Tty::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{out_, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

Tty::Wake Tty::wait(int timeoutMs) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {signalFd_, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Wake::TIMEOUT;
    if (fds[1].revents & POLLIN) return Wake::SIGNAL;
    return Wake::INPUT;  // POLLHUP and POLLERR too: the read tells
  }
}

bool Tty::read(std::string& into) {
  return read(into, false);
}

bool Tty::readWaiting(std::string& into) {
  return read(into, true);
}

bool Tty::read(std::string& into, bool waiting) {
  char buffer[4096];
  for (;;) {
    // What wait() has just seen is read without asking poll again: on a
    // terminal that hung up the read says so itself (0 or EIO).
    if (!std::exchange(waiting, false)) {
      pollfd p{in_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return true;
      if ((p.revents & POLLIN) == 0) return false;  // hung up, nothing left to read
    }
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buffer) return true;
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      return true;
    } else {
      return false;  // end of file or EIO: the terminal went away
    }
  }
}

TtySignals Tty::takeSignals() {
  TtySignals s;
  signalfd_siginfo info{};
  while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (static_cast<int>(info.ssi_signo)) {
      case SIGHUP:
        s.hangup = true;
        break;
      case SIGTERM:
      case SIGINT:
      case SIGQUIT:
        s.terminate = static_cast<int>(info.ssi_signo);
        break;
      case SIGWINCH:
        s.resize = true;
        break;
      case SIGTSTP:
        s.stop = true;
        break;
      case SIGCONT:
        s.resumed = true;
        break;
      default:
        // Every other signal that would end the process ends the run as SIGTERM does.
        if (const int signal = static_cast<int>(info.ssi_signo); isTerminationSignal(signal))
          s.terminate = signal;
        break;
    }
  }
  return s;
}

void Tty::stopProcess() {
  ::kill(::getpid(), SIGSTOP);
}

}  // namespace zpa::terminal
