/*
 * Pins down which calendar days a DOS date accepts, and that a successful change reaches the host
 * as one event while a refused change leaves both the date and the host as they were.
 */
#include <gtest/gtest.h>

#include "TestHost.h"
#include "platform/DosDate.h"

namespace zpa {
namespace {

TEST(DosDate, ValidDays) {
  struct Case {
    // The year 2000 is a leap year by the 400-year rule, and 2100 is already out of range.
    int y, m, d;
    bool ok;
  } cases[] = {{1980, 1, 1, true},   {2099, 12, 31, true}, {1979, 12, 31, false}, {2100, 1, 1, false},
               {1992, 2, 29, true},  {1993, 2, 29, false}, {2000, 2, 29, true},   {1990, 4, 31, false},
               {1990, 13, 1, false}, {1990, 0, 1, false},  {1990, 1, 0, false},   {1990, 12, 31, true}};
  for (const auto& c : cases)
    EXPECT_EQ(DosDate::valid(c.y, c.m, c.d), c.ok) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DosDate, SetTellsTheHostAndRefusesBadDates) {
  test::TestHost host;
  DosDate date(host, 1991, 3, 7);
  EXPECT_EQ(date.text(), "03-07-1991");
  EXPECT_FALSE(date.set(1991, 2, 30));
  // Empty here also shows that constructing a date tells the host nothing.
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(date.text(), "03-07-1991");
  EXPECT_TRUE(date.set(2004, 12, 24));
  EXPECT_EQ(date.text(), "12-24-2004");
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0], "date 2004-12-24");

  DosDate refused(host, 1970, 1, 1);  // out of DOS's range: the clock starts in 1980
  EXPECT_EQ(refused.text(), "01-01-1980");
}

}  // namespace
}  // namespace zpa
