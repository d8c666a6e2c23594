// Runs a full-screen program in an 80x25 pseudo-terminal, sends it keys one
// step at a time and counts the bytes it writes in answer to each step.
//
//   terminal_pty [--rows N] [--cols N] [--quiet MS] [--setup KEYS]... --type TEXT
//                [--quit KEYS] -- PROGRAM [ARGS...]
//
// KEYS and TEXT take \r \n \e \t \\ and \xNN. --setup steps run first (their
// output is not counted), then every byte-sequence character of TEXT is one
// step, then --quit. A step ends when the program has been quiet for --quiet
// milliseconds (default 150). Output: one line per typed character (the
// character, its byte count, and the milliseconds from writing it to the first
// byte of the answer), then "median N", "mean N.N", "total N".

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "key_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads until the program has been quiet for quietMs; returns the byte count.
// firstByte, if given, gets the time the first byte was read.
std::size_t settle(int fd, int quietMs, std::string* keep = nullptr, Clock::time_point* firstByte = nullptr) {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, quietMs);
    if (n <= 0) return total;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return total;
    if (firstByte && total == 0) *firstByte = Clock::now();
    total += static_cast<std::size_t>(got);
    if (keep) keep->append(buffer, static_cast<std::size_t>(got));
  }
}

// Splits UTF-8 text into characters, each one typed step.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xF0)
      len = 4;
    else if (b >= 0xE0)
      len = 3;
    else if (b >= 0xC0)
      len = 2;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 25, cols = 80, quietMs = 150;
  std::vector<std::string> setup;
  std::string text, quit;
  bool verbose = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc && a != "--verbose") {
      std::fprintf(stderr, "terminal_pty: %s needs a value\n", a.c_str());
      return 2;
    }
    if (a == "--rows")
      rows = std::atoi(argv[++i]);
    else if (a == "--cols")
      cols = std::atoi(argv[++i]);
    else if (a == "--quiet")
      quietMs = std::atoi(argv[++i]);
    else if (a == "--setup")
      setup.push_back(unescape(argv[++i]));
    else if (a == "--type")
      text = unescape(argv[++i]);
    else if (a == "--quit")
      quit = unescape(argv[++i]);
    else if (a == "--verbose")
      verbose = true;
    else {
      std::fprintf(stderr, "terminal_pty: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "terminal_pty: no program given\n");
    return 2;
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    execvp(argv[i], argv + i);
    std::perror("exec");
    _exit(127);
  }
  const std::size_t start = settle(master, 500);
  std::printf("start %zu\n", start);
  for (const auto& s : setup) {
    if (write(master, s.data(), s.size()) < 0) return 1;
    settle(master, quietMs);
  }
  std::vector<std::size_t> counts;
  for (const auto& c : characters(text)) {
    const auto sent = Clock::now();
    auto answered = sent;
    if (write(master, c.data(), c.size()) < 0) return 1;
    std::string seen;
    counts.push_back(settle(master, quietMs, verbose ? &seen : nullptr, &answered));
    std::printf("%s %zu %.4f",
                c == " "    ? "SPACE"
                : c == "\r" ? "ENTER"
                            : c.c_str(),
                counts.back(), std::chrono::duration<double, std::milli>(answered - sent).count());
    if (verbose) {
      std::printf("  ");
      for (unsigned char b : seen) {
        if (b == 0x1b)
          std::printf("\\e");
        else if (b < 0x20 || b == 0x7f)
          std::printf("\\x%02x", b);
        else
          std::printf("%c", b);
      }
    }
    std::printf("\n");
  }
  if (!quit.empty()) {
    for (const auto& c : characters(quit)) {
      if (write(master, c.data(), c.size()) < 0) break;
      settle(master, quietMs);
    }
  }
  int status = 0;
  for (int waited = 0; waited < 40 && waitpid(child, &status, WNOHANG) == 0; ++waited) settle(master, 50);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }
  if (counts.empty()) return 0;
  std::vector<std::size_t> sorted = counts;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median =
      n % 2 ? static_cast<double>(sorted[n / 2]) : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
  std::size_t total = 0;
  for (auto c : counts) total += c;
  std::printf("median %g\nmean %.1f\ntotal %zu\n", median,
              static_cast<double>(total) / static_cast<double>(n), total);
  return 0;
}
