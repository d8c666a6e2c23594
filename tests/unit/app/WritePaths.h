#pragma once
// Every way the office program writes, as a user reaches it from the main
// menu, and one attempt at it with a fault: the disk's (or the printer's)
// Nth step failing, or the process killed there. The fault loop and the kill
// loop run the same table.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedProgram.h"
#include "platform/DosError.h"

namespace zpa::test {

using Files = std::vector<std::pair<std::string, std::string>>;

// The sample data directory of the table (CP437 bytes).
namespace sample {

inline std::string padded(std::string_view utf8, std::size_t width) {
  std::string s = cp437(utf8).substr(0, width);
  s.resize(width, ' ');
  return s;
}
inline std::string header(int last, std::size_t length) {
  return padded(" " + std::to_string(last), length);
}
// An address record from its twelve fields; field 7 is the four-digit post code.
inline std::string address(const std::vector<std::string>& values) {
  static constexpr std::size_t WIDTHS[] = {10, 20, 20, 30, 30, 2, 4, 24, 40, 14, 31, 31};
  std::string r;
  for (std::size_t i = 0; i < std::size(WIDTHS); ++i)
    r += padded(i < values.size() ? values[i] : "", WIDTHS[i]);
  return r;
}
// An article record from its thirteen fields (the last byte carries nothing).
inline std::string article(const std::vector<std::string>& values) {
  static constexpr std::size_t WIDTHS[] = {8, 38, 13, 8, 8, 29, 9, 15, 8, 8, 37, 37, 37};
  std::string r;
  for (std::size_t i = 0; i < std::size(WIDTHS); ++i)
    r += padded(i < values.size() ? values[i] : "", WIDTHS[i]);
  return r + " ";
}
inline std::string block(std::string_view name, std::string_view text) {
  return padded(name, 5) + padded(text, 73);
}
inline std::string ruler(std::string_view marks) {
  std::string r(80, static_cast<char>(249));
  r.replace(0, marks.size(), marks);
  return r;
}

inline const std::string CONFIG = "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";
// The standard values are a whole address, so that a new record or the
// standard values can be confirmed field by field without typing.
inline const std::string KUNDEN = header(5, 256) +
                                  address({"Herrn", "Hans", "Muster", "", "Weg 1", "D", "1000", "Berlin"}) +
                                  address({"Frau", "Anna", "Berg", "", "Am Hang 2", "D", "4711", "Köln"}) +
                                  address({"Firma", "", "Bau AG", "z. Hd.", "Ring 9", "A", "1010", "Wien"}) +
                                  address({"Herrn", "Karl", "Ost", "", "Markt 3", "D", "2000", "Hamburg"});
inline const std::string PRIVAT =
    header(3, 256) + address({}) + address({"Frau", "Eva", "Lind", "", "Gasse 4", "D", "8000", "München"});
inline const std::string ARTIKEL = header(3, 256) +
                                   article({"1000", "Ordner", "Büro", "3.20", "2.10", "Stück"}) +
                                   article({"4711", "Tesafilm", "Büro", "1.50", "0.90", "Rolle"});
inline const std::string BAUSTEIN = header(5, 78) + block("", "") + block("MfG", "Mit freundlichen Grüßen") +
                                    block("Dank", "Vielen Dank") + block("Anl", "Anlagen");
inline const std::string BRIEF = ruler("T") + "\r\nAlter Brief\r\n\r\nZweite Zeile\r\n\x1A";
inline const std::string LINEAL = ruler("[") + "\r\n\x1A";

inline Files standard() {
  return {{"CONFIG.ZPA", CONFIG},     {"KUNDEN.ADR", KUNDEN},   {"PRIVAT.ADR", PRIVAT},
          {"BAUSTEIN.TBS", BAUSTEIN}, {"ARTIKEL.ART", ARTIKEL}, {"BRIEF.TXT", BRIEF},
          {"LINEAL.TAB", LINEAL}};
}

}  // namespace sample

// Where the operation's bytes go, and so what a failure may leave.
enum class Medium {
  DISK,       // files of the data directory: the state before or after, nothing else
  PRINTER,    // the printer: the lines printed before a failure stay printed
  EMERGENCY,  // NOTFALL.TXT at a hang-up: a part of the text is kept rather than nothing
};

struct WritePath {
  const char* name = "";             // test name
  Files files = sample::standard();  // the data directory before the run, besides the screen images
  // Keys from the main menu to the screen the operation starts from.
  std::string reach{};
  // Keys of the operation there. Questions are answered j by the host.
  std::string operation{};
  // Keys of the next try after a failure; empty: Esc until the operation's
  // screen shows again, then the operation's keys.
  std::string retry{};
  std::function<bool(ScriptedProgram&)> home{};
  // The message of a success (UTF-8); empty when a success shows none.
  std::string success{};
  Medium medium = Medium::DISK;
  // Where the program keeps count of unsaved work: true while it counts it
  // unsaved, so that leaving still asks. A reported failure must leave it so.
  std::function<bool(ScriptedProgram&)> unsaved{};
  // Set while a known fault keeps the path from passing a loop: the fault, and where it is mended.
  struct Pending {
    const char* steps = nullptr;  // a failed step
    const char* stuck = nullptr;  // a disk that stays full or write-protected
    const char* kills = nullptr;  // a kill
  } pending = {};
};

// A fault for one attempt.
struct Fault {
  enum class Kind {
    NONE,
    FAIL,       // the step numbered `step` fails once with `code`
    KILL,       // the process is killed at the step numbered `step`
    FULL,       // the disk takes `step` more bytes, then stays full
    PROTECTED,  // the disk is write-protected
  };
  Kind kind = Kind::NONE;
  long step = 0;
  int code = dos::DEVICE_IO_ERROR;
};

// What an attempt left, seen at the first wait for a key after it.
struct Observation {
  bool seen = false;
  long steps = 0;  // disk steps, or printer writes, that the attempt took
  bool hit = false;
  DirectoryState files;
  std::string printed;                // everything the printer received in this run
  std::vector<std::string> messages;  // the message line at every wait since the attempt began
  bool failureShown = false;          // one of them is a failure message of the error handler
  bool successShown = false;          // one of them is the path's success message
  bool rescued = false;               // EMERGENCY: the program counts the text as saved
  // What the program told the user: the operation went through (its success
  // message; the rescue counted; a printout without a failure message).
  bool toldDone = false;
  bool unsaved = false;  // the path's count of unsaved work, where it has one
};

struct Attempt {
  RunEnded::Why ended = RunEnded::Why::ENDED;
  DirectoryState before;  // the files as the operation began
  Observation first;
  Observation retry;  // only after a first attempt that hit its fault
};

// Messages of a failure (the error handler's table).
inline bool isFailureMessage(ScriptedProgram& run, const std::string& line) {
  for (int n : {28, 30, 31, 32, 33, 50, 56}) {
    if (line == run.messageText(n)) return true;
  }
  return false;
}

inline bool contains(const std::vector<std::string>& messages, const std::string& text) {
  return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// The files as the next start of the program finds them, once it has
// reached the path's screen (a record file is open there).
inline DirectoryState filesAtNextStart(const WritePath& path, const std::filesystem::path& directory) {
  DirectoryState found;
  ScriptedProgram next(directory);
  next.keys(path.reach).then([&] { found = directoryState(directory); });
  next.run();
  return found;
}

inline bool isEmergencyName(const std::string& name) {
  return name.starts_with("NOTFAL") && name.ends_with(".TXT");
}

// Empty when the files (as the program reads them) are those before or those
// after the operation; otherwise what is wrong. A rescue file may hold only
// the beginning of the text: a part of it is more than nothing.
inline std::string unlikeBeforeOrAfter(const WritePath& path, const DirectoryState& now,
                                       const DirectoryState& before, const DirectoryState& after) {
  if (now == before || now == after) return {};
  if (path.medium != Medium::EMERGENCY)
    return "the files are neither as before nor as after:" + describe(now);
  std::string whole;
  for (const auto& [name, bytes] : after) {
    if (before.count(name) == 0) whole = bytes;
  }
  for (const auto& [name, bytes] : now) {
    const auto old = before.find(name);
    if (old != before.end() && old->second == bytes) continue;
    if (old == before.end() && isEmergencyName(name) && whole.starts_with(bytes)) continue;
    return "the rescue left " + name + " with " + std::to_string(bytes.size()) + " bytes";
  }
  return {};
}

// One run of the program through the path's operation under a fault; after a
// failure it reports, the next try in the same screen without one. `before` is taken
// when the operation's screen is reached, so after start-up. In a KILL attempt the
// process ends at the fault's step, or with status 0 when the operation is
// done without reaching it (only a child process may run that kind).
// From the sample files, or from the files as an earlier run left them.
enum class Start { FRESH, AS_LEFT };

inline Attempt attempt(const WritePath& path, const std::filesystem::path& directory, Fault fault,
                       Start start = Start::FRESH) {
  if (start == Start::FRESH) prepareDataDirectory(directory, path.files);
  ScriptedProgram run(directory);
  DiskFaults& faults = run.faults();
  Attempt result;
  std::size_t mark = 0;

  const auto arm = [&](std::optional<Fault> armed) {
    mark = run.messageLog().size();
    faults.resetSteps();
    faults.failStep(std::nullopt);
    faults.killAtStep(std::nullopt);
    faults.setFullAfter(std::nullopt);
    faults.setWriteProtected(false);
    run.resetPrinterCalls();
    run.failPrinterCall(std::nullopt, 0);
    if (!armed || armed->kind == Fault::Kind::NONE) return;
    if (armed->kind == Fault::Kind::KILL) {
      faults.killAtStep(armed->step);
    } else if (armed->kind == Fault::Kind::FULL) {
      faults.setFullAfter(armed->step);
    } else if (armed->kind == Fault::Kind::PROTECTED) {
      faults.setWriteProtected(true);
    } else if (path.medium == Medium::PRINTER) {
      run.failPrinterCall(armed->step, armed->code);
    } else {
      faults.failStep(armed->step, armed->code);
    }
  };
  const auto observe = [&](Observation& o, std::optional<Fault> armed) {
    o.seen = true;
    o.steps = path.medium == Medium::PRINTER ? run.printerCalls() : faults.steps();
    o.files = directoryState(directory);
    o.printed = run.printed;
    o.messages.assign(run.messageLog().begin() + static_cast<std::ptrdiff_t>(mark), run.messageLog().end());
    o.failureShown = std::any_of(o.messages.begin(), o.messages.end(),
                                 [&](const std::string& m) { return isFailureMessage(run, m); });
    o.successShown = !path.success.empty() && contains(o.messages, path.success);
    o.rescued = run.owners().rescued;
    o.unsaved = path.unsaved && path.unsaved(run);
    switch (path.medium) {
      case Medium::DISK:
        o.toldDone = o.successShown && !o.failureShown;
        break;
      case Medium::PRINTER:
        o.toldDone = !o.failureShown;
        break;
      case Medium::EMERGENCY:
        o.toldDone = o.rescued;
        break;
    }
    if (!armed) return;
    if (armed->kind == Fault::Kind::FAIL) o.hit = o.steps > armed->step;
    // A disk that stays full or protected has hit the operation unless it says it went through.
    if (armed->kind == Fault::Kind::FULL || armed->kind == Fault::Kind::PROTECTED) {
      o.hit = path.medium == Medium::EMERGENCY ? !o.rescued : !o.successShown;
    }
  };

  if (path.medium == Medium::EMERGENCY) {
    // The terminal goes away while the text is being edited.
    run.keys(path.reach).then([] { throw RunEnded{RunEnded::Why::HANGUP}; });
    result.ended = run.run();
    result.before = directoryState(directory);
    arm(fault);
    run.program().emergencySave();
    if (fault.kind == Fault::Kind::KILL) ::_exit(0);
    observe(result.first, fault);
    if (result.first.hit && !result.first.toldDone) {
      arm(std::nullopt);
      run.program().emergencySave();
      observe(result.retry, std::nullopt);
    }
    return result;
  }

  int homing = 0;
  std::function<void()> goHome = [&] {
    if (path.home(run) || ++homing > 8) return;
    run.next("<Esc>", {goHome});
  };
  const auto retry = [&] {
    arm(std::nullopt);
    if (!path.retry.empty()) {
      run.next(path.retry, {[&] { observe(result.retry, std::nullopt); }});
      return;
    }
    run.next("", {goHome, [&] { run.next(path.operation, {[&] { observe(result.retry, std::nullopt); }}); }});
  };
  run.keys(path.reach)
      .then([&] {
        result.before = directoryState(directory);
        arm(fault);
      })
      .keys(path.operation)
      .then([&] {
        if (fault.kind == Fault::Kind::KILL) ::_exit(0);
        observe(result.first, fault);
        if (result.first.hit && !result.first.toldDone) retry();
      });
  result.ended = run.run();
  return result;
}

inline bool textMenuShown(ScriptedProgram& run) {
  return run.row(23).starts_with("Textmenü :") && run.row(24).empty() &&
         !run.row(25).starts_with("Dateiname:");
}
inline bool recordScreenShown(ScriptedProgram& run) {
  return run.row(24).starts_with(" F 9  vorwärts");
}
inline bool mainMenuShown(ScriptedProgram& run) {
  for (int r = 1; r <= 25; ++r) {
    if (run.row(r).find("0   Ende") != std::string::npos) return !run.owners().textMenu.active();
  }
  return false;
}
inline bool editorShown(ScriptedProgram& run) {
  return run.owners().editor.active();
}
inline bool textUnsaved(ScriptedProgram& run) {
  return run.owners().textChanged();
}

// Confirming every field of a form, the first one typed anew.
inline std::string formOf(int fields, std::string_view first) {
  std::string keys = "<C-End>" + std::string(first);
  for (int i = 0; i < fields; ++i) keys += "<Enter>";
  return keys;
}
inline std::string addressForm(std::string_view first) {
  return formOf(12, first);
}

inline std::vector<WritePath> writePaths() {
  const std::string TEXT = "3<Enter><Enter>Neuer Text<Enter>mit zwei Zeilen<Esc>";
  const std::string TEXT_FILE = "<Right><Enter>";
  const std::string RULER_FILE = "<Right><Right><Enter>";
  const std::string SAVE = "<Right><Enter>";
  const std::string REMOVE = "<Right><Right><Enter>";
  const std::string TBS = "3<Enter><Right><Right><Right><Right><Right><Enter><Right><Right><Enter>";
  const std::string FIRST = "<F10><C-End>#1<Enter>";
  const std::string SAVED = "Ich habe die Datei gespeichert.";
  const std::string DELETED = "Ich habe die Datei gelöscht.";
  const std::string RECORD_SAVED = "Ich habe den Datensatz gespeichert.";
  const std::string RECORD_CHANGED = "Ich habe den geänderten Datensatz gespeichert.";
  const std::string RECORD_DELETED = "Ich habe den Datensatz gelöscht.";
  const std::string FILE_READY = "Ich habe die Datei angelegt; sie ist bereit.";
  // clang-format off
  return {
      {.name = "TextSaveOverAnOldText", .reach = TEXT, .operation = TEXT_FILE + SAVE + "<C-End>BRIEF<Enter>",
       .home = textMenuShown, .success = SAVED, .unsaved = textUnsaved},
      {.name = "TextSaveUnderANewName", .reach = TEXT, .operation = TEXT_FILE + SAVE + "<C-End>NEU<Enter>",
       .home = textMenuShown, .success = SAVED, .unsaved = textUnsaved},
      {.name = "TextDelete", .reach = "3<Enter>", .operation = TEXT_FILE + REMOVE + "<C-End>BRIEF<Enter>",
       .home = textMenuShown, .success = DELETED},
      // Alt+F7 sets a tab stop under the cursor.
      {.name = "RulerSaveOverAnOldRuler", .reach = "3<Enter><Enter><scan:110><Esc>",
       .operation = RULER_FILE + SAVE + "<C-End>LINEAL<Enter>", .home = textMenuShown, .success = SAVED},
      {.name = "RulerDelete", .reach = "3<Enter>", .operation = RULER_FILE + REMOVE + "<C-End>LINEAL<Enter>",
       .home = textMenuShown, .success = DELETED},
      // A failed save stays in the form on its last field: Enter there saves again.
      {.name = "ConfigurationSave", .reach = "",
       .operation = "4<Enter>privat<C-End><Enter><Enter><Enter>16<Enter>n<Enter>5<Enter>", .retry = "<Enter>",
       .home = mainMenuShown, .success = "Diese Angaben sind nun gespeichert."},
      {.name = "RecordAppend", .reach = "1<Enter>", .operation = "<F4>" + addressForm("Frau"),
       .home = recordScreenShown, .success = RECORD_SAVED},
      {.name = "RecordChange", .reach = "1<Enter>", .operation = FIRST + "<F8>" + addressForm("Firma"),
       .home = recordScreenShown, .success = RECORD_CHANGED},
      {.name = "RecordDelete", .reach = "1<Enter>", .operation = FIRST + "<F6>", .home = recordScreenShown,
       .success = RECORD_DELETED},
      {.name = "ArticleAppend", .reach = "2<Enter>", .operation = "<F4>" + formOf(13, "9999"),
       .home = recordScreenShown, .success = RECORD_SAVED},
      {.name = "RecordStandardValues", .reach = "1<Enter>", .operation = "<F3>" + addressForm("Frau"),
       .home = recordScreenShown, .success = "Ich habe die Standardwerte gespeichert."},
      {.name = "DataFileCreate", .reach = "1<Enter>", .operation = "<F5><Right><Enter>NEU<Enter>",
       .home = recordScreenShown, .success = FILE_READY},
      {.name = "DataFileCreateOverAnOldFile", .reach = "1<Enter>", .operation = "<F5><Right><Enter>PRIVAT<Enter>",
       .home = recordScreenShown, .success = FILE_READY},
      {.name = "DataFileDelete", .reach = "1<Enter>", .operation = "<F5><Right><Right><Enter>PRIVAT<Enter>",
       .home = recordScreenShown, .success = DELETED},
      {.name = "TextBlockAppend", .reach = TBS, .operation = "<F4>Gru<Enter>Mit herzlichen Grüßen<Enter>",
       .home = recordScreenShown, .success = RECORD_SAVED},
      {.name = "TextBlockChange", .reach = TBS, .operation = FIRST + "<F8><C-End>Gruss<Enter><Enter>",
       .home = recordScreenShown, .success = RECORD_CHANGED},
      {.name = "TextBlockDelete", .reach = TBS, .operation = FIRST + "<F6>", .home = recordScreenShown,
       .success = RECORD_DELETED},
      // Printing shows no message when it goes through.
      {.name = "Printout", .reach = TEXT, .operation = "<Right><Right><Right><Right><Right><Right><Enter>",
       .home = textMenuShown, .medium = Medium::PRINTER},
      // The terminal goes away while the text is edited; the rescue is the operation.
      {.name = "EmergencyFile", .reach = "3<Enter><Enter>Ungesicherter Text", .home = editorShown,
       .medium = Medium::EMERGENCY},
  };
  // clang-format on
}

// The paths that write to the data directory (all but the printout).
inline std::vector<WritePath> diskWritePaths() {
  std::vector<WritePath> paths;
  for (WritePath& path : writePaths()) {
    if (path.medium != Medium::PRINTER) paths.push_back(std::move(path));
  }
  return paths;
}

inline void PrintTo(const WritePath& path, std::ostream* out) {
  *out << path.name;
}

inline std::string pathName(const ::testing::TestParamInfo<WritePath>& caseInfo) {
  return caseInfo.param.name;
}

}  // namespace zpa::test
