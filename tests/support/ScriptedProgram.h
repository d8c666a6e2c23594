#pragma once
// The whole office program on a headless PC, driven by a script of keys and
// actions, for the tests that break a write at every step: an action runs at
// the first wait for a key after the keys before it; questions on the message
// line are answered "j" and wait messages are acknowledged by the host itself,
// so one script serves whether a failure asked for a key or not. Every text
// the message line held while the program waited for a key is logged.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DialogFixture.h"
#include "TestHost.h"
#include "app/Program.h"
#include "app/ProgramOwners.h"

namespace zpa::test {

// Every file of a data directory and its bytes; hidden ones (temporaries,
// journals) included.
using DirectoryState = std::map<std::string, std::string>;

inline DirectoryState directoryState(const std::filesystem::path& directory) {
  DirectoryState state;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    state[entry.path().filename().string()] = bytes.str();
  }
  return state;
}

inline bool isHidden(const std::string& name) {
  return !name.empty() && name[0] == '.';
}

// The files a user sees (DOS names), without the hidden ones.
inline DirectoryState visibleFiles(const DirectoryState& state) {
  DirectoryState visible;
  for (const auto& [name, bytes] : state) {
    if (!isHidden(name)) visible.emplace(name, bytes);
  }
  return visible;
}

// The files as the program reads them: a record file (.ADR, .ART, .TBS) up to
// the last record its header counts; records beyond it are never read (a
// delete leaves the moved record's old copy there, a failed append its record).
inline DirectoryState asTheProgramReadsThem(const DirectoryState& state) {
  DirectoryState seen = visibleFiles(state);
  for (auto& [name, bytes] : seen) {
    std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t length = extension == ".TBS"                          ? 78
                               : extension == ".ADR" || extension == ".ART" ? 256
                                                                            : 0;
    if (length == 0 || bytes.size() < length) continue;
    const long last = std::strtol(bytes.substr(0, length - 1).c_str(), nullptr, 10);
    const std::size_t used = static_cast<std::size_t>(std::max(last, 0L)) * length;
    if (last >= 2 && used < bytes.size()) bytes.resize(used);
  }
  return seen;
}

inline std::vector<std::string> hiddenFiles(const DirectoryState& state) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : state) {
    if (isHidden(name)) names.push_back(name);
  }
  return names;
}

// Names and lengths, for a failure's description.
inline std::string describe(const DirectoryState& state) {
  std::string text;
  for (const auto& [name, bytes] : state) text += " " + name + ":" + std::to_string(bytes.size());
  return text.empty() ? " (none)" : text;
}

inline std::filesystem::path compiledPagesDir() {
  const char* dir = std::getenv("ZPA_PAGES_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// A data directory as a user's floppy: the screen images, CONFIG.ZPA and files.
inline void prepareDataDirectory(const std::filesystem::path& directory,
                                 const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) std::filesystem::remove_all(entry);
  for (const char* name : {"START.ZPA", "MEM.ZPA"}) {
    std::filesystem::copy_file(compiledPagesDir() / name, directory / name);
  }
  for (const auto& [name, bytes] : files) {
    std::ofstream out(directory / name, std::ios::binary);
    out << bytes;
  }
}

class ScriptedProgram : public TestHost {
 public:
  using Action = std::function<void()>;

  explicit ScriptedProgram(const std::filesystem::path& directory) {
    options_.directory = directory;
    pc_ = std::make_unique<Machine>(*this, options_);
    pc_->disk.useFileSystem(faults_);
    program_ = std::make_unique<Program>(*pc_);
  }

  Machine& pc() { return *pc_; }
  DiskFaults& faults() { return faults_; }
  Program& program() { return *program_; }
  ProgramOwners& owners() { return program_->owners(); }
  const std::filesystem::path& directory() const { return options_.directory; }

  // Appends keys in the notation of parseKeys.
  ScriptedProgram& keys(std::string_view notation) {
    for (Key k : parseKeys(notation)) script_.push_back(Step{k, {}});
    return *this;
  }
  ScriptedProgram& then(Action action) {
    script_.push_back(Step{std::nullopt, std::move(action)});
    return *this;
  }
  // From inside an action: what runs next, before the rest of the script.
  void next(std::string_view notation, std::vector<Action> actions = {}) {
    std::vector<Step> steps;
    for (Key k : parseKeys(notation)) steps.push_back(Step{k, {}});
    for (Action& a : actions) steps.push_back(Step{std::nullopt, std::move(a)});
    script_.insert(script_.begin(), steps.begin(), steps.end());
  }

  // Runs the program from its start until the run ends; how it ended.
  RunEnded::Why run() {
    try {
      program_->run();
    } catch (const RunEnded& ended) {
      return ended.why;
    }
    return RunEnded::Why::ENDED;
  }

  // The message line's texts seen at waits for a key, oldest first.
  const std::vector<std::string>& messageLog() const { return log_; }
  // The text of message n as the line shows it (UTF-8, without trailing blanks).
  std::string messageText(int n) { return trimmed(toUtf8(owners().dialogs.messages.message(n).text)); }
  std::string messageLine() { return trimmed(screenText(pc_->console, MESSAGE_ROW, MESSAGE_COLUMN, 77)); }
  std::string row(int r) { return trimmed(screenRow(pc_->console, r)); }

  // Printer writes counted from 0 since the last resetPrinterCalls(); the numbered one fails.
  void resetPrinterCalls() { printerCalls_ = 0; }
  long printerCalls() const { return printerCalls_; }
  void failPrinterCall(std::optional<long> call, int code) {
    printerFailAt_ = call;
    printerFailCode_ = code;
  }
  int writePrinter(std::span<const std::uint8_t> bytes) override {
    const long call = printerCalls_++;
    if (printerFailAt_ && *printerFailAt_ == call) {
      printerFailAt_.reset();
      return printerFailCode_;
    }
    return TestHost::writePrinter(bytes);
  }

  Key waitKey() override {
    polls = 0;
    const std::string line = messageLine();
    if (!line.empty()) log_.push_back(line);
    if (std::optional<Key> answer = respond(line)) return *answer;
    while (!script_.empty() && !script_.front().key) {
      Action action = std::move(script_.front().action);
      script_.pop_front();
      action();
    }
    if (script_.empty()) throw RunEnded{RunEnded::Why::KEYS_EXHAUSTED};
    const Key key = *script_.front().key;
    script_.pop_front();
    return key;
  }

 private:
  struct Step {
    std::optional<Key> key;
    Action action;
  };

  // A question is answered j (the answer letter under the cursor turned to j,
  // then Enter); a wait message gets its key.
  std::optional<Key> respond(const std::string& line) {
    if (line.empty()) return std::nullopt;
    const MessageLine& messages = owners().dialogs.messages;
    for (int n = 1; n < MESSAGE_COUNT; ++n) {
      const Message& m = messages.message(n);
      if (m.kind == MessageKind::PLAIN || m.text.empty()) continue;
      const std::string text = trimmed(toUtf8(m.text));
      if (m.kind == MessageKind::WAIT_KEY) {
        if (line == text) return Key::character(' ');
        continue;
      }
      // The last character is the answer letter, which the user may have changed.
      if (line.size() == text.size() && line.compare(0, text.size() - 1, text, 0, text.size() - 1) == 0) {
        const auto shown = pc_->console.charAt(pc_->console.cursorRow(), pc_->console.cursorColumn());
        return shown == 'j' || shown == 'J' ? enter() : Key::character('j');
      }
    }
    return std::nullopt;
  }

  MachineOptions options_;
  DiskFaults faults_;  // before the PC, which uses it to the end
  std::unique_ptr<Machine> pc_;
  std::unique_ptr<Program> program_;
  std::deque<Step> script_;
  std::vector<std::string> log_;
  long printerCalls_ = 0;
  std::optional<long> printerFailAt_;
  int printerFailCode_ = 0;
};

}  // namespace zpa::test
