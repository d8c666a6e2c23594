// ProgramOwners is defined here: the owners built in order, the hooks between
// the areas plugged in, start-up, and the emergency save's view of the text.
#include "app/ProgramOwners.h"

#include "editor/EmergencySave.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
// Joins the program's parts through callbacks and keeps the state that says whether there is a
// text to rescue. The constructor builds the parts and stores the callbacks; startUp later hands
// the shell its loaders, one of which is setUpEditor. That step sets editorReady, without which
// textChanged, emergencySave and crashText report no text. The callbacks hold this object's
// address, so it must stay where it was built.
constexpr int WINDOW_TOP_ROW = 2;
constexpr int WINDOW_HEIGHT = 18;

// Called while o is still under construction, so it may only store lambdas that refer to o;
// calling into the parts here could reach members not yet built.
MainMenuActions mainMenuActions(ProgramOwners& o) {
  MainMenuActions actions;
  actions.addresses = [&o] { o.records.maintainRecords(RecordKind::ADDRESS); };
  actions.articles = [&o] { o.records.maintainRecords(RecordKind::ARTICLE); };
  actions.texts = [&o] { o.textMenu.textMenu(); };
  actions.configuration = [&o] { o.configurationProgram.runConfigurationProgram(); };
  actions.endProgram = [&o] { o.shell.endProgram(); };
  return actions;
}
}  // namespace

// Members are built in the order the struct declares them, whatever the order of this list. A part
// that takes another by reference may use it in its own constructor only if that one is declared
// earlier.
ProgramOwners::ProgramOwners(Machine& pc)
    : dialogs(pc),
      records(RecordScreenContext{dialogs.context(), recordFiles}),
      datePrompt(pc, dialogs.messages, dialogs.fields),
      buffer(pc.memory),
      editor(pc, dialogs.pages, dialogs.messages, buffer, window, editorState),
      ruler(pc, dialogs.messages, dialogs.errors, dialogs.files, editorState),
      printer(pc, dialogs.messages, dialogs.errors),
      printing(pc, dialogs.messages, dialogs.errors, buffer, printer),
      textFiles(pc, dialogs.messages, dialogs.errors, dialogs.files, buffer, editorState, ruler, printing,
                EditorCalls{[this] { editor.clearText(); }, [this] { editor.showWindow(); }}),
      textMenu(TextMenuContext{dialogs.context(), editor, editorState, buffer, ruler, textFiles, printing}),
      textBlocks(TextBlocksContext{dialogs.context(), recordFiles, editor, editorState}),
      calculator(CalculatorContext{dialogs.context(), editor, editorState, buffer}),
      recordInsertion(RecordInsertionContext{dialogs.context(), records, recordFiles, editor, window,
                                             editorState, buffer}),
      configurationProgram(pc, dialogs.messages, dialogs.mask, dialogs.files, dialogs.errors,
                           dialogs.configuration),
      shell(pc, dialogs.pages, dialogs.messages, dialogs.configuration),
      mainMenu(dialogs.context(), mainMenuActions(*this)) {
  settingsProblems = dialogs.settings.load(pc.disk);
  dialogs.menuBar.setPrinterCodeSender([this](int n) { printer.sendPrinterCode(n); });

  // The calculator, text blocks and record insertion are constructed with the editor, so its calls
  // back to them can only be plugged in once all exist.
  EditorHooks& keys = editor.hooks;
  keys.nextTabStop = [this] { ruler.nextTabStop(); };
  keys.previousTabStop = [this] { ruler.previousTabStop(); };
  keys.rulerCommand = [this](std::uint8_t scan) { ruler.rulerCommand(scan); };
  keys.showRuler = [this] { ruler.showRuler(); };
  keys.altKeyFunctions = [this](std::uint8_t scan) { calculator.altKeyFunctions(scan); };
  keys.insertBlock = [this] { textBlocks.insertBlock(); };
  recordInsertion.connect(keys);

  TextMenuHooks& items = textMenu.hooks;
  items.addresses = [this] { records.maintainRecords(RecordKind::ADDRESS); };
  items.articles = [this] { records.maintainRecords(RecordKind::ARTICLE); };
  items.textBlocks = [this] { textBlocks.textBlockMenu(); };
  textBlocks.maintainTextBlocks = [this] { records.maintainRecords(RecordKind::TEXT_BLOCK); };
}

// The loaders capture only this, never the local struct, and which of them run and when is up to
// the shell.
void ProgramOwners::startUp() {
  StartUpLoaders loaders;
  loaders.setUpEditor = [this] { setUpEditor(); };
  loaders.loadPrinterSetup = [this] { printer.loadPrinterSetup(); };
  loaders.loadStandardRuler = [this] { ruler.loadStandardRuler(); };
  loaders.loadStandardTextBlocks = [this] { textBlocks.loadStandardTextBlocks(); };
  loaders.dateNeeded = [this] { return datePrompt.needed(); };
  loaders.askTodaysDate = [this] { datePrompt.askTodaysDate(); };
  shell.startUp(loaders);
}

void ProgramOwners::setUpEditor() {
  buffer.setSegment(dialogs.pages.textSegment());
  window.topRow = WINDOW_TOP_ROW;
  window.height = WINDOW_HEIGHT;
  editor.setWindowGeometry();
  buffer.blankLine(LINE_STORE);  // its content before the first F5 is ours to choose
  ruler.resetRuler();
  // Set last: if a step above throws, the emergency paths still treat the text as absent.
  editorReady = true;
}

// Coarser than emergencySave: an open editor counts as changed even when nothing was typed, since
// no texts are compared here.
bool ProgramOwners::textChanged() const {
  return editorReady && textMenu.active() && (editorState.textChanged == 1 || editor.active());
}

// Once a save has succeeded, later calls return that same outcome and write no second file. After
// a failure rescued stays false, so the next call tries again.
EmergencyOutcome ProgramOwners::emergencySave() {
  // Before start-up finished there is no text; outside the text menu the text
  // was given up (the user left it and answered the question).
  if (!editorReady || rescued || !textMenu.active()) return rescue;
  try {
    // Must precede textFileBytes, so that the lines in the editor window are part of the bytes
    // compared and written.
    if (editor.active()) editor.storeWindowForEmergency();
    const std::string bytes = textFileBytes(buffer, ruler.text());
    // Catches edits that textChanged does not show yet, by comparing the whole text with the one
    // the editing began with.
    const bool edited = editor.active() && bytes != textMenu.textAtEditStart();
    if (editorState.textChanged != 1 && !edited) return rescue;
    rescue = writeEmergencyFile(dialogs.pc.disk, bytes);
    rescued = rescue.kind == EmergencyOutcome::Kind::SAVED;
  } catch (...) {
    // The run is ending anyway; a failed rescue must not turn into a crash.
    rescue = EmergencyOutcome{EmergencyOutcome::Kind::FAILED, {}, dos::DEVICE_IO_ERROR};
  }
  return rescue;
}

// Being const and noexcept, this cannot store the window into the buffer as emergencySave does; it
// passes the position of the window in video memory instead.
std::size_t ProgramOwners::crashText(std::span<char> out) const noexcept {
  if (!editorReady || rescued || !textMenu.active()) return 0;
  EmergencyTextSource source;
  source.memory = &dialogs.pc.memory;
  source.bufferSegment = buffer.segment();
  source.ruler = ruler.text();
  // With no window on screen these fields keep their defaults.
  if (editor.windowOnScreen()) {
    source.windowFirstLine = editorState.topLine;
    source.windowLines = window.height;
    source.screenSegment = dialogs.pc.console.videoSegment();
    source.windowOffset = static_cast<std::uint16_t>(window.topRowOffset);
  }
  const std::size_t length = composeEmergencyText(source, out);
  const std::string_view text(out.data(), length);
  const bool edited = editor.active() && text != textMenu.textAtEditStart();
  // Groups as (changed or edited) ? length : 0. By then out has been filled either way, so the
  // caller must go by the returned length.
  return editorState.textChanged == 1 || edited ? length : 0;
}

}  // namespace zpa
