#pragma once
// The six settings of CONFIG.ZPA, and the item reader that CONFIG.ZPA,
// DRUCKER.ZPA and the ruler files share.

#include <cstdint>
#include <string>

#include "platform/Disk.h"

namespace zpa {

struct Configuration {
  std::string standardAddressFile;    // e.g. KUNDEN.ADR
  std::string standardArticleFile;    // .ART
  std::string standardTextBlockFile;  // .TBS
  double vatRate = 0;                 // fraction: 14 % is 0.14
  std::int16_t beepOnMessage = 0;     // 1 = messages beep
  std::int16_t messageAttribute = 0;  // 1-6, see MessageLine::setAttribute
};

// Reads items from a sequential file opened for INPUT: items end at a line
// end or a comma; blanks before an item are skipped; a number ends at a blank,
// comma or line end. Reading stops at the 1Ah byte or the physical end.
class ItemReader {
 public:
  ItemReader(Disk& disk, int handle) : disk_(disk), handle_(handle) {}
  // 0, or INPUT_PAST_END when no item is left, or the disk's error.
  int readText(std::string& item);
  int readNumber(double& value);

 private:
  Disk& disk_;
  int handle_;
};

// Number text as the program writes it: sign position (blank or "-"), up to 16
// significant digits, no leading zero before the point, no point for whole
// values, one trailing blank. 0.14 -> " .14 ", 1 -> " 1 ", -0.05 -> "-.05 ".
std::string numberText(double value);

// CONFIG.ZPA in the current (data) directory. 0, or a DOS error code;
// fewer than six items is INPUT_PAST_END.
int loadConfiguration(Disk& disk, Configuration& configuration);
// Written beside the old file and put in its place when complete.
int saveConfiguration(Disk& disk, const Configuration& configuration);

}  // namespace zpa
