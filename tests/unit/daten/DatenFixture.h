/*
 * Gives every test a folder of its own and runs the tool inside the test process, with its output
 * and reports caught in two streams. SetUp makes the folder empty and TearDown removes it; the
 * helpers between them take names relative to it. run() clears both streams first, so out and err
 * hold the last command only.
 */
#pragma once
// A scratch folder and a way to run zpa-daten's commands in the test process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "daten/DataTool.h"

namespace zpa::daten::test {

class DatenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id together keep tests that run at the same time in separate
    // folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("zpa-daten-" + std::string(info->test_suite_name()) + "-" +
                                                  info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path path(std::string_view name) const { return folder_ / name; }
  std::string file(std::string_view name) const { return path(name).string(); }

  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream file(path(name), std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(std::string_view name) const {
    // A file that is missing reads as empty text; use exists() to tell the two apart.
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }
  // Names in the folder, hidden ones included: a failed run leaves none behind.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      found.push_back(entry.path().filename());
    // The order of a directory listing is unspecified, so it is sorted for comparison.
    std::sort(found.begin(), found.end());
    return found;
  }

  // Runs zpa-daten with these arguments; its reports land in err.
  int run(std::initializer_list<std::string> arguments) {
    // The views below point into these strings, which must live until the tool returns.
    const std::vector<std::string> words(arguments);
    std::vector<std::string_view> views(words.begin(), words.end());
    out.str("");
    err.str("");
    return runDataTool(views, out, err);
  }

  std::ostringstream out;
  std::ostringstream err;

 private:
  std::filesystem::path folder_;
};

}  // namespace zpa::daten::test
