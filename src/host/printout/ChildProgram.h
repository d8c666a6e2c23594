#pragma once
// The spooler's tools run as child programs, started directly (never through
// a shell) and waited for with a time limit; and bytes written to a printer,
// a file or a pipe with patience for a busy reader.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zpa {

using Clock = std::chrono::steady_clock;

// A printer (or a spooler's pipe) that takes no byte for this long has timed out.
inline constexpr std::chrono::milliseconds DEVICE_PATIENCE = std::chrono::seconds(30);

// Asked every few milliseconds while a wait for a printer or a spooler's
// program goes on; true gives the wait up (the user pressed Esc, a signal came).
using WaitCheck = std::function<bool()>;

// How long the spooler's tools (lpstat, lp) may take to answer when nobody can
// give the wait up. With a wait check they are waited for as long as the user
// lets them: the wait is said on the screen, and Esc ends it.
inline constexpr std::chrono::milliseconds SPOOLER_PATIENCE = std::chrono::seconds(30);
// The end of a wait for a spooler's tool that began now: none with a wait check.
Clock::time_point spoolerDeadline(const WaitCheck& giveUp, std::chrono::milliseconds patience);

// How a child program ended: by itself with status 0, by itself otherwise (or
// it could not be started), or not at all (killed at the deadline or when the
// wait was given up: it did not answer).
enum class ChildEnd { SUCCEEDED, FAILED, SILENT };

// The DOS error code for an errno: 24 time-out, else 57 device error.
int dosCode(int error);
void pauseFor(std::chrono::milliseconds how);

// Starts a program found on PATH. Standard input comes from input, standard
// output goes to output, standard error to errors (each -1 for /dev/null):
// nothing of it may reach the terminal the program draws on. The child starts
// with an empty signal mask and default handling of the signals a front end
// may catch or ignore. 0, or the errno of the failure.
int spawnProgram(const std::vector<std::string>& command, int input, int output, int errors,
                 char* const* environment, pid_t& child);
// Waits for a child until the deadline or until giveUp says so; a child that
// takes longer is killed. True when it ended by itself with exit status 0;
// end, when given, tells a refusal from silence.
bool awaitChild(pid_t child, Clock::time_point deadline, const WaitCheck& giveUp = {},
                ChildEnd* end = nullptr);
// Ends a child at once (a job that must not be printed half).
void killChild(pid_t child);
// Runs a program in the C locale and returns its standard output; nothing when
// it could not be run, failed, or did not finish by the deadline (end tells which).
std::optional<std::string> captureOutput(const std::vector<std::string>& command, Clock::time_point deadline,
                                         const WaitCheck& giveUp = {}, ChildEnd* end = nullptr);

// Writes all bytes. A pipe whose reader has gone gives 57 instead of the
// signal; a reader that takes nothing for the patience (none: no limit), or a
// wait that giveUp ends, has timed out (24).
int writeAll(int fd, std::span<const std::uint8_t> bytes, const WaitCheck& giveUp = {},
             std::optional<std::chrono::milliseconds> patience = DEVICE_PATIENCE);
// The patience for a spooler's pipe: none with a wait check, else the one given.
std::optional<std::chrono::milliseconds> spoolerPipePatience(const WaitCheck& giveUp,
                                                             std::chrono::milliseconds patience);

// A file in memory that takes a child's messages (its standard error), read
// back afterwards. fd() is -1 when none could be made.
class MessageFile {
 public:
  MessageFile();
  ~MessageFile();
  MessageFile(MessageFile&& other) noexcept;
  MessageFile& operator=(MessageFile&& other) noexcept;
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  int fd() const { return fd_; }
  // What was written, at most a few kilobytes, on one line, trailing blanks removed.
  std::string text() const;

 private:
  int fd_ = -1;
};

}  // namespace zpa
