/*
 * Tests how the printer setup is read from DRUCKER.ZPA, how the printer's status is checked before
 * printing, and how one of eight stored control strings is sent. A test host plays the hardware:
 * it supplies the status byte and the keys, collects the printed bytes and can fail on demand. The
 * tests set up the host and the setup fields, call PrinterControl, then read the outcome from the
 * printed bytes, the message line and the message state. Sending goes through the ready check
 * first, so a printer that is not ready gets no bytes.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "TestHost.h"
#include "base/Configuration.h"
#include "base/Messages.h"
#include "dialog/ErrorHandler.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "printer/PrinterControl.h"

namespace zpa {
namespace {

using test::TempDir;
using test::TestHost;

// Members are initialised in the order they are declared. The dialogs need the directory and the
// host, the references point into the dialogs, and settings takes those references, so the order
// must be kept.
struct Rig {
  TempDir dir;
  TestHost host;
  test::DialogRig dialogs{host, dir.path};
  Machine& pc = dialogs.pc;
  Configuration& configuration = dialogs.configuration;
  MessageLine& messages = dialogs.messages;
  ErrorHandler& errors = dialogs.errors;
  PrinterControl settings{pc, messages, errors};

  std::string messageLine() { return test::screenText(pc.console, MESSAGE_ROW, MESSAGE_COLUMN, 77); }
  // Gives message n as it should stand on the screen, padded with blanks to the width of the line,
  // for comparison with messageLine.
  std::string shown(int n) {
    std::string text = toUtf8(messages.message(n).text);
    text.resize(MESSAGE_WIDTH, ' ');
    return text;
  }
};

// Building from numbers keeps zero bytes, which a plain string literal converted to std::string
// would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (int v : values) result.push_back(static_cast<char>(v));
  return result;
}

struct SetupCase {
  const char* name;
  std::string file;
  int port;
  int mask;
  // Codes that a case does not list are empty strings, so {} expects all eight to be empty.
  std::array<std::string, 8> codes;
};

class PrinterSetupFile : public ::testing::TestWithParam<SetupCase> {};

// What was read before a fault is kept and the rest stays 0 or empty. In the case with 300 on the
// fifth line, that code keeps 5 and 6, and codes 6 to 8 are empty although their lines are well
// formed.
TEST_P(PrinterSetupFile, ReadsWhatTheFileHoldsAndStopsSilentlyAtAFault) {
  const SetupCase& c = GetParam();
  Rig rig;
  rig.dir.write("DRUCKER.ZPA", c.file);
  rig.settings.loadPrinterSetup();
  EXPECT_EQ(rig.settings.printerSetup.statusPort, c.port);
  EXPECT_EQ(rig.settings.printerSetup.readyMask, c.mask);
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(rig.settings.printerSetup.printerCodes[i], c.codes[i]) << "code " << i + 1;
  EXPECT_EQ(rig.messages.messageShown, 0);
  EXPECT_EQ(rig.messageLine(), std::string(MESSAGE_WIDTH, ' '));
}

// Fills the eight code lines for cases that are about the numbers before them.
const std::string EIGHT_EMPTY = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";

// In the full case a value counts once a comma follows it, so "27,15" gives 27 alone. An empty
// field gives 0, so "27,,15," becomes 27, 0, 15. Blanks around a number are ignored, 4.6 is
// rounded to 5, and text that is no number gives 0, so the fifth case line's neighbour " 27 ,
// 4.6,x," becomes 27, 5, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterSetupFile,
    ::testing::Values(
        SetupCase{
            "full",
            "889,152\r\n27,69,\r\n27,15\r\n27,,15,\r\n 27 , 4.6,x,\r\n\r\n12,\r\n255,0,\r\n1,2,3,\r\n\x1a",
            889,
            152,
            {bytes({27, 69}), bytes({27}), bytes({27, 0, 15}), bytes({27, 5, 0}), "", bytes({12}),
             bytes({255, 0}), bytes({1, 2, 3})}},
        SetupCase{"numbersOnTwoLines", "  889\r\n152\r\n" + EIGHT_EMPTY, 889, 152, {}},
        SetupCase{"linuxLineEnds", "888, 24\n27,64,\n\n\n\n\n\n\n\n", 888, 24, {bytes({27, 64})}},
        SetupCase{"onlyThreeCodeLines",
                  "889,152\r\n1,\r\n2,\r\n3,\r\n",
                  889,
                  152,
                  {bytes({1}), bytes({2}), bytes({3})}},
        SetupCase{"valueOutOfRangeOnFifthLine",
                  "889,152\r\n1,\r\n2,\r\n3,\r\n4,\r\n5,6,300,7,\r\n8,\r\n9,\r\n10,\r\n",
                  889,
                  152,
                  {bytes({1}), bytes({2}), bytes({3}), bytes({4}), bytes({5, 6})}},
        SetupCase{"negativeValue", "889,152\r\n-1,\r\n" + EIGHT_EMPTY, 889, 152, {}},
        SetupCase{"onlyOneNumber", "889\r\n", 889, 0, {}},
        SetupCase{"numbersApartByABlank", "889 152\r\n7,\r\n" + EIGHT_EMPTY, 889, 152, {bytes({7})}},
        // The code lines begin right after the mask: a comma behind it leaves an empty first line.
        SetupCase{
            "commaAfterTheMask", "889,152,\r\n27,69,\r\n" + EIGHT_EMPTY, 889, 152, {"", bytes({27, 69})}},
        SetupCase{"portTooLarge", "40000,152\r\n" + EIGHT_EMPTY, 0, 0, {}}, SetupCase{"empty", "", 0, 0, {}},
        // Numbers beyond a double are outside every range: the reading ends there.
        SetupCase{"maskBeyondADouble", "889,1e999\r\n27,\r\n" + EIGHT_EMPTY, 889, 0, {}},
        SetupCase{"maskOfFiveThousandNines",
                  "889," + std::string(5000, '9') + "\r\n27,\r\n" + EIGHT_EMPTY,
                  889,
                  0,
                  {}},
        SetupCase{"portOfFourHundredDigits",
                  "1" + std::string(399, '0') + ",152\r\n27,\r\n" + EIGHT_EMPTY,
                  0,
                  0,
                  {}},
        SetupCase{
            "codeBeyondADouble", "889,152\r\n1,\r\n2,1e999,3,\r\n4,\r\n", 889, 152, {bytes({1}), bytes({2})}},
        SetupCase{"codeOfFourHundredDigits",
                  "889,152\r\n1," + std::string(400, '7') + ",3,\r\n4,\r\n",
                  889,
                  152,
                  {bytes({1})}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PrinterSetup, MissingFileLeavesEverythingEmptyAndTheTestPasses) {
  Rig rig;
  // No status bit is set, yet the check passes, because a mask of 0 asks for none.
  rig.host.status = 0;
  rig.settings.loadPrinterSetup();
  EXPECT_EQ(rig.settings.printerSetup.statusPort, 0);
  EXPECT_EQ(rig.settings.printerSetup.readyMask, 0);
  EXPECT_EQ(rig.messages.messageShown, 0);
  EXPECT_TRUE(rig.settings.waitForPrinterReady());
}

TEST(PrinterReady, StatusAndMaskDecide) {
  Rig rig;
  rig.settings.printerSetup.statusPort = 889;
  rig.settings.printerSetup.readyMask = 152;
  // 223 AND 152 is 152, so all the bits of the mask are set and the printer is ready.
  rig.host.status = 223;
  EXPECT_TRUE(rig.settings.waitForPrinterReady());
  EXPECT_EQ(rig.messages.messageShown, 0);

  rig.host.status = 95;  // 95 AND 152 = 24
  // A key already typed ends the wait with false. It is taken from the queue, so it cannot act on
  // whatever reads keys next, and the message is taken down again.
  rig.host.ahead(Key::character('a'));
  EXPECT_FALSE(rig.settings.waitForPrinterReady());
  EXPECT_EQ(rig.messages.messageShown, 0);
  EXPECT_TRUE(rig.host.typedAhead.empty());
}

TEST(PrinterReady, NotReadyWithoutAKeyKeepsAskingAndBeepsEachPass) {
  Rig rig;
  rig.configuration.beepOnMessage = 1;
  // The port stays 0 here and the printer still counts as not ready, so it is the mask that
  // decides.
  rig.settings.printerSetup.readyMask = 152;
  rig.host.status = 95;
  // The test host ends a run that polls forever; every pass showed printer not ready.
  EXPECT_THROW(rig.settings.waitForPrinterReady(), RunEnded);
  // The beeps are recorded as events, so a large count shows that the message is given anew on
  // each pass and not just once.
  EXPECT_GT(rig.host.events.size(), 1000u);
  EXPECT_EQ(rig.messageLine(), rig.shown(msg::PRINTER_NOT_READY));
}

TEST(SendPrinterCode, SendsTheBytesAsTheyAreAndConfirms) {
  Rig rig;
  rig.settings.printerSetup.printerCodes[0] = bytes({27, 69});
  // The zero byte must not end the string and the 10 must not be turned into a line end.
  rig.settings.printerSetup.printerCodes[7] = bytes({27, 0, 10});
  rig.settings.sendPrinterCode(1);
  rig.settings.sendPrinterCode(8);
  EXPECT_EQ(rig.host.printed, bytes({27, 69, 27, 0, 10}));
  std::string confirmation = "Druckereinstellung ist erfolgt.";
  confirmation.resize(MESSAGE_WIDTH, ' ');
  EXPECT_EQ(rig.messageLine(), confirmation);
  EXPECT_FALSE(rig.pc.console.cursorVisible());
  EXPECT_EQ(rig.messages.messageRestoreCursor, 1);
}

TEST(SendPrinterCode, EmptyStringSendsNothingButConfirms) {
  Rig rig;
  rig.settings.sendPrinterCode(3);
  EXPECT_EQ(rig.host.printed, "");
  EXPECT_EQ(rig.messages.messageShown, 1);
  // The confirmation travels in the FREE_TEXT message, which the device error test below relies
  // on.
  EXPECT_EQ(rig.messages.message(msg::FREE_TEXT).text, "Druckereinstellung ist erfolgt.");
}

TEST(SendPrinterCode, NotReadySendsNothing) {
  Rig rig;
  rig.settings.printerSetup.printerCodes[0] = "x";
  rig.settings.printerSetup.readyMask = 152;
  rig.host.status = 95;
  // This key gives up the wait for the printer, so the call returns without sending or confirming.
  rig.host.ahead(Key::character(' '));
  rig.settings.sendPrinterCode(1);
  EXPECT_EQ(rig.host.printed, "");
  EXPECT_EQ(rig.messages.messageShown, 0);
}

TEST(SendPrinterCode, DeviceErrorIsReportedWithoutConfirmation) {
  Rig rig;
  rig.settings.printerSetup.printerCodes[1] = "abc";
  // The host takes one byte and then fails, so of "abc" just the "a" is printed.
  rig.host.failAfter = 1;
  rig.host.press(Key::character(' '));  // the key the device error message waits for
  rig.settings.sendPrinterCode(2);
  EXPECT_EQ(rig.host.printed, "a");
  EXPECT_EQ(rig.errors.messageNumber, msg::DEVICE_ERROR);
  EXPECT_TRUE(rig.host.keys.empty());
  // The device error message waited for its key and blanked the line; the confirmation never came.
  EXPECT_EQ(rig.messageLine(), std::string(MESSAGE_WIDTH, ' '));
  // A blank line alone could be a confirmation already wiped. The empty FREE_TEXT shows that it
  // was never made.
  EXPECT_EQ(rig.messages.message(msg::FREE_TEXT).text, "");
}

TEST(SendPrinterCode, AJobTheSpoolerRefusesIsADeviceErrorWithoutConfirmation) {
  Rig rig;
  rig.settings.printerSetup.printerCodes[0] = "x";
  // The byte itself is accepted and the failure comes from closing the job, so the confirmation
  // has to wait for the result of the close.
  rig.host.closeResult = 57;
  rig.host.press(Key::character(' '));
  rig.settings.sendPrinterCode(1);
  EXPECT_EQ(rig.host.printerCloses, 1);
  EXPECT_EQ(rig.errors.messageNumber, msg::DEVICE_ERROR);
  EXPECT_TRUE(rig.host.keys.empty());
  EXPECT_EQ(rig.messageLine(), std::string(MESSAGE_WIDTH, ' '));
}

TEST(SendPrinterCode, NumbersOutsideOneToEightDoNothing) {
  Rig rig;
  // With all eight codes filled, a number wrongly mapped to one of them would print an "x".
  for (auto& code : rig.settings.printerSetup.printerCodes) code = "x";
  rig.settings.sendPrinterCode(0);
  rig.settings.sendPrinterCode(9);
  EXPECT_EQ(rig.host.printed, "");
}

}  // namespace
}  // namespace zpa
