/*
 * Checks the keyboard, speaker, date and printer of a Machine against a test host that feeds in
 * keys and records what reaches it. It also pins the scan codes for Alt letters and function keys,
 * which are plain functions and constants and need no machine.
 */
#include <gtest/gtest.h>

#include "TestHost.h"
#include "platform/DosError.h"
#include "platform/Machine.h"

namespace zpa {
namespace {

class DevicesTest : public ::testing::Test {
 protected:
  test::TestHost host;
  test::TempDir dir;
  // Members are built in the order they are declared, so host and dir must stand above the machine
  // that is made from them.
  Machine pc{host, {dir.path, false, true, 1990, 1, 1}};
};

TEST_F(DevicesTest, KeyboardWaitPollAndFlush) {
  host.press(Key::character('a')).press(test::ext(keys::SCAN_F1));
  host.ahead(Key::character('x')).ahead(Key::character('y'));
  // Typed-ahead keys come first, for polls and waits alike.
  EXPECT_EQ(pc.keyboard.poll(), Key::character('x'));
  // x was taken by the poll, so the flush has only y to drop.
  pc.keyboard.flush();
  EXPECT_EQ(pc.keyboard.poll(), std::nullopt);
  // Plain keys are only seen by a blocking wait; flush leaves them alone.
  EXPECT_EQ(pc.keyboard.wait(), Key::character('a'));
  const Key f1 = pc.keyboard.wait();
  EXPECT_TRUE(f1.isExtended());
  EXPECT_EQ(f1.scan, keys::SCAN_F1);
  // No key left: the host ends the run instead of blocking for ever.
  EXPECT_THROW(pc.keyboard.wait(), RunEnded);
}

TEST_F(DevicesTest, AltLetterScanCodesFollowTheKeyboardRows) {
  // Codes run on along a keyboard row, as in A 30, S 31, D 32. Either case of a letter works, and
  // what is not a letter gives 0.
  EXPECT_EQ(keys::altLetterScan('S'), 31);
  EXPECT_EQ(keys::altLetterScan('m'), 50);
  EXPECT_EQ(keys::altLetterScan('R'), 19);
  EXPECT_EQ(keys::altLetterScan('P'), 25);
  EXPECT_EQ(keys::altLetterScan('A'), 30);
  EXPECT_EQ(keys::altLetterScan('D'), 32);
  EXPECT_EQ(keys::altLetterScan('1'), 0);
}

TEST(FunctionKeys, NamesAreTheDosScanCodesAndTheRowsHoldTenKeys) {
  struct Row {
    std::uint8_t first, tenth;
    int dosFirst;
  };
  for (const Row& r :
       {Row{keys::SCAN_F1, keys::SCAN_F10, 59}, Row{keys::SCAN_SHIFT_F1, keys::SCAN_SHIFT_F10, 84},
        Row{keys::SCAN_CTRL_F1, keys::SCAN_CTRL_F10, 94}, Row{keys::SCAN_ALT_F1, keys::SCAN_ALT_F10, 104}}) {
    EXPECT_EQ(r.first, r.dosFirst);
    // Keys are numbered from 1, so the tenth is the first code plus 9: 59 + 9 = 68 for F10.
    EXPECT_EQ(keys::functionKeyScan(r.first, 10), r.tenth);
    EXPECT_EQ(keys::functionKeyNumber(r.first, r.tenth), 10);
    EXPECT_EQ(keys::functionKeyNumber(r.first, r.first), 1);
    // The codes just outside a row at either end give 0, meaning no key of that row.
    EXPECT_EQ(keys::functionKeyNumber(r.first, static_cast<std::uint8_t>(r.first - 1)), 0);
    EXPECT_EQ(keys::functionKeyNumber(r.first, static_cast<std::uint8_t>(r.tenth + 1)), 0);
  }
  // F11 does not follow F10 at 69, so the row arithmetic above must not be used for it.
  EXPECT_EQ(keys::SCAN_F11, 133);
  EXPECT_EQ(keys::SCAN_ALT_F12, 140);
  EXPECT_EQ(keys::SCAN_ALT_1, 120);
  EXPECT_EQ(keys::SCAN_ALT_EQUALS, 131);
}

TEST_F(DevicesTest, SpeakerAndDateReachTheHost) {
  pc.speaker.beep();
  pc.speaker.tone(1800, 1);
  EXPECT_TRUE(pc.date.set(1991, 2, 28));
  // 1991 is no leap year. The refused date neither changes the current one nor reaches the host.
  EXPECT_FALSE(pc.date.set(1991, 2, 29));
  EXPECT_EQ(pc.date.text(), "02-28-1991");
  EXPECT_EQ(host.events, (std::vector<std::string>{"beep", "tone 1800 1", "date 1991-2-28"}));
}

TEST_F(DevicesTest, PrinterStatusAndBytes) {
  host.status = 95;
  EXPECT_EQ(pc.printer.status(889), 95);
  EXPECT_EQ(pc.printer.open(PrinterJob::PRINTOUT), 0);
  // The length is given explicitly, and the literal is split so that "E" is not read as part of
  // the hex escape.
  EXPECT_EQ(pc.printer.write(std::string("\x1B"
                                         "E",
                                         2)),
            0);
  // The limit counts the bytes printed since the start. Two are out already, so only x of "xyz"
  // gets through.
  host.failAfter = 3;
  EXPECT_EQ(pc.printer.write("xyz"), 57);  // a device error part-way
  EXPECT_EQ(pc.printer.close(), dos::OK);
  EXPECT_EQ(host.printed, std::string("\x1B"
                                      "Ex",
                                      3));
}

}  // namespace
}  // namespace zpa
