#pragma once
// Small helpers shared by the tool tests: files, temporary folders, commands.

#include <filesystem>
#include <string>

namespace zpa::tools::test {

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// A fresh folder below the system's temporary folder, removed again by the destructor.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs a shell command with its output discarded; the exit status.
int run(const std::string& command);

// Single-quoted for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace zpa::tools::test
