#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "TestHost.h"
#include "host/printout/PrintoutNames.h"

namespace zpa {
namespace {

using test::TempDir;

std::tm christmasAt140512() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 24;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 12;
  return t;
}

// Places as the printout does, never replacing a file, and counts the names tried.
struct CountingPlacer {
  int operator()(const std::filesystem::path& name) {
    ++*tries;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  }
  int* tries;
};

TEST(PrintoutNames, ManyPrintoutsInOneSecondTryOneNameEach) {
  // 1200 printouts in the same second: each takes the name after the highest,
  // with one try; past 999 the number grows a digit instead of failing.
  TempDir out;
  int tries = 0;
  std::set<std::string> names;
  for (int i = 0; i < 1200; ++i) {
    const PlacedName placed =
        placeUnderFreeName(out.path, PrintoutNaming::TIMED, christmasAt140512(), CountingPlacer{&tries});
    ASSERT_EQ(placed.error, 0) << i;
    names.insert(placed.name.filename().string());
  }
  EXPECT_EQ(tries, 1200);
  EXPECT_EQ(names.size(), 1200u);
  EXPECT_TRUE(names.count("zpa-2026-12-24-140512-001.pdf"));
  EXPECT_TRUE(names.count("zpa-2026-12-24-140512-999.pdf"));
  EXPECT_TRUE(names.count("zpa-2026-12-24-140512-1200.pdf"));
}

TEST(PrintoutNames, TheNumberCountsOnFromTheHighestOfThatSecond) {
  TempDir out;
  out.write("zpa-2026-12-24-140512-004.pdf", "alt");
  out.write("zpa-2026-12-24-140512-017.pdf", "alt");
  out.write("zpa-2026-12-24-140511-500.pdf", "eine Sekunde davor");
  out.write("zpa-2026-12-24-140512-900.txt", "kein Ausdruck");
  int tries = 0;
  const PlacedName placed =
      placeUnderFreeName(out.path, PrintoutNaming::TIMED, christmasAt140512(), CountingPlacer{&tries});
  EXPECT_EQ(placed.error, 0);
  EXPECT_EQ(placed.name, out.path / "zpa-2026-12-24-140512-018.pdf");
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(out.read("zpa-2026-12-24-140512-017.pdf"), "alt");
}

TEST(PrintoutNames, ANameTakenMeanwhileIsNeverReplaced) {
  // Another program takes the next names after the look at the directory.
  TempDir out;
  int tries = 0;
  const PlacedName placed = placeUnderFreeName(out.path, PrintoutNaming::TIMED, christmasAt140512(),
                                               [&](const std::filesystem::path& name) {
                                                 if (++tries <= 2) return EEXIST;
                                                 return CountingPlacer{&tries}(name);
                                               });
  EXPECT_EQ(placed.error, 0);
  EXPECT_EQ(placed.name.filename(), "zpa-2026-12-24-140512-003.pdf");
  // A failure other than a taken name ends the search at once.
  tries = 0;
  const PlacedName failed = placeUnderFreeName(out.path, PrintoutNaming::TIMED, christmasAt140512(),
                                               [&](const std::filesystem::path&) {
                                                 ++tries;
                                                 return ENOSPC;
                                               });
  EXPECT_EQ(failed.error, ENOSPC);
  EXPECT_EQ(tries, 1);
}

TEST(PrintoutNames, NumberedNamesSkipEveryTakenNumberWithoutTryingIt) {
  // DRUCKnnn.PDF past 999: the lowest free number, found without trying the
  // taken ones (in any case, as DOS names are).
  TempDir out;
  for (int n = 1; n <= 500; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, n % 2 ? "DRUCK%03d.PDF" : "druck%03d.pdf", n);
    out.write(name, "alt");
  }
  out.write("DRUCK999.PDF", "neu");
  int tries = 0;
  const PlacedName placed =
      placeUnderFreeName(out.path, PrintoutNaming::NUMBERED, {}, CountingPlacer{&tries});
  EXPECT_EQ(placed.error, 0);
  EXPECT_EQ(placed.name.filename(), "DRUCK501.PDF");
  EXPECT_EQ(tries, 1);
}

TEST(PrintoutNames, AllNumberedNamesTakenIsNoFreeName) {
  TempDir out;
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "DRUCK%03d.PDF", n);
    out.write(name, "");
  }
  int tries = 0;
  const PlacedName placed =
      placeUnderFreeName(out.path, PrintoutNaming::NUMBERED, {}, CountingPlacer{&tries});
  EXPECT_EQ(placed.error, EEXIST);
  EXPECT_EQ(tries, 0);
}

}  // namespace
}  // namespace zpa
