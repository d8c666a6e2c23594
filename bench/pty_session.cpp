// Runs a full-screen program in a pseudo-terminal, reads its screen through
// libvterm and steps through a script of keys and expected screens, timing
// the steps. Used by the terminal benchmarks in this folder.
//
//   pty_session [--rows N] [--cols N] [--latin1] [--timeout MS] STEP... -- PROGRAM [ARGS...]
//
// Steps, run in order:
//   --send KEYS     write KEYS (\r \n \e \t \\ and \xNN)
//   --expect TEXT   wait until the screen shows TEXT (UTF-8) on one row
//   --gone TEXT     wait until no row shows TEXT
//   --cursor R,C    wait until the cursor is at row R, column C (1-based)
//   --quiet MS      wait until the program has written nothing for MS ms
//   --sleep MS      go on reading for MS ms
//   --mark LABEL    print "LABEL MS": milliseconds since the last mark (or the start)
//   --last LABEL    print "LABEL MS": from the last mark (or the start) to the last
//                   byte the program wrote (after --quiet: the end of its output)
//   --rss LABEL     print "LABEL KB": the program's peak resident set so far
//   --cpu LABEL     print "LABEL MS": processor time the program used since the last --cpu
//   --probe TEXT    print "TEXT yes" or "TEXT no": whether the screen shows it now
//   --dump          print the screen
//   --exit          wait for the program to end
// At the end the program is ended (SIGTERM) if it still runs; "ended MS"
// says when it had gone (since its start) and "peak_rss_kb N" its peak memory. A step that waits longer than
// --timeout (default 10000 ms) ends the run with exit status 3.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "key_text.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string utf8(std::uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

struct Step {
  std::string kind, arg;
};

class Session {
 public:
  Session(int rows, int cols, bool latin1, int timeoutMs) : rows_(rows), cols_(cols), timeoutMs_(timeoutMs) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, latin1 ? 0 : 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Session() { vterm_free(vt_); }

  bool start(char** argv) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    start_ = Clock::now();
    mark_ = start_;
    lastByte_ = start_;
    child_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (child_ < 0) return false;
    if (child_ == 0) {
      execvp(argv[0], argv);
      std::perror("exec");
      _exit(127);
    }
    return true;
  }

  // Reads what the program wrote within waitMs; false when it has gone.
  bool pump(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    lastOutput_ = Clock::now();
    lastByte_ = lastOutput_;
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    // Answers of the terminal (cursor reports and the like) go back.
    char reply[4096];
    while (const std::size_t r = vterm_output_read(vt_, reply, sizeof reply)) {
      if (write(master_, reply, r) < 0) break;
    }
    return true;
  }

  std::string row(int r) const {
    std::string out;
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      out += cell.chars[0] ? utf8(cell.chars[0]) : std::string(" ");
    }
    return out;
  }
  bool shows(const std::string& text) const {
    for (int r = 0; r < rows_; ++r) {
      if (row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool cursorAt(int r, int c) const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row == r - 1 && pos.col == c - 1;
  }

  template <class Done>
  bool waitUntil(Done done) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    while (!done()) {
      if (Clock::now() > until) return false;
      if (!pump(5) && !done()) return false;
    }
    return true;
  }

  bool run(const Step& s) {
    if (s.kind == "send") {
      const std::string bytes = unescape(s.arg);
      return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    if (s.kind == "expect") return waitUntil([&] { return shows(s.arg); });
    if (s.kind == "gone") return waitUntil([&] { return !shows(s.arg); });
    if (s.kind == "cursor") {
      const int r = std::atoi(s.arg.c_str());
      const int c = std::atoi(s.arg.substr(s.arg.find(',') + 1).c_str());
      return waitUntil([&] { return cursorAt(r, c); });
    }
    if (s.kind == "quiet") {
      const auto quiet = std::chrono::milliseconds(std::atoi(s.arg.c_str()));
      lastOutput_ = Clock::now();
      return waitUntil([&] { return Clock::now() - lastOutput_ >= quiet; });
    }
    if (s.kind == "sleep") {
      const auto until = Clock::now() + std::chrono::milliseconds(std::atoi(s.arg.c_str()));
      while (Clock::now() < until) pump(1);
      return true;
    }
    if (s.kind == "mark") {
      const auto now = Clock::now();
      std::printf("%s %.3f\n", s.arg.c_str(), std::chrono::duration<double, std::milli>(now - mark_).count());
      mark_ = now;
      return true;
    }
    if (s.kind == "last") {
      std::printf("%s %.3f\n", s.arg.c_str(),
                  std::chrono::duration<double, std::milli>(lastByte_ - mark_).count());
      mark_ = lastByte_;
      return true;
    }
    if (s.kind == "rss") {
      std::printf("%s %ld\n", s.arg.c_str(), peakRssKb());
      return true;
    }
    if (s.kind == "cpu") {
      const double now = cpuMs();
      std::printf("%s %.3f\n", s.arg.c_str(), now - cpu_);
      cpu_ = now;
      return true;
    }
    if (s.kind == "probe") {
      std::printf("%s %s\n", s.arg.c_str(), shows(s.arg) ? "yes" : "no");
      return true;
    }
    if (s.kind == "dump") {
      for (int r = 0; r < rows_; ++r) std::printf("|%s|\n", row(r).c_str());
      return true;
    }
    if (s.kind == "exit") {
      const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs_);
      while (!reaped(0)) {
        if (Clock::now() > until) return false;
        // The terminal closed: the program has ended or is about to.
        if (!pump(5)) return reaped(1);
      }
      return true;
    }
    std::fprintf(stderr, "pty_session: unknown step %s\n", s.kind.c_str());
    return false;
  }

  // Ends the program if needed and prints its peak memory.
  void finish() {
    if (!reaped(0)) {
      kill(child_, SIGTERM);
      // Its last output is read as it comes (a program restoring the
      // terminal may wait for that); the terminal closing means it has ended.
      const auto until = Clock::now() + std::chrono::seconds(2);
      while (!reaped(0) && Clock::now() < until) {
        if (!pump(1)) reaped(1);
      }
      if (!reaped(0)) {
        kill(child_, SIGKILL);
        reaped(1);
      }
    }
    std::printf("ended %.3f\n", std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
    std::printf("peak_rss_kb %ld\n", usage_.ru_maxrss);
  }

 private:
  bool reaped(int block) {
    if (done_) return true;
    int status = 0;
    if (wait4(child_, &status, block ? 0 : WNOHANG, &usage_) == child_) done_ = true;
    return done_;
  }
  // VmHWM of /proc/PID/status: the peak resident set while the program runs.
  long peakRssKb() const {
    std::ifstream in("/proc/" + std::to_string(child_) + "/status");
    std::string key;
    long kb = -1;
    while (in >> key) {
      if (key == "VmHWM:") {
        in >> kb;
        break;
      }
      in.ignore(1 << 16, '\n');
    }
    return kb;
  }
  // Processor time of the program so far: the scheduler's own count in ns.
  double cpuMs() const {
    std::ifstream in("/proc/" + std::to_string(child_) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
  }

  int rows_, cols_, timeoutMs_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t child_ = -1;
  bool done_ = false;
  rusage usage_{};
  Clock::time_point start_, mark_, lastOutput_, lastByte_;
  double cpu_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int rows = 25, cols = 80, timeoutMs = 10000;
  bool latin1 = false;
  std::vector<Step> steps;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--latin1" || a == "--dump" || a == "--exit") {
      if (a == "--latin1")
        latin1 = true;
      else
        steps.push_back({a.substr(2), ""});
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "pty_session: %s needs a value\n", a.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--rows")
      rows = std::atoi(v.c_str());
    else if (a == "--cols")
      cols = std::atoi(v.c_str());
    else if (a == "--timeout")
      timeoutMs = std::atoi(v.c_str());
    else if (a.rfind("--", 0) == 0)
      steps.push_back({a.substr(2), v});
  }
  if (i >= argc) {
    std::fprintf(stderr, "pty_session: no program given\n");
    return 2;
  }
  Session session(rows, cols, latin1, timeoutMs);
  if (!session.start(argv + i)) {
    std::perror("forkpty");
    return 1;
  }
  int status = 0;
  for (const auto& s : steps) {
    if (!session.run(s)) {
      std::fprintf(stderr, "pty_session: step --%s %s did not complete\n", s.kind.c_str(), s.arg.c_str());
      session.run({"dump", ""});
      status = 3;
      break;
    }
  }
  std::fflush(stdout);
  session.finish();
  return status;
}
