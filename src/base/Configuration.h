#pragma once
// The six settings of CONFIG.ZPA, and the item reader that CONFIG.ZPA,
// DRUCKER.ZPA and the ruler files share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// end (CR LF, or LF alone) or a comma; blanks before an item are skipped; a
// number ends at a blank, comma or line end. Reading stops at the 1Ah byte or
// the physical end. The reader looks one byte ahead, so read a file through
// one reader only.
class ItemReader {
 public:
  ItemReader(Disk& disk, int handle) : disk_(disk), handle_(handle) {}
  // 0, or INPUT_PAST_END when no item is left, or the disk's error. The files
  // read by items are a few lines long: past the first MiB a file counts as
  // ended, so that no reader follows an endless one.
  [[nodiscard]] int readText(std::string& item);
  // Decimal text with optional sign, point and exponent (E or D); text that
  // is not a number gives 0, as far as it is not one.
  [[nodiscard]] int readNumber(double& value);
  // The rest of the current line as it stands (blanks and commas included), as
  // DRUCKER.ZPA reads its code lines after the two numbers.
  [[nodiscard]] int readLine(std::string& line);

 private:
  [[nodiscard]] int next(std::uint8_t& byte);
  [[nodiscard]] int skipBlanks(std::uint8_t& byte);
  void finishLine();
  Disk& disk_;
  int handle_;
  int pending_ = -1;       // a byte read ahead, or -1
  std::size_t taken_ = 0;  // bytes read from the file so far
};

// The value of the number that text begins with; 0 when it begins none.
double numberValue(std::string_view text);

// Number text as the program writes it: sign position (blank or "-"), up to 16
// significant digits, no leading zero before the point, no point for whole
// values, one trailing blank. 0.14 -> " .14 ", 1 -> " 1 ", -0.05 -> "-.05 ".
std::string numberText(double value);

// CONFIG.ZPA in the current (data) directory. 0, or a DOS error code;
// fewer than six items is INPUT_PAST_END. The configuration changes only when
// all six items were read.
int loadConfiguration(Disk& disk, Configuration& configuration);
// Written beside the old file and put in its place when complete.
int saveConfiguration(Disk& disk, const Configuration& configuration);

}  // namespace zpa
