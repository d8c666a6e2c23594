/*
 * Takes a command line of single letters, checks them against the recognised laptop model and
 * turns them into settings that are then applied to the hardware. The model index comes first,
 * since both the check of a letter and the usage text depend on it. Parsing finishes before the
 * first apply step runs, so a refused letter or a conflict ends the run with no setting applied.
 * The settings are the only link between parsing and applying, with 0 meaning that nothing was
 * asked for.
 */
#include "Utility.h"

#include <string>

#include "Cp437.h"
#include "ModelTable.h"
#include "codepage/Utf8.h"

namespace zpa::velutil {
namespace {

constexpr std::string_view INVALID_PARAMETER = "  ist ein ungültiger Parameter.";
constexpr std::string_view INCOMPATIBLE = " sind inkompatible Parameter.";
constexpr std::string_view PAIR_INDENT = "     ";

bool isBlank(char32_t c) {
  return c == U' ';
}

// Anything but a blank counts, so "?" gets as far as the parser and is refused there, while no
// parameters, empty ones or "  " give false.
bool hasAnyLetter(std::span<const std::string_view> parameters) {
  for (std::string_view parameter : parameters) {
    if (parameter.find_first_not_of(' ') != std::string_view::npos) return true;
  }
  return false;
}

// The refused character is echoed as typed, but a control code must not break the line or
// steer the terminal, so it shows as its PC glyph; a broken UTF-8 byte as U+FFFD.
void appendTyped(std::string& line, const Utf8Char& typed) {
  if (!typed.codePoint) {
    appendUtf8(line, U'\uFFFD');
  } else if (*typed.codePoint < 0x20 || *typed.codePoint == 0x7F) {
    appendUtf8(line, cp437CodePoint(static_cast<std::uint8_t>(*typed.codePoint)));
  } else {
    appendUtf8(line, *typed.codePoint);
  }
}

}  // namespace

void Utility::run(std::span<const std::string_view> parameters) {
  writeLine("");
  writeLine("*** VELORAN Computer Utility ***");
  // Without the reset, letters of an earlier run on the same object would clash with those of this
  // one.
  settings_ = UtilitySettings{};
  modelIndex_ = detectModel();
  if (!parseCommandLine(parameters)) return;
  applyClock();
  applyCharacterSet();
  applyMonitor();
  applyCursor();
  if (modelIndex_ == 3) applyModem();
  showInformation();
}

// Only returns the index; run() stores it. The loop goes on after a match, so of two equal table
// entries the later would win.
int Utility::detectModel() {
  std::string identification;
  for (std::uint16_t offset = 0; offset < ROM_IDENTIFICATION_LENGTH; ++offset) {
    identification.push_back(static_cast<char>(hardware_.readMemory(0xFE00, offset)));
  }
  int found = UNRECOGNISED_MODEL;
  for (std::size_t i = 0; i < MODEL_COUNT; ++i) {
    if (identification == MODEL_TABLE[i].romIdentification) found = static_cast<int>(i);
  }
  return found;
}

// Boundaries between parameters carry no meaning: "nb" gives the same settings as "N" "B". With no
// letters the usage is printed and the result is still true, so run() goes on to the information
// with every setting at 0.
bool Utility::parseCommandLine(std::span<const std::string_view> parameters) {
  if (!hasAnyLetter(parameters)) {
    printUsage();
    return true;
  }
  for (std::string_view rest : parameters) {
    while (!rest.empty()) {
      const Utf8Char typed = decodeUtf8(rest);
      // The loop ends only because each pass removes something, so the decoded length must be at
      // least 1 for a broken byte too.
      rest.remove_prefix(typed.length);
      if (typed.codePoint && isBlank(*typed.codePoint)) continue;
      const Outcome outcome = typed.codePoint ? takeLetter(*typed.codePoint) : Outcome::INVALID;
      // takeLetter has already printed the conflict message, so nothing is added here, not even
      // the usage.
      if (outcome == Outcome::CONFLICT) return false;
      if (outcome == Outcome::INVALID) {
        std::string line;
        appendTyped(line, typed);
        line += INVALID_PARAMETER;
        writeLine(line);
        printUsage();
        return false;
      }
    }
  }
  return true;
}

// Expects a capital letter. The pairs offered by printUsage follow the same model numbers, so a
// change here needs one there.
bool Utility::letterValid(char letter) const {
  const int m = modelIndex_;
  switch (letter) {
    case 'B':
    case 'U':
      return true;
    case 'E':
    case 'I':
      return m == 0 || m == 3 || m == 4 || m == 5 || m == 7 || m == 8;
    case 'N':
    case 'H':
    case 'T':
      return m == 2 || m == 3 || m == 4 || m == 5 || m == 7 || m == 8;
    case 'S':
    case 'D':
      return m == 0 || m == 3;
    case 'M':
    case 'O':
      return m == 3;
    default:
      return false;
  }
}

Utility::Outcome Utility::takeLetter(char32_t typed) {
  // Must come before the narrowing to char: U+0142 would otherwise be cut to 0x42 and pass as 'B'.
  if (typed > 0x7F) return Outcome::INVALID;
  char letter = static_cast<char>(typed);
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (!letterValid(letter)) return Outcome::INVALID;

  // Sets field to value unless it holds the clashing value; a clashing value of 0 stands for
  // "anything already set".
  auto take = [this](std::uint8_t& field, std::uint8_t value, std::uint8_t clash, std::string_view group) {
    // For "NH", N stores 1 in the clock field and H then finds its clashing value 1, so it is
    // refused; "NN" passes. B and U use clash 0, so "BU" is refused and so is "BB".
    const bool conflict = clash == 0 ? field != 0 : field == clash;
    if (conflict) {
      reportConflict(group);
      return Outcome::CONFLICT;
    }
    field = value;
    return Outcome::ACCEPTED;
  };
  UtilitySettings& s = settings_;
  switch (letter) {
    case 'N':
      return take(s.clockSetting, 1, 2, "NH");
    case 'H':
      return take(s.clockSetting, 2, 1, "NH");
    case 'T':
      return take(s.clockSetting, 3, 0, "NHT");
    case 'E':
      return take(s.monitorSetting, 2, 1, "EI");
    case 'I':
      return take(s.monitorSetting, 1, 2, "EI");
    case 'S':
      return take(s.characterSetSetting, 1, 2, "SD");
    case 'D':
      return take(s.characterSetSetting, 2, 1, "SD");
    case 'M':
      return take(s.modemSetting, 1, 2, "MO");
    case 'O':
      return take(s.modemSetting, 2, 1, "MO");
    case 'B':
      return take(s.cursorSetting, 2, 0, "BU");
    // letterValid has let through no letter without a case above except U.
    default:  // 'U'
      return take(s.cursorSetting, 1, 0, "BU");
  }
}

// The group needs two or three letters: "NHT" starts the line with "N,H und T", "EI" with "E und
// I".
void Utility::reportConflict(std::string_view group) {
  std::string line;
  if (group.size() == 3) {
    line = {group[0], ',', group[1]};
    line += " und ";
    line += group[2];
  } else {
    line = group.substr(0, 1);
    line += " und ";
    line += group.substr(1, 1);
  }
  line += INCOMPATIBLE;
  writeLine(line);
}

void Utility::printUsage() {
  const int m = modelIndex_;
  writeLine("Aufruf: VELUTIL [ Parameter ]");
  std::string heading = "Gültige Parameter für den ";
  heading += displayName(m);
  heading += " sind:";
  writeLine(heading);
  writeLine("");
  if (m != 1 && m != 6) {
    if (m != 2) writePair("E = Monitor extern      ", "I = Monitor intern");
    if (m != 0) writePair("N = Niedere Taktfrequenz", "H = Hohe Taktfrequenz");
    if (m == 0 || m == 3) writePair("S = Zeichen feinlinig   ", "D = Zeichen breitlinig");
    if (m == 3) writePair("M = Interner Modem aktiv", "O = Interner Modem inaktiv");
    writeLine("");
  }
  std::string line(PAIR_INDENT);
  writeLine(line + "B = Schreibmarkendarstellung BLOCK");
  writeLine(line + "U = Schreibmarkendarstellung UNTERSTRICH");
}

void Utility::writeLine(std::string_view text) {
  out_ << text << '\n';
}

// Does no padding itself: callers fill the first text to 24 characters, which puts the second at
// column 34, counted from 0.
void Utility::writePair(std::string_view first, std::string_view second) {
  std::string line(PAIR_INDENT);
  line += first;
  line += PAIR_INDENT;
  line += second;
  writeLine(line);
}

}  // namespace zpa::velutil
