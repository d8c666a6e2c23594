/*
 * Tests how a DOS error code and the region it came from decide what the user sees. The code is
 * mapped to a message number; the region then settles whether that number is only kept for the
 * caller, shown on the message line, or replaced by the device error message with a wait for a
 * key. The tests read the outcome from the handler's messageNumber, from the screen and from the
 * host's key queues, which they fill beforehand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MachineFixture.h"
#include "base/Messages.h"
#include "dialog/ErrorHandler.h"
#include "platform/DosError.h"

namespace zpa::test {
namespace {

class ErrorHandlerTest : public MachineTest {
 protected:
  Configuration configuration;
  std::unique_ptr<MessageLine> line;
  std::unique_ptr<ErrorHandler> handler;

  // Builds the parts on first use, in this order: the attribute goes into the configuration before
  // the message line gets it, and the messages are loaded before the handler takes the line. Until
  // this has run, line is null.
  ErrorHandler& errors() {
    if (!handler) {
      configuration.messageAttribute = 1;
      line = std::make_unique<MessageLine>(machine(), configuration);
      line->loadMessages();
      handler = std::make_unique<ErrorHandler>(machine(), *line);
    }
    return *handler;
  }
  std::string lineText() { return trimmed(screenText(machine().console, MESSAGE_ROW, MESSAGE_COLUMN, 77)); }
};

TEST(ErrorCodes, MapToTheirMessages) {
  struct Case {
    int code;  // the DOS error code as the device or file operation reports it
    int message;
  };
  // 55, 64, 0 and 999 are codes without a message of their own: they must end at UNKNOWN_ERROR,
  // not at a neighbour's message.
  const std::vector<Case> cases = {
      {24, msg::DEVICE_ERROR},    {53, msg::FILE_NOT_FOUND},  {57, msg::DEVICE_ERROR},
      {61, msg::DISK_FULL},       {62, msg::DEVICE_ERROR},    {67, msg::NO_ROOM_FOR_FILE},
      {70, msg::WRITE_PROTECTED}, {71, msg::DRIVE_NOT_READY}, {76, msg::FILE_NOT_FOUND},
      {55, msg::UNKNOWN_ERROR},   {64, msg::UNKNOWN_ERROR},   {0, msg::UNKNOWN_ERROR},
      {999, msg::UNKNOWN_ERROR}};
  for (const Case& c : cases) EXPECT_EQ(ErrorHandler::mapCode(c.code), c.message) << c.code;
}

TEST_F(ErrorHandlerTest, SilentRegionsLeaveTheNumberForTheCaller) {
  for (Region region : {Region::PRINTER_SETUP_AT_START, Region::STANDARD_RULER_AT_START, Region::FILE_LIST,
                        Region::OUTPUT_EXISTENCE_TEST}) {
    errors().errorHandler(dos::FILE_NOT_FOUND, region);
    EXPECT_EQ(errors().messageNumber, msg::FILE_NOT_FOUND);
    EXPECT_EQ(lineText(), "");
  }
  errors().errorHandler(dos::DISK_FULL, Region::NEW_RECORD_DISK_FULL);
  EXPECT_EQ(errors().messageNumber, msg::DISK_FULL);
  EXPECT_EQ(lineText(), "");
  // Anything but a full disk while a record is written is reported as usual.
  errors().errorHandler(dos::WRITE_PROTECTED, Region::NEW_RECORD_DISK_FULL);
  EXPECT_EQ(lineText(), "Die Diskette ist schreibgeschützt !");
}

TEST_F(ErrorHandlerTest, RegionsThatShowTheMappedMessage) {
  struct Case {
    Region region;
    int code;
    const char* text;
    bool answerCleared;
  };
  const std::vector<Case> cases = {
      {Region::CREATE_OUTPUT_FILE, dos::WRITE_PROTECTED, "Die Diskette ist schreibgeschützt !", true},
      {Region::FILE_EXISTS, dos::DRIVE_NOT_READY, "Das Disk-Laufwerk ist nicht bereit !", true},
      {Region::SAVE_RULER, dos::DISK_FULL, "Die Diskette ist voll !", true},
      {Region::LOAD_TEXT, dos::FILE_NOT_FOUND, "Ich habe die Datei nicht gefunden !", false},
      {Region::DELETE_DATA_FILE, dos::PATH_NOT_FOUND, "Ich habe die Datei nicht gefunden !", false},
      {Region::LOAD_RULER, dos::TOO_MANY_FILES, "Die Diskette kann die Datei nicht mehr aufnehmen.", false},
      {Region::SEND_PRINTER_CODE, 999, "Es ist ein mir unbekannter Fehler aufgetreten.", false},
      {Region::OTHER, dos::BAD_FILE_NAME, "Es ist ein mir unbekannter Fehler aufgetreten.", false},
      // Two refusals the code table has no message for, said in words.
      {Region::LOAD_TEXT, dos::NOT_A_FILE, "Das ist keine gewöhnliche Datei; ich öffne sie nicht.", false},
      {Region::CREATE_OUTPUT_FILE, dos::NOT_A_FILE, "Das ist keine gewöhnliche Datei; ich öffne sie nicht.",
       true},
      {Region::LOAD_RULER, dos::PATH_ACCESS_ERROR, "Auf diese Datei darf ich nicht zugreifen.", false},
  };
  for (const Case& c : cases) {
    // Called for its effect only: line does not exist before the first call.
    errors();
    // Set to 1 before each call, so that a region that clears the answer can be told from one that
    // leaves it.
    line->answerYes = 1;
    errors().errorHandler(c.code, c.region);
    EXPECT_EQ(lineText(), c.text) << c.code;
    EXPECT_EQ(line->answerYes, c.answerCleared ? 0 : 1) << c.code;
  }
}

TEST_F(ErrorHandlerTest, TextOutputAlwaysWaitsOnTheDeviceErrorMessage) {
  for (int code : {dos::DEVICE_TIMEOUT, dos::DISK_FULL, dos::WRITE_PROTECTED, 999}) {
    // One key for each round: the wait has to take exactly this one, which leaves keys empty.
    host.press(Key::character('w'));
    errors().errorHandler(code, Region::TEXT_OUTPUT);
    // Even 999, which maps to the unknown error elsewhere, ends as the device error here; for text
    // output the code makes no difference.
    EXPECT_EQ(errors().messageNumber, msg::DEVICE_ERROR) << code;
    EXPECT_TRUE(host.keys.empty()) << code;  // the wait took its key
    EXPECT_EQ(lineText(), "") << code;       // and cleared the line
  }
}

TEST_F(ErrorHandlerTest, KeysTypedAheadAreDiscarded) {
  // Typed ahead: j and Enter would otherwise answer the next question.
  host.ahead(Key::character('j')).ahead(enter());
  host.press(Key::character('w'));
  errors().errorHandler(dos::DEVICE_IO_ERROR, Region::TEXT_OUTPUT);
  EXPECT_TRUE(host.typedAhead.empty());
  EXPECT_TRUE(host.keys.empty());

  // FILE_LIST shows nothing and waits for no key, yet it discards typed keys too; so no w is
  // queued this time.
  host.ahead(Key::character('j'));
  errors().errorHandler(dos::FILE_NOT_FOUND, Region::FILE_LIST);
  EXPECT_TRUE(host.typedAhead.empty());
}

}  // namespace
}  // namespace zpa::test
