// zpa-daten: the data of zPA out to other programs and back in.

#include <clocale>
#include <iostream>
#include <string_view>
#include <vector>

#include "daten/DataTool.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = zpa::daten::runDataTool(arguments, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
