// The demo data directory: every file in the exact format the office program reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoFiles.h"
#include "ToolTestSupport.h"

namespace zpa::tools {
namespace {

// Each call builds the map afresh from demoFiles(). Should a name occur twice, the later entry
// would replace the earlier one.
std::map<std::string, std::string> files() {
  std::map<std::string, std::string> byName;
  for (const DemoFile& file : demoFiles()) byName[file.name] = file.bytes;
  return byName;
}

// Splits a CR LF text into its lines and expects exactly the end byte after the last CR LF:
// "A\r\nB\r\n\x1A" yields A and B. A wrong ending is recorded as a failure, but the lines found
// are still returned and the test goes on.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    result.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(text.substr(start), "\x1A") << "a text file ends with CR LF and the end byte";
  return result;
}

// Blanks in front stay. A field of nothing but blanks becomes empty, which is how the tests below
// recognise one that was not filled in.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The byte length of one record and the widths of its fields, laid end to end from the record's
// first byte.
struct RecordFile {
  std::size_t length;
  std::vector<std::size_t> widths;
};

// These widths add up to the full 256 bytes. Those of the articles give 255 of 256 and those of
// the text blocks 77 of 78, so there the last byte of a record belongs to no field.
const RecordFile ADDRESSES{256, {10, 20, 20, 30, 30, 2, 4, 24, 40, 14, 31, 31}};
const RecordFile ARTICLES{256, {8, 38, 13, 8, 8, 29, 9, 15, 8, 8, 37, 37, 37}};
const RecordFile TEXT_BLOCKS{78, {5, 72}};

// The fields of record n (1-based), without their fill blanks.
std::vector<std::string> fields(const std::string& bytes, const RecordFile& kind, std::size_t n) {
  std::vector<std::string> result;
  // Record 3 of a file with 256-byte records starts at byte 512.
  std::size_t at = (n - 1) * kind.length;
  for (std::size_t width : kind.widths) {
    result.push_back(trimmed(bytes.substr(at, width)));
    at += width;
  }
  return result;
}

// Checks the header and the byte rules of a record file; the number of data records.
std::size_t checkRecordFile(const std::string& name, const std::string& bytes, const RecordFile& kind) {
  EXPECT_EQ(bytes.size() % kind.length, 0u) << name;
  const std::size_t records = bytes.size() / kind.length;
  EXPECT_GE(records, 3u) << name;
  // The count in the header includes the first two records: a file of five records starts with "
  // 5" and holds three data records.
  const std::string header = " " + std::to_string(records);
  // The last byte of record 1 is left out of this comparison; it has to pass just the byte check
  // below.
  const std::size_t headerView = kind.length - 1;
  EXPECT_EQ(bytes.substr(0, headerView), header + std::string(headerView - header.size(), ' ')) << name;
  // The casts matter where char is signed, since bytes from 128 up would otherwise count as
  // negative. The loop stops at the first bad byte, so one damaged file does not report thousands
  // of failures.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_GE(static_cast<std::uint8_t>(bytes[i]), 32) << name << " byte " << i << " is not text";
    if (static_cast<std::uint8_t>(bytes[i]) < 32) break;
  }
  // Data starts at record 3, so the callers loop from 3 up to and including this count plus 2.
  return records - 2;
}

// Wants at least one digit, a point and exactly two digits. "12.50" passes, with its point at 2
// and 5 - 2 = 3; ".50", "12.5" and "-1.00" are refused. A second point fails in the loop.
bool isNumberWithTwoDecimals(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point == 0 || text.size() - point != 3) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

TEST(DemoData, ConfigurationNamesTheStandardFilesAndTodaysRate) {
  const auto all = files();
  // at() throws on a missing name, so the entry is asserted first.
  ASSERT_EQ(all.count("CONFIG.ZPA"), 1u);
  EXPECT_EQ(all.at("CONFIG.ZPA"), "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .19 \r\n 1 \r\n 5 \r\n\x1A");
  const std::vector<std::string> config = lines(all.at("CONFIG.ZPA"));
  // The first three lines are file names and must lead to files of the demo itself.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(all.count(config[i]), 1u) << config[i] << " is not in the demo";
}

TEST(DemoData, RecordFilesInTheirExactLayout) {
  const auto all = files();
  const std::string& addresses = all.at("KUNDEN.ADR");
  const std::size_t addressCount = checkRecordFile("KUNDEN.ADR", addresses, ADDRESSES);
  EXPECT_GE(addressCount, 3u);
  for (std::size_t n = 3; n < addressCount + 3; ++n) {
    const auto f = fields(addresses, ADDRESSES, n);
    EXPECT_FALSE(f[2].empty() || f[4].empty() || f[7].empty())
        << "mandatory address field empty, record " << n;
    EXPECT_EQ(f[6].size(), 4u) << "record " << n;
    // An empty text has no non-digit either, so this check needs the length check before it.
    EXPECT_EQ(f[6].find_first_not_of("0123456789"), std::string::npos) << "record " << n;
    EXPECT_EQ(f[5].find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << "record " << n;
  }

  const std::string& articles = all.at("ARTIKEL.ART");
  const std::size_t articleCount = checkRecordFile("ARTIKEL.ART", articles, ARTICLES);
  EXPECT_GE(articleCount, 3u);
  std::set<std::string> numbers;
  for (std::size_t n = 3; n < articleCount + 3; ++n) {
    const auto f = fields(articles, ARTICLES, n);
    EXPECT_FALSE(f[0].empty() || f[1].empty() || f[5].empty())
        << "mandatory article field empty, record " << n;
    EXPECT_TRUE(isNumberWithTwoDecimals(f[3])) << f[3];
    // These fields may stay empty, unlike field 3, which must hold a number.
    for (std::size_t i : {4u, 8u, 9u}) EXPECT_TRUE(f[i].empty() || isNumberWithTwoDecimals(f[i])) << f[i];
    // insert() reports false for a number already in the set, which exposes a duplicate.
    EXPECT_TRUE(numbers.insert(f[0]).second) << "article number " << f[0] << " twice";
  }

  const std::string& blocks = all.at("BAUSTEIN.TBS");
  const std::size_t blockCount = checkRecordFile("BAUSTEIN.TBS", blocks, TEXT_BLOCKS);
  EXPECT_GE(blockCount, 3u);
  std::set<std::string> names;
  for (std::size_t n = 3; n < blockCount + 3; ++n) {
    const auto f = fields(blocks, TEXT_BLOCKS, n);
    EXPECT_FALSE(f[0].empty() || f[1].empty()) << "record " << n;
    EXPECT_TRUE(names.insert(f[0]).second) << "block name " << f[0] << " twice";
  }
}

TEST(DemoData, StandardRulerAndPrinterFile) {
  const auto all = files();
  const std::vector<std::string> ruler = lines(all.at("STANDARD.TAB"));
  ASSERT_EQ(ruler.size(), 1u);
  ASSERT_EQ(ruler[0].size(), 80u);
  EXPECT_EQ(ruler[0].find_first_not_of("\xF9T[]"), std::string::npos);
  // A missing [ gives npos, the largest value, and so fails here too.
  EXPECT_LT(ruler[0].find('['), ruler[0].find(']'));

  const std::vector<std::string> printer = lines(all.at("DRUCKER.ZPA"));
  ASSERT_GE(printer.size(), 9u);
  EXPECT_EQ(printer[0], "889,152");
  for (std::size_t i = 1; i <= 8; ++i) {
    const std::string& code = printer[i];
    // Numbers are checked up to the last comma, and what follows it is not. In "27,69,x" the last
    // comma is at 5, so 27 and 69 are checked and x is skipped. The loop condition also guarantees
    // that each find() meets a comma.
    const std::size_t lastComma = code.rfind(',');
    ASSERT_NE(lastComma, std::string::npos) << "code line " << i;
    std::size_t start = 0;
    while (start <= lastComma) {
      const std::size_t comma = code.find(',', start);
      const int value = std::atoi(code.substr(start, comma - start).c_str());
      EXPECT_TRUE(value >= 0 && value <= 255) << "code line " << i;
      start = comma + 1;
    }
  }
}

TEST(DemoData, MakeDemoWritesTheDirectoryAndKeepsWhatIsThere) {
  test::TemporaryFolder folder;
  const std::filesystem::path demo = folder.path() / "demo";
  const std::string script = "sh " +
                             test::quoted(std::filesystem::path(ZPA_SOURCE_DIR) / "tools/make-demo.sh") +
                             " " + test::quoted(ZPA_BUILD_DIR) + " " + test::quoted(demo);
  ASSERT_EQ(test::run(script), 0);
  for (const char* name : {"START.ZPA", "MEM.ZPA", "CONFIG.ZPA", "KUNDEN.ADR", "ARTIKEL.ART", "BAUSTEIN.TBS",
                           "STANDARD.TAB", "DRUCKER.ZPA"}) {
    EXPECT_TRUE(std::filesystem::exists(demo / name)) << name;
  }
  // The script must deliver the same bytes that demoFiles() gives in memory.
  EXPECT_EQ(test::readBytes(demo / "KUNDEN.ADR"), files().at("KUNDEN.ADR"));
  // The user's own changes survive a second run.
  test::writeBytes(demo / "KUNDEN.ADR", "geändert");
  ASSERT_EQ(test::run(script), 0);
  EXPECT_EQ(test::readBytes(demo / "KUNDEN.ADR"), "geändert");
  // Without its two directory arguments the script has to fail.
  EXPECT_NE(test::run("sh " + test::quoted(std::filesystem::path(ZPA_SOURCE_DIR) / "tools/make-demo.sh")), 0);
}

}  // namespace
}  // namespace zpa::tools
