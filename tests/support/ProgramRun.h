#pragma once
// A program of the build run as a child process, the way a user runs it: its
// standard output and error caught in files of a work directory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestHost.h"

extern char** environ;

namespace zpa::test {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not start or ended by a signal
  std::string out;
  std::string err;
};

// Runs arguments[0] with arguments, standard input read from input.
inline ProgramRun runProgram(std::vector<std::string> arguments, const TempDir& work,
                             const std::string& input = "/dev/null") {
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (work.path / "stdout").string();
  const std::string err = (work.path / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  ProgramRun result;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = work.read("stdout");
  result.err = work.read("stderr");
  return result;
}

// A data directory as the demo has it: the screen images of the build and the
// demo files that mkdemo writes. False when mkdemo fails.
inline bool makeDemoDirectory(const std::filesystem::path& directory, const std::filesystem::path& screens,
                              const std::string& mkdemo) {
  for (const char* image : {"START.ZPA", "MEM.ZPA"})
    std::filesystem::copy_file(screens / image, directory / image);
  TempDir work;
  return runProgram({mkdemo, directory.string()}, work).status == 0;
}

}  // namespace zpa::test
