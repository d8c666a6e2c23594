#pragma once
// The files of the demo data directory, each as its bytes (code page 437).

#include <string>
#include <string_view>
#include <vector>

namespace zpa::tools {

struct DemoFile {
  std::string name;   // 8.3 name in capitals
  std::string bytes;  // file contents
};

// CONFIG.ZPA, the three standard record files, STANDARD.TAB and DRUCKER.ZPA.
std::vector<DemoFile> demoFiles();

}  // namespace zpa::tools
