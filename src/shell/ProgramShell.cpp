#include "shell/ProgramShell.h"

#include <array>
#include <string>
#include <string_view>

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"

namespace zpa {

namespace {

// The screen images must hold the pages that are shown from them: START.ZPA
// the start screen, MEM.ZPA pages 0-6.
constexpr std::uint32_t START_IMAGE_MINIMUM = PAGE_SIZE;
constexpr std::uint32_t MEM_IMAGE_MINIMUM = 7 * PAGE_SIZE;

constexpr std::string_view TITLE_TAIL = " - Version 2.14    . . .  es geht gleich los  . . . ";
constexpr std::string_view READY_TEXT = "Ich bin nun bereit. Bitte wählen Sie  ...       ";

constexpr std::array<std::string_view, 17> FAILURE_LINES = {
    "Das Programm kann nicht gestartet werden. Folgende Ursachen sind möglich:",
    "",
    "    1. Das Programm wurde nicht ordnungsgemäß gestartet.",
    "       (Es ist über die Batchdatei  ZPA.BAT  von DOS aus durch",
    "       das Kommando ZPA zu starten.)",
    "",
    "    2. Die Diskette ist schreibgeschützt. Dann bitte den",
    "       Schreibschutz entfernen.",
    "",
    "    3. Für das Programm erforderliche Dateien befinden sich",
    "       nicht auf der Diskette bzw. nicht im aktuellen Verzeichnis.",
    "       Es handelt sich dabei vor allen um die Dateien:",
    "",
    "            MEM.ZPA",
    "            START.ZPA",
    "            CONFIG.ZPA",
    "            ZPAPRG.EXE",
};

void run(const std::function<void()>& loader) {
  if (loader) loader();
}

}  // namespace

void ProgramShell::startUp(const StartUpLoaders& loaders) {
  Console& console = pc_.console;
  pages_.detectDisplay();
  console.setCursorShape(pages_.normalCursor.start, pages_.normalCursor.end);

  const auto vectorOffset = static_cast<std::uint16_t>(PAGE_STORE_VECTOR * 4);
  const std::uint16_t loaderMark = pc_.memory.word(0, vectorOffset);
  pages_.pageStoreSegment = pc_.memory.word(0, static_cast<std::uint16_t>(vectorOffset + 2));
  if (loaderMark < LOADER_THRESHOLD) failStart("", dos::OK);

  // The function keys have no soft-key texts on this platform: F1-F10 always
  // arrive as extended codes.

  if (int error = pages_.loadImageFile("START.ZPA", START_IMAGE_MINIMUM); error != dos::OK) {
    failStart("START.ZPA", error);
  }
  pages_.restorePage(0);

  console.locate(MESSAGE_ROW, MESSAGE_COLUMN);
  console.showCursor(false);
  console.color(0, 7);
  console.print(" \"zPA\"");
  console.print(TITLE_TAIL);
  console.color(7, 0);

  // The title counts as a shown message, so the first message clears it.
  messages_.messageShown = 1;
  messages_.loadMessages();
  messages_.messageRestoreAttribute = 1;
  messages_.messageRestoreCursor = 1;
  console.showCursor(false);

  run(loaders.setUpEditor);

  // Loaded over START.ZPA while the start screen stays on the display.
  if (int error = pages_.loadImageFile("MEM.ZPA", MEM_IMAGE_MINIMUM); error != dos::OK) {
    failStart("MEM.ZPA", error);
  }

  // The disk must take a new file; TEST stays behind, as it always did, and
  // one that is there already (the user's own, a link) is left untouched.
  if (int error = pc_.disk.testWritable(); error != dos::OK) failStart("TEST", error);

  if (int error = loadConfiguration(pc_.disk, configuration_); error != dos::OK) {
    failStart("CONFIG.ZPA", error);
  }

  run(loaders.loadPrinterSetup);
  run(loaders.loadStandardRuler);
  run(loaders.loadStandardTextBlocks);

  // From here the user may take his time: the directory is read afresh again.
  pc_.disk.releaseListing();
  if (loaders.dateNeeded && loaders.dateNeeded()) {
    messages_.clearMessage();
    run(loaders.askTodaysDate);
  }

  messages_.clearMessage();
  messages_.setFreeText(cp437(READY_TEXT));
  messages_.showMessage(msg::FREE_TEXT);
}

void ProgramShell::failStart(std::string_view fileName, int error) {
  startFailure = {std::string(fileName), error};
  startFailureScreen();
}

void ProgramShell::startFailureScreen() {
  Console& console = pc_.console;
  console.color(7, 0);
  console.clearScreen();
  for (int i = 0; i < 3; ++i) pc_.speaker.beep();
  for (std::size_t i = 0; i < FAILURE_LINES.size(); ++i) {
    console.print(cp437(FAILURE_LINES[i]));
    if (i + 1 < FAILURE_LINES.size()) console.newLine();
  }
  for (int i = 0; i < 3; ++i) pc_.speaker.beep();
  leave();
}

void ProgramShell::endProgram() {
  Console& console = pc_.console;
  const std::uint16_t video = pages_.videoSegment;
  pages_.farMove(video, 3680, video, 3520, 320);
  console.color(7, 0);
  console.locate(25, 1);
  console.print(std::string(SCREEN_COLUMNS, ' '));
  console.locate(22, 1);
  leave();
}

void ProgramShell::leave() {
  pc_.disk.closeAll();
  throw RunEnded{RunEnded::Why::ENDED};
}

}  // namespace zpa
