// Key echo of two full-screen programs side by side: both run at once, each in
// an 80x25 pseudo-terminal, and get the same keys in turn, key by key (which
// of the two goes first changes with every key), so a machine that slows down
// for a moment slows both. A key's figure is the time from writing it to the
// first byte of the answer; the next key goes once the program has been quiet
// for --quiet milliseconds.
//
//   echo_pair [--quiet MS] [--cpu N] [--setup-a KEYS]... [--setup-b KEYS]... --type TEXT
//             -- PROGRAM_A [ARGS...] --- PROGRAM_B [ARGS...]
//
// --cpu N runs both programs on processor N only: on an otherwise idle
// machine a program answers faster or slower by the processor the scheduler
// puts it on (the one the driver itself runs on answers fastest), and pinned
// both find the same conditions.
//
// KEYS and TEXT take \r \n \e \t \\ and \xNN. Output: "a MS" and "b MS", one
// line per answered key of each program.

#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "key_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// UTF-8 text as its characters, each one key.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

struct Program {
  pid_t pid = -1;
  int master = -1;
  std::vector<std::string> setup;
  std::vector<char*> argv;
  int cpu = -1;

  bool start() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
          std::perror("sched_setaffinity");
          _exit(127);
        }
      }
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      std::perror("exec");
      _exit(127);
    }
    return true;
  }
  // Reads until the program has been quiet for quietMs; first, if given, gets
  // the time of the first byte. False when nothing came at all.
  bool settle(int quietMs, Clock::time_point* first = nullptr) const {
    bool any = false;
    char buffer[65536];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) return any;
      if (read(master, buffer, sizeof buffer) <= 0) return any;
      if (!any && first) *first = Clock::now();
      any = true;
    }
  }
  void end() const {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 100; ++waited) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      settle(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int quietMs = 30;
  std::string text;
  Program a, b;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string o = argv[i];
    if (o == "--") break;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "echo_pair: %s needs a value\n", o.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (o == "--quiet")
      quietMs = std::atoi(v.c_str());
    else if (o == "--cpu")
      a.cpu = b.cpu = std::atoi(v.c_str());
    else if (o == "--type")
      text = unescape(v);
    else if (o == "--setup-a")
      a.setup.push_back(unescape(v));
    else if (o == "--setup-b")
      b.setup.push_back(unescape(v));
    else {
      std::fprintf(stderr, "echo_pair: unknown option %s\n", o.c_str());
      return 2;
    }
  }
  Program* filling = &a;
  for (++i; i < argc; ++i) {
    if (std::string(argv[i]) == "---" && filling == &a) {
      filling = &b;
      continue;
    }
    filling->argv.push_back(argv[i]);
  }
  if (a.argv.empty() || b.argv.empty()) {
    std::fprintf(stderr, "echo_pair: two programs needed: -- A ... --- B ...\n");
    return 2;
  }
  if (!a.start() || !b.start()) {
    std::perror("forkpty");
    return 1;
  }
  for (Program* p : {&a, &b}) {
    p->settle(500);
    for (const auto& keys : p->setup) {
      if (write(p->master, keys.data(), keys.size()) < 0) return 1;
      p->settle(150);
    }
  }
  bool aFirst = true;
  for (const auto& key : characters(text)) {
    for (Program* p : aFirst ? std::vector<Program*>{&a, &b} : std::vector<Program*>{&b, &a}) {
      const auto sent = Clock::now();
      Clock::time_point answered;
      if (write(p->master, key.data(), key.size()) < 0) return 1;
      if (p->settle(quietMs, &answered)) {
        std::printf("%s %.4f\n", p == &a ? "a" : "b",
                    std::chrono::duration<double, std::milli>(answered - sent).count());
      }
    }
    aFirst = !aFirst;
  }
  a.end();
  b.end();
  return 0;
}
