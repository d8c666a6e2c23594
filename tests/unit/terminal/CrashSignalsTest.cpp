// zpaprg on a pseudo-terminal of the test's own, ended by signals it does not
// otherwise take: every one leaves the terminal as it was found and the text
// in NOTFALL.TXT. A termination signal ends the program with 128 + its number;
// a crash signal ends it by that same signal, once the terminal is restored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestHost.h"
#include "host/terminal/CrashSignals.h"
#include "host/terminal/Tty.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// zpaprg in the data directory on a pty of 80 x 25 with TERM=xterm. The test
// keeps the terminal's other side open, so its modes can be read after the end.
// Standard error goes to the terminal too, or to the file errors when one is given.
class PtyRun {
 public:
  explicit PtyRun(const fs::path& dir, const fs::path& errors = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      if (!errors.empty()) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(126);
      }
      ::setenv("TERM", "xterm", 1);
      ::unsetenv("TMUX");
      ::execl(ZPAPRG_BINARY, "zpaprg", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ > 0) terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PtyRun() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
    if (master_ >= 0) ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0 && terminal_ >= 0; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

  // Reads what the program writes until text has come after the first `from`
  // bytes (ten seconds at most).
  bool waitFor(const std::string& text, std::size_t from = 0) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() > until) return false;
      drain(50);
    }
    return true;
  }
  void type(const std::string& bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type";
  }
  // Waits (ten seconds at most) for the end and gives the wait status, -1 when it did not end.
  int end() {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
      drain(20);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        drain(0);
        status_ = status;
        return status;
      }
    }
    return -1;
  }
  // The wait status once the program has ended, -1 while it runs.
  int poll() {
    drain(0);
    int status = 0;
    if (status_ < 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_;
  }
  termios modes() const {
    termios t{};
    ::tcgetattr(terminal_, &t);
    return t;
  }

 private:
  void drain(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(n));
      timeoutMs = 0;
    }
  }

  int master_ = -1;
  int terminal_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

struct SignalCase {
  const char* name;
  int signal;
  bool crash;  // ends by the signal itself rather than with 128 + its number
};

class ZpaprgSignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(fs::path(ZPA_SCREENS) / f, dir.path / f);
    const std::string demo = std::string(MKDEMO_BINARY) + " '" + dir.path.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(demo.c_str()), 0);
  }
  zpa::test::TempDir dir;
};

TEST_P(ZpaprgSignal, RestoresTheTerminalAndRescuesTheText) {
  const SignalCase& c = GetParam();
  PtyRun run(dir.path);
  ASSERT_TRUE(run.started());
  const termios before = run.modes();
  ASSERT_TRUE(run.waitFor("Ich bin nun bereit")) << run.output();
  run.type("3\r");
  ASSERT_TRUE(run.waitFor("Textmen")) << run.output();
  run.type("\r");
  ASSERT_TRUE(run.waitFor("Textzeile")) << run.output();
  run.type("Nicht verlieren");
  ASSERT_TRUE(run.waitFor("verlieren"));
  const std::size_t sent = run.output().size();
  ASSERT_EQ(::kill(run.pid(), c.signal), 0);

  const int status = run.end();
  ASSERT_NE(status, -1) << "still running after " << c.name;
  if (c.crash) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << "wait status " << status;
  }
  // xterm's codes for the main screen, the normal keypad and a visible cursor.
  const std::string after = run.output().substr(sent);
  EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << "still in the alternate screen";
  EXPECT_NE(after.find("\x1b[?1l"), std::string::npos) << "keypad still in application mode";
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos) << "cursor still hidden";
  const termios now = run.modes();
  EXPECT_EQ(now.c_lflag, before.c_lflag) << "line modes not restored";
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);

  std::ifstream saved(dir.path / "NOTFALL.TXT", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Nicht verlieren"), std::string::npos) << "no text in NOTFALL.TXT";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ZpaprgSignal,
    ::testing::Values(SignalCase{"INT", SIGINT, false}, SignalCase{"USR1", SIGUSR1, false},
                      SignalCase{"USR2", SIGUSR2, false}, SignalCase{"ALRM", SIGALRM, false},
                      SignalCase{"VTALRM", SIGVTALRM, false}, SignalCase{"PROF", SIGPROF, false},
                      SignalCase{"XCPU", SIGXCPU, false}, SignalCase{"PWR", SIGPWR, false},
                      SignalCase{"RTMIN", SIGRTMIN, false}, SignalCase{"SEGV", SIGSEGV, true},
                      SignalCase{"BUS", SIGBUS, true}, SignalCase{"FPE", SIGFPE, true},
                      SignalCase{"ILL", SIGILL, true}, SignalCase{"ABRT", SIGABRT, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The rescue's own line on standard error, after every way out: where the text
// went under its real name, or that a full disk took nothing of it. The full
// disk is a real one, a small tmpfs (mounting one needs root; else skipped).
class ZpaprgRescueReport : public ZpaprgSignal {
 protected:
  // Starts zpaprg in dir, types a text into the editor, lets prepare run, then
  // sends signal; true with the wait status and standard error once it has ended.
  bool typeAndEnd(const fs::path& where, int signal, const std::function<void()>& prepare, int& status,
                  std::string& errors) {
    const fs::path errorFile = dir.path / "stderr.txt";
    PtyRun run(where, errorFile);
    if (!run.started() || !run.waitFor("Ich bin nun bereit")) return false;
    run.type("3\r");
    if (!run.waitFor("Textmen")) return false;
    run.type("\r");
    if (!run.waitFor("Textzeile")) return false;
    const std::size_t inEditor = run.output().size();
    run.type("Wichtiger Brief");
    if (!run.waitFor("Brief", inEditor)) return false;
    prepare();
    if (::kill(run.pid(), signal) != 0) return false;
    status = run.end();
    std::ifstream in(errorFile, std::ios::binary);
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return status != -1;
  }
};

TEST_P(ZpaprgRescueReport, SaysTheRealNameOfTheRescue) {
  dir.write("NOTFALL.TXT", "vom letzten Mal");
  int status = 0;
  std::string errors;
  ASSERT_TRUE(typeAndEnd(
      dir.path, GetParam().signal, [] {}, status, errors));
  EXPECT_NE(errors.find("zpaprg: Text gesichert in " + dir.path.string() + "/NOTFALL1.TXT\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(dir.read("NOTFALL.TXT"), "vom letzten Mal");
  EXPECT_NE(dir.read("NOTFALL1.TXT").find("Wichtiger Brief"), std::string::npos);
}

TEST_P(ZpaprgRescueReport, AFullDiskLeavesNoEmptyFileAndSaysSo) {
  const fs::path disk = dir.path / "disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  struct Unmount {
    const fs::path& at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(dir.path / f, disk / f);
  const std::string demo = std::string(MKDEMO_BINARY) + " '" + disk.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(demo.c_str()), 0);
  // Once the text is typed the disk fills up to its last byte.
  const auto fill = [&disk] {
    const int fd = ::open((disk / "FUELLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  };
  int status = 0;
  std::string errors;
  ASSERT_TRUE(typeAndEnd(disk, GetParam().signal, fill, status, errors));
  if (GetParam().crash) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << "wait status " << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + GetParam().signal)
        << "wait status " << status;
  }
  EXPECT_FALSE(fs::exists(disk / "NOTFALL.TXT")) << "an empty rescue file";
  EXPECT_NE(errors.find("zpaprg: Text konnte nicht gesichert werden: die Platte ist voll\n"),
            std::string::npos)
      << errors;
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ZpaprgRescueReport,
                         ::testing::Values(SignalCase{"TERM", SIGTERM, false},
                                           SignalCase{"HUP", SIGHUP, false},
                                           SignalCase{"SEGV", SIGSEGV, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// "0 Enter" in the main menu, and Ctrl+C typed on and on meanwhile: the keys
// the program still reads are keys, those after it gave the terminal back are
// signals. The end was decided: every run exits with 0. Ten runs at a time, each
// in a data directory of its own (one program per directory).
TEST(ZpaprgEnd, CtrlCAfterTheDecisionToEndDoesNotKillTheProgram) {
  constexpr int RUNS = 200;
  constexpr int AT_ONCE = 10;
  std::vector<std::unique_ptr<zpa::test::TempDir>> dirs;
  for (int i = 0; i < AT_ONCE; ++i) {
    dirs.push_back(std::make_unique<zpa::test::TempDir>());
    const fs::path& d = dirs.back()->path;
    for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(fs::path(ZPA_SCREENS) / f, d / f);
    ASSERT_EQ(std::system((std::string(MKDEMO_BINARY) + " '" + d.string() + "' >/dev/null 2>&1").c_str()), 0);
  }
  int ended = 0;
  std::string failures;
  for (int batch = 0; batch < RUNS / AT_ONCE; ++batch) {
    std::vector<std::unique_ptr<PtyRun>> runs;
    for (const auto& d : dirs) runs.push_back(std::make_unique<PtyRun>(d->path));
    for (auto& run : runs) {
      ASSERT_TRUE(run->started());
      ASSERT_TRUE(run->waitFor("Ich bin nun bereit")) << run->output();
    }
    for (auto& run : runs) run->type("0\r");
    const auto until = Clock::now() + std::chrono::seconds(20);
    for (bool running = true; running && Clock::now() < until;) {
      running = false;
      for (auto& run : runs) {
        if (run->poll() >= 0) continue;
        running = true;
        run->type("\x03");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& run : runs) {
      const int status = run->poll();
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        ++ended;
      } else if (status == -1) {
        failures += " still running;";
      } else {
        failures += " wait status " + std::to_string(status) + ";";
      }
    }
  }
  EXPECT_EQ(ended, RUNS) << failures;
}

// Real faults, in a child process with a guard whose terminal is a pipe: the
// reset codes come out, then the process ends by the fault's own signal.
[[gnu::noinline]] int runaway(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (frame[0] == 1 && depth < 0) return 0;  // never: the stack runs out first
  return runaway(depth + 1) + frame[0];
}

TEST(CrashGuard, AFaultGivesTheTerminalBackAndEndsByItsSignal) {
  struct Fault {
    const char* name;
    void (*cause)();
    int signal;
  };
  const Fault faults[] = {
      {"write to an unmapped address",
       [] {
         volatile std::uintptr_t unmapped = 16;  // not a constant, so the compiler lets the write be
         *reinterpret_cast<volatile int*>(unmapped) = 1;
       },
       SIGSEGV},
      {"stack overflow", [] { (void)runaway(0); }, SIGSEGV},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"uncaught exception", [] { std::terminate(); }, SIGABRT},
      {"trap instruction", [] { __builtin_trap(); }, SIGILL},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::dup2(pipeFds[1], STDERR_FILENO);  // where the guard says what happened
      zpa::terminal::CrashGuard guard(pipeFds[1], pipeFds[1], "/nonexistent");
      guard.setResetCodes("<reset>");
      fault.cause();
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == fault.signal) << "wait status " << status;
    // The terminal first, then the line (the C++ run time may have said its own before).
    const std::size_t reset = said.find("<reset>");
    EXPECT_NE(reset, std::string::npos) << said;
    EXPECT_NE(said.find("zpaprg: Programmfehler (Signal " + std::to_string(fault.signal) + ")\n", reset),
              std::string::npos)
        << said;
  }
}

// A print queue whose lp never finishes: the wait for it is said on the screen,
// and Esc or a signal ends it at once instead of after the spooler's patience.
class ZpaprgPrinterWait : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(fs::path(ZPA_SCREENS) / f, dir.path / f);
    const std::string demo = std::string(MKDEMO_BINARY) + " '" + dir.path.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(demo.c_str()), 0);
    std::ofstream(tools.path / "lp") << "#!/bin/sh\nexec sleep 600\n";
    fs::permissions(tools.path / "lp", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    ::setenv("PATH", (tools.path.string() + ":" + savedPath_).c_str(), 1);
    ::setenv("ZPA_PRINTER", "lp:buero", 1);
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    ::unsetenv("ZPA_PRINTER");
  }
  // Types a line into a new text and chooses "Drucken"; true once the wait is said.
  bool printUntilTheWaitShows(PtyRun& run) {
    if (!run.waitFor("Ich bin nun bereit")) return false;
    run.type("3\r");
    if (!run.waitFor("Textmen")) return false;
    run.type("\r");
    if (!run.waitFor("Textzeile")) return false;
    run.type("Brief an Hans");
    if (!run.waitFor("Hans")) return false;
    const std::size_t inEditor = run.output().size();
    run.type("\x1b");
    if (!run.waitFor("Textmen\xc3\xbc :", inEditor)) return false;
    run.type("\x1b[D\r");  // Left wraps to "Drucken", the last item
    return run.waitFor("Warte auf den Drucker");
  }
  zpa::test::TempDir dir;
  zpa::test::TempDir tools;
  std::string savedPath_;
};

TEST_F(ZpaprgPrinterWait, EscGivesUpTheWaitWithTheDeviceError) {
  PtyRun run(dir.path);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(printUntilTheWaitShows(run)) << run.output();
  const auto pressed = Clock::now();
  const std::size_t waiting = run.output().size();
  run.type("\x1b");
  ASSERT_TRUE(run.waitFor("Abbruch wegen Ger", waiting)) << run.output();
  EXPECT_LT(Clock::now() - pressed, std::chrono::seconds(2));
  ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
  EXPECT_NE(run.end(), -1);
}

TEST_F(ZpaprgPrinterWait, EscGivesUpAHangingSpoolerQuestionAndNothingGoesElsewhere) {
  // Without ZPA_PRINTER the spooler is asked for its default printer at the
  // first printout; an lpstat that never answers is waited for until Esc,
  // which ends the printout with the device error: it does not go to a PDF
  // file in the data directory instead, and the reason is said at the end.
  ::unsetenv("ZPA_PRINTER");
  std::ofstream(tools.path / "lpstat") << "#!/bin/sh\nexec sleep 600\n";
  fs::permissions(tools.path / "lpstat", fs::perms::owner_all);
  PtyRun run(dir.path, dir.path / "stderr.txt");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(printUntilTheWaitShows(run)) << run.output();
  const auto pressed = Clock::now();
  const std::size_t waiting = run.output().size();
  run.type("\x1b");
  ASSERT_TRUE(run.waitFor("Abbruch wegen Ger", waiting)) << run.output();
  EXPECT_LT(Clock::now() - pressed, std::chrono::seconds(2));
  ASSERT_EQ(::kill(run.pid(), SIGTERM), 0);
  EXPECT_NE(run.end(), -1);
  EXPECT_FALSE(fs::exists(dir.path / "DRUCK001.PDF"));
  std::ifstream in(dir.path / "stderr.txt");
  const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(errors.find("zpaprg: Ausdruck abgebrochen: der Druckspooler antwortet nicht (lpstat -d)\n"),
            std::string::npos)
      << errors;
}

TEST_F(ZpaprgPrinterWait, AHangUpDuringTheWaitEndsTheProgramAtOnce) {
  PtyRun run(dir.path);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(printUntilTheWaitShows(run)) << run.output();
  const auto sent = Clock::now();
  ASSERT_EQ(::kill(run.pid(), SIGHUP), 0);
  const int status = run.end();
  EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP) << "wait status " << status;
}

}  // namespace

namespace {

// A Ctrl+C typed in the instant after the program gave the terminal back is
// held until the end; it must not then end the program by its signal.
TEST(TtyEnd, ASignalAfterTheRunDoesNotEndTheProgramByIt) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string problem;
    {
      auto tty = zpa::terminal::Tty::open(problem);
      if (!tty) ::_exit(3);
      ::raise(SIGINT);  // held: the program takes its signals through the tty's signalfd
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

}  // namespace
