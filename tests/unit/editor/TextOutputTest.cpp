/*
 * Checks how the text is turned into output, on the printer through printText and into an open
 * file through writeText. Both write the lines up to the last used one, with trailing blanks cut
 * and a line end after each. Printing also takes typed keys between lines, lets Esc stop it, and
 * adds a form feed when it runs to the end. The test host collects the printed bytes and counts
 * opens and closes, so the tests can see that the printer is released after a stop or a device
 * error too.
 */
#include <gtest/gtest.h>

#include "TextFilesTestRig.h"
#include "base/Messages.h"

namespace zpa {
namespace {

using test::TextIoRig;

const std::string FF = "\f";

// The printer is opened and closed once even though there is no line to print.
TEST(PrintText, AnEmptyTextPrintsOnlyTheFormFeed) {
  TextIoRig rig;
  rig.printing.printText("BRIEF.TXT");
  EXPECT_EQ(rig.host.printed, FF);
  EXPECT_EQ(rig.host.printerOpens, 1);
  EXPECT_EQ(rig.host.printerCloses, 1);
  EXPECT_EQ(rig.printing.printerMode, 0);
  EXPECT_EQ(test::screenText(rig.pc.console, 25, 1, 33), "Drucken  : Ich drucke Ihren Text.");
  EXPECT_EQ(rig.messages.messageShown, 0);
}

TEST(PrintText, PrintsTheLinesUpToTheLastUsedOneAndAFormFeed) {
  TextIoRig rig;
  rig.setLine(0, "Sehr geehrter Herr Maier,   ");
  rig.setLine(2, "Grüße");
  rig.setLine(20, std::string(80, '#'));  // a full line stays one line
  // The changed mark and the ruler are set to values of their own here, so that the checks at the
  // end show printing leaves them alone.
  rig.state.textChanged = 1;
  rig.ruler.setText(test::ruler("..T"));
  const std::string rulerBefore = rig.ruler.text();
  rig.printing.printText("BRIEF.TXT");
  std::string expected = cp437("Sehr geehrter Herr Maier,\r\n\r\nGrüße\r\n");
  for (int k = 3; k < 20; ++k) expected += "\r\n";
  expected += std::string(80, '#') + "\r\n" + FF;
  EXPECT_EQ(rig.host.printed, expected);
  EXPECT_EQ(rig.state.textChanged, 1);
  EXPECT_EQ(rig.ruler.text(), rulerBefore);
  EXPECT_EQ(rig.line(2), "Grüße");
}

TEST(PrintText, EscTypedAheadStopsAfterTheCurrentLineWithoutFormFeed) {
  TextIoRig rig;
  for (int k = 0; k < 10; ++k) rig.setLine(k, "Zeile " + std::to_string(k));
  // Keys other than Esc are taken one per line and ignored; Esc ends the output.
  rig.host.ahead(Key::character('x'))
      .ahead(Key::extended(keys::SCAN_UP))
      .ahead(test::esc())
      .ahead(Key::character('y'));
  rig.printing.printText("BRIEF.TXT");
  EXPECT_EQ(rig.host.printed, "Zeile 0\r\nZeile 1\r\nZeile 2\r\n");
  EXPECT_TRUE(rig.host.typedAhead.empty());  // the rest is discarded
  EXPECT_EQ(rig.host.printerCloses, 1);
  EXPECT_EQ(rig.printing.printerMode, 0);
}

TEST(PrintText, KeysTypedWhilePrintingAreLost) {
  TextIoRig rig;
  rig.setLine(0, "eins");
  // A single line takes only one of the three keys, so the other two must be thrown away at the
  // end.
  rig.host.ahead(Key::character('a')).ahead(Key::character('b')).ahead(Key::character('c'));
  rig.printing.printText("BRIEF.TXT");
  EXPECT_EQ(rig.host.printed, "eins\r\n" + FF);
  EXPECT_TRUE(rig.host.typedAhead.empty());
}

TEST(PrintText, APrinterThatIsNotReadyAndAKeyPrintNothing) {
  TextIoRig rig;
  rig.setLine(0, "eins");
  // The mask 152 is 128 + 16 + 8. A status of 95 has the bits 16 and 8 but not 128, and counts as
  // not ready.
  rig.printer.printerSetup.readyMask = 152;
  rig.host.status = 95;
  rig.host.ahead(Key::character(' '));
  rig.printing.printText("BRIEF.TXT");
  EXPECT_EQ(rig.host.printed, "");
  // The status is checked before the printer is opened, so giving up leaves nothing to close.
  EXPECT_EQ(rig.host.printerOpens, 0);
  EXPECT_EQ(rig.messages.messageShown, 0);
  EXPECT_NE(test::screenText(rig.pc.console, 25, 1, 7), "Drucken");
}

TEST(PrintText, ADeviceErrorIsReportedAndEndsWithoutFormFeed) {
  TextIoRig rig;
  rig.setLine(0, "eins");
  rig.setLine(1, "zwei");
  rig.setLine(2, "drei");
  // "eins" and its line end take 6 of the 8 bytes, which leaves 2 for "zw".
  rig.host.failAfter = 8;
  rig.host.press(test::enter());  // the key the device error message waits for
  rig.printing.printText("BRIEF.TXT");
  EXPECT_EQ(rig.host.printed, "eins\r\nzw");
  EXPECT_EQ(rig.errors.messageNumber, msg::DEVICE_ERROR);
  EXPECT_TRUE(rig.host.keys.empty());
  EXPECT_EQ(rig.host.printerCloses, 1);
  EXPECT_EQ(rig.printing.printerMode, 0);
}

TEST(PrintText, AJobTheSpoolerRefusesIsReportedAsADeviceError) {
  TextIoRig rig;
  rig.setLine(0, "eins");
  // The bytes are all accepted and only closing fails, so the result of the close has to be
  // reported as well.
  rig.host.closeResult = 57;
  rig.host.press(test::enter());
  rig.printing.printText("BRIEF.TXT");
  EXPECT_EQ(rig.errors.messageNumber, msg::DEVICE_ERROR);
  EXPECT_TRUE(rig.host.keys.empty());
}

TEST(WriteText, FileModeWritesTheLinesOnlyAndNeverLooksAtTheKeyboard) {
  TextIoRig rig;
  rig.setLine(1, "zwei  ");
  rig.host.ahead(test::esc());
  int handle = 0;
  ASSERT_EQ(rig.pc.disk.open("OUT.TXT", OpenMode::OUTPUT, handle), 0);
  EXPECT_FALSE(rig.printing.writeText(OutputChannel::file(handle)));
  EXPECT_EQ(rig.pc.disk.close(handle), dos::OK);
  EXPECT_EQ(rig.dir.read("OUT.TXT"), "\r\nzwei\r\n");
  EXPECT_EQ(rig.host.typedAhead.size(), 1u);
  EXPECT_EQ(rig.host.printed, "");

  ASSERT_EQ(rig.pc.disk.open("LEER.TXT", OpenMode::OUTPUT, handle), 0);
  // With no used line nothing is written at all, and the file stays empty.
  rig.editor.clearText();
  EXPECT_FALSE(rig.printing.writeText(OutputChannel::file(handle)));
  EXPECT_EQ(rig.pc.disk.close(handle), dos::OK);
  EXPECT_EQ(rig.dir.read("LEER.TXT"), "");
}

}  // namespace
}  // namespace zpa
