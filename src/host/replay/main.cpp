// zpa-replay: the office program, headless, driven by a key script.

#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/replay/Options.h"
#include "host/replay/Replay.h"
#include "host/replay/ScreenPicture.h"
#include "host/replay/Script.h"
#include "host/replay/SnapshotReader.h"
#include "platform/DirectoryLock.h"

namespace {

// tm_year counts from 1900 and tm_mon from 0, so 125 and 0 become 2025 and January as 1. The day
// already counts from 1.
zpa::replay::CalendarDay today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Also reads the stored snapshot for drawSnapshot, so "-" means standard input there as well.
bool readScript(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  // An empty file makes the insertion above set the fail bit on content, not on in, so it counts
  // as read and gives empty text.
  return !in.bad();
}

// --from-snapshot: a stored snapshot drawn as a picture; the program does not run.
int drawSnapshot(const std::filesystem::path& snapshot, const std::filesystem::path& png) {
  using namespace zpa::replay;
  std::string text;
  if (!readScript(snapshot.string(), text)) {
    std::cerr << "zpa-replay: der Abzug „" << snapshot.string() << "“ lässt sich nicht lesen\n";
    return EXIT_BAD_INPUT;
  }
  // Holds either cells or an error text, so the dereference further down is valid after this
  // check.
  const SnapshotRead read = readSnapshot(text);
  if (!read.cells) {
    std::cerr << "zpa-replay: " << snapshot.string() << ": " << read.error << "\n";
    return EXIT_BAD_INPUT;
  }
  if (!writeScreenPng(*read.cells, png)) {
    std::cerr << "zpa-replay: das Bild „" << png.string() << "“ lässt sich nicht schreiben\n";
    return EXIT_FAILED;
  }
  return EXIT_ENDED;
}

// The order of steps matters: options, then the whole script, then the directory lock, then the
// output file. A faulty script or a directory in use therefore ends the run before an existing
// output file is emptied.
int replayMain(int argc, char** argv) {
  using namespace zpa::replay;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const OptionsResult parsed = parseOptions(arguments, today());
  if (parsed.help) {
    std::cout << usageText();
    return EXIT_ENDED;
  }
  if (parsed.version) {
    std::cout << "zpa-replay (zPA) 2.14\n";
    return EXIT_ENDED;
  }
  if (parsed.error) {
    std::cerr << "zpa-replay: " << *parsed.error << "\nWeitere Informationen mit „zpa-replay --help“.\n";
    return EXIT_BAD_INPUT;
  }
  const ReplayOptions& options = parsed.options;
  // Relies on parseOptions setting pngFile whenever fromSnapshot is set. This way out comes before
  // the script is read and the lock is taken.
  if (options.fromSnapshot) return drawSnapshot(*options.fromSnapshot, *options.pngFile);

  // A missing data directory is not a usage error: the program itself finds
  // it missing at start-up and shows its start failure screen.
  std::string text;
  if (!readScript(options.script, text)) {
    std::cerr << "zpa-replay: das Skript „" << options.script << "“ lässt sich nicht lesen\n";
    return EXIT_BAD_INPUT;
  }
  const ParseResult script = parseScript(text);
  if (script.error) {
    std::cerr << "zpa-replay: " << (options.script == "-" ? "(Standardeingabe)" : options.script) << ":"
              << script.error->line << ":" << script.error->column << ": " << script.error->message << "\n";
    return EXIT_BAD_INPUT;
  }

  // Declared at this level so that it lives until the replay is over.
  zpa::DirectoryLock lock;
  // Only IN_USE stops the run; with any other result it goes on.
  if (lock.lock(options.directory) == zpa::DirectoryLock::Result::IN_USE) {
    std::cerr << "zpa-replay: " << zpa::directoryInUseText(options.directory) << "\n";
    return EXIT_BAD_INPUT;
  }

  // Declared outside the if because out refers to it during the run.
  std::ofstream file;
  if (options.outFile) {
    file.open(*options.outFile, std::ios::binary | std::ios::trunc);
    if (!file) {
      std::cerr << "zpa-replay: „" << options.outFile->string() << "“ lässt sich nicht schreiben\n";
      return EXIT_BAD_INPUT;
    }
  }
  std::ostream& out = options.outFile ? static_cast<std::ostream&>(file) : std::cout;
  const RunOutcome outcome = runReplay(options, script.steps, out);
  // Pushes out what is still buffered before the exit status is handed back.
  out.flush();
  return outcome.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // Besides printing the message, catching here makes sure that the locals of replayMain, the lock
  // and the output file among them, are destroyed; with an uncaught exception that is not
  // guaranteed.
  try {
    return replayMain(argc, argv);
  } catch (const std::exception& failure) {
    std::cerr << "zpa-replay: der Lauf ist gescheitert: " << failure.what() << "\n";
    return 1;
  }
}
