// Runs the real velutil binary against machine files and compares its output, the trace of
// hardware writes and the machine file afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// --- the texts the utility writes ---------------------------------------------------------

const std::string BANNER = "\n*** VELORAN Computer Utility ***\n";
// The four pair lines are building blocks for usage(): a table row joins the ones its model
// offers, in the order EI, NH, SD, MO. Model 3 is expected with all four, model 0 with EI + SD,
// and models 1 and 6 with none.
const std::string EI = "     E = Monitor extern           I = Monitor intern\n";
const std::string NH = "     N = Niedere Taktfrequenz     H = Hohe Taktfrequenz\n";
const std::string SD = "     S = Zeichen feinlinig        D = Zeichen breitlinig\n";
const std::string MO = "     M = Interner Modem aktiv     O = Interner Modem inaktiv\n";
// usage() adds these two lines itself, because the cursor letters are expected for every model,
// even one without a pair of its own.
const std::string CURSOR_LETTERS =
    "     B = Schreibmarkendarstellung BLOCK\n"
    "     U = Schreibmarkendarstellung UNTERSTRICH\n";
// Expected between the banner and the information block once a clock letter was accepted. Model
// 5's toggle shows it although that row expects no hardware write, while the unrecognised machine
// given "H" shows nothing.
const std::string CLOCK_CHANGED = "Taktfrequenz geändert\n";

// With no pairs the extra newline goes too, so the cursor letters follow the heading's blank line
// directly. With pairs, a blank line parts them from the cursor letters.
std::string usage(const std::string& name, const std::string& pairs) {
  std::string text = "Aufruf: VELUTIL [ Parameter ]\nGültige Parameter für den " + name + " sind:\n\n";
  if (!pairs.empty()) text += pairs + "\n";
  return text + CURSOR_LETTERS;
}

// Takes the rejected character as typed, so "ü" has to come back as its whole UTF-8 sequence and
// not as its first byte. In the table the model's usage() follows this line, whereas
// incompatible() stands alone after the banner.
std::string invalid(const std::string& typed) {
  return typed + "  ist ein ungültiger Parameter.\n";
}
std::string incompatible(const std::string& letters) {
  return letters + " sind inkompatible Parameter.\n";
}

// The defaults match what laptop() puts into memory, so a row names just what differs for its
// model. A nullopt leaves the whole line out. That is not the same as a string of blanks: model 1
// has no date line, while an unrecognised machine has one with eight blanks.
struct Info {
  std::string name = {};
  std::string version = " 2.34";
  std::optional<std::string> date = "03/15/90";
  std::optional<std::string> zrm = std::nullopt;
  std::optional<std::string> modem = std::nullopt;
};

std::string info(const Info& i) {
  std::string text = "\nInformationen zu diesem VELORAN Computer:\n";
  text += "Modell       : " + i.name + "\n";
  text += "BIOS Version : " + i.version + "\n";
  if (i.date) text += "BIOS Datum   : " + *i.date + "\n";
  if (i.zrm) text += "ZRM BIOS Version : " + *i.zrm + "\n";
  if (i.modem) text += "Interner USA-Modem ist " + *i.modem + "\n";
  return text + "\n";
}

// A laptop of the given model with a BIOS version at FE00:0005 ("1.01 ") that overlaps the
// one at FE00:0009 (" 2.34"), a BIOS date and a ZRM version.
std::string laptop(int model, const std::string& more = "") {
  // The two versions share one byte: "1.01 " takes offsets 5 to 9 and " 2.34" offsets 9 to 13, so
  // the blank at offset 9 ends one and starts the other. The three bytes at C000:000D are the
  // "Z12" expected for models 5 and 7; model 6 gets them as well but is expected without a ZRM
  // line. The text in more comes last, so it can add ports or a video mode.
  return "# laptop for the test\nmodel " + std::to_string(model) +
         "\n"
         "mem FE00:0005 \"1.01 2.34\"\n"
         "mem F000:FFF5 \"03/15/90\"   # BIOS date\n"
         "mem C000:000D 5A 31 32\n" +
         more;
}

// Names are padded to six characters and the utility prints the padding, so the trailing blanks
// are part of the expected output. NONE is six blanks for the same reason.
const std::string M0 = "VL-10 ", M1 = "VL-12 ", M2 = "VL-20 ", M3 = "VL-30M", M4 = "VL-40 ", M5 = "VL-50Z",
                  M6 = "VL-60 ", M7 = "VL-70Z", NONE = "      ";

// --- running the binary -----------------------------------------------------------------

struct VelutilRun {
  // Stays -1 when the program could not be started, and is also -1 when a signal ended it, so
  // neither can pass for a real exit code or for HUNG.
  int exitCode = -1;
  std::string out;
  std::string err;
  std::string trace;
  std::string machineAfter;
};

// A file that does not exist reads as an empty string. A run that created no trace file therefore
// compares equal to an expected empty trace.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Owns one fresh directory and removes it with all its contents at the end of the scope. Copying
// is ruled out because two owners would delete the same directory.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // mkdtemp replaces the six X in the buffer itself, so the pattern must be a writable string,
    // and it holds the real name only after the call. If the call fails, path_ stays empty.
    std::string pattern = (fs::temp_directory_path() / "velutil-cases-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    // The overload with an error code does not report a failed removal by throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// machine: the machine file's text, or nullopt to run on this computer. machinePath and
// tracePath override where VELUTIL_MACHINE and VELUTIL_TRACE point.
// extraEnvironment adds VARIABLE=value entries. A run that has not ended after
// RUN_LIMIT is killed and counts as hung (exit code HUNG).
constexpr int HUNG = -2;
constexpr auto RUN_LIMIT = std::chrono::seconds(10);

// Each run gets its own directory for the machine file, trace and output, so runs cannot see each
// other's files. Everything is read into the result before the return, because the directory
// disappears with dir.
VelutilRun runVelutil(const std::optional<std::string>& machine, const std::vector<std::string>& args,
                      std::optional<std::string> machinePath = std::nullopt,
                      std::optional<std::string> tracePath = std::nullopt,
                      const std::vector<std::string>& extraEnvironment = {}) {
  TemporaryDirectory dir;
  const fs::path machineFile = dir.path() / "machine.txt";
  const fs::path traceFile = dir.path() / "trace.txt";
  const fs::path outFile = dir.path() / "out.txt";
  const fs::path errFile = dir.path() / "err.txt";
  if (machine) std::ofstream(machineFile, std::ios::binary) << *machine;

  std::vector<std::string> environment;
  // Without a text or a path the variable is left out altogether, which is how a test asks for a
  // run on the real computer. An explicit path wins over the file written above.
  if (machine || machinePath)
    environment.push_back("VELUTIL_MACHINE=" + machinePath.value_or(machineFile.string()));
  // Set for every run, so even one on the real computer leaves its trace where the test can read
  // it.
  environment.push_back("VELUTIL_TRACE=" + tracePath.value_or(traceFile.string()));
  // The extra entries come first: of two entries of one name, the first counts.
  for (const std::string& entry : extraEnvironment) environment.push_back(entry);
  // The child gets just the entries collected here, not the test's own environment, so the
  // sanitizer settings have to be handed on by name.
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(keep)) environment.push_back(std::string(keep) + "=" + value);
  }
  // The pointers are taken only once environment is complete: a later push_back could move the
  // strings and leave them dangling. The null pointer at the end marks the end of the list, as it
  // does for argv.
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string binary = VELUTIL_BINARY;
  // argv needs pointers to writable characters, which the const args cannot give, so a copy is
  // kept alive until the program has been started.
  std::vector<std::string> argStorage = args;
  std::vector<char*> argv = {binary.data()};
  for (auto& arg : argStorage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is at its end from the start. Output and errors go to files rather than pipes,
  // so the child cannot block on a full pipe while the loop below only polls for its end.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  VelutilRun run;
  // posix_spawn gives its error as the return value. It takes the path as it is, without a search
  // through PATH.
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // ADD_FAILURE records the failure and carries on; the fatal ASSERT macros return without a
    // value and so cannot be used in a function that returns a VelutilRun.
    ADD_FAILURE() << "cannot start " << binary;
    return run;
  }
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + RUN_LIMIT;
  // With WNOHANG, waitpid gives 0 while the child still runs. The call that sees it ended also
  // collects its status, so no further wait is needed after the loop.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // Waits for the killed child so that no zombie is left. The result of a hung run carries
      // only the exit code; its texts stay empty.
      waitpid(pid, &status, 0);
      run.exitCode = HUNG;
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(outFile);
  run.err = readFile(errFile);
  run.trace = readFile(traceFile);
  // Reads the file this function wrote. It stays empty for runs without a machine text, so callers
  // compare it only when they passed one.
  if (machine) run.machineAfter = readFile(machineFile);
  return run;
}

// The value each "port P V" statement leaves, read independently of the utility's parser.
std::map<int, int> portsIn(const std::string& machineText) {
  // A later statement for the same port replaces an earlier one.
  std::map<int, int> ports;
  std::istringstream lines(machineText);
  std::string line;
  while (std::getline(lines, line)) {
    // Cuts the comment off; without a '#', find gives npos and the whole line is kept. A carriage
    // return at the end counts as white space and does not get into the value.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string keyword, port, value;
    if (words >> keyword >> port >> value && keyword == "port") {
      // Base 0 takes both spellings found in the files: 0x40 gives 64 and 165 stays 165. The port
      // number itself is read as decimal.
      ports[std::stoi(port)] = static_cast<int>(std::stoul(value, nullptr, 0));
    }
  }
  return ports;
}

// --- the table --------------------------------------------------------------------------

struct Case {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string machine;
  std::vector<std::string> args;
  std::string out;
  // Lists every write in order, including those that repeat a value. Model 3 with "n d", "e", "b",
  // "m" and port 228 at 0 writes 128 for the clock, 128 again for the character set, then 192 (128
  // + 64) for the monitor. Each write to 228 follows a 165 to port 227.
  std::string trace;                   // empty: no write, and the file stays byte for byte
  // Holds the last value written: model 7 with "n" and "i" sends 177 and then 179 to port 100, so
  // the file ends with 179.
  std::map<int, int> portsAfter = {};  // ports to check in the file afterwards
  // Pins how the file is rewritten: both "port 228" statements get the new value in place,
  // comments and CRLF line ends stay, and port 227, which had no statement, is appended after the
  // last line, which first gets its missing line end.
  std::string machineAfter = {};       // when given, the whole file afterwards
};

// Settings are expected in a fixed order, not as typed: clock, character set, monitor, cursor,
// modem. Model 0 with "ed" thus clears 0x20 in port 228 first and then sets 0x40. The clock is bit
// 7 of port 224 on model 2 (1 toggles to 129, 255 becomes 127 for high) and of port 228 on model 3
// (0xE5 toggles to 0x65). Models 4, 5 and 7 send command bytes to port 100 instead. Order matters
// among clock letters: "tn" is accepted, "nt" is a conflict. A rejected letter or a conflict
// leaves the trace empty, even after valid letters.
std::vector<Case> cases() {
  return {
      {"NoParametersModel3",
       laptop(3, "port 230 0\n"),
       {},
       BANNER + usage(M3, EI + NH + SD + MO) + info({.name = M3, .modem = "inaktiv"}),
       ""},
      {"NoParametersModel0", laptop(0), {}, BANNER + usage(M0, EI + SD) + info({.name = M0}), ""},
      {"NoParametersModel2",
       laptop(2),
       {},
       BANNER + usage(M2, NH) + info({.name = M2, .version = "1.01 "}),
       ""},
      {"NoParametersModel5",
       laptop(5),
       {},
       BANNER + usage(M5, EI + NH) + info({.name = M5, .zrm = "Z12"}),
       ""},
      {"Model1HasNoDateAndTheEarlyVersion",
       laptop(1),
       {},
       BANNER + usage(M1, "") + info({.name = M1, .version = "1.01 ", .date = std::nullopt}),
       ""},
      {"UnrecognisedWithoutParameters",
       "port 224 0\n",
       {},
       BANNER + usage(NONE, EI + NH) + info({.name = NONE, .version = "     ", .date = "        "}),
       ""},
      {"BlankParametersCountAsNone",
       laptop(7),
       {" ", ""},
       BANNER + usage(M7, EI + NH) + info({.name = M7, .zrm = "Z12"}),
       ""},

      {"SecondCursorLetterConflicts", laptop(0), {"bb"}, BANNER + incompatible("B und U"), ""},
      {"ConflictNamesTheGroupsOrder", laptop(3), {"ie"}, BANNER + incompatible("E und I"), ""},
      {"ClockAfterToggleOverrides",
       laptop(3, "port 228 0\n"),
       {"tn"},
       BANNER + CLOCK_CHANGED + info({.name = M3, .modem = "aktiv"}),
       "out 227 165\nout 228 128\n",
       {{227, 165}, {228, 128}}},
      {"ToggleAfterClockConflicts",
       laptop(3, "port 228 0\n"),
       {"nt"},
       BANNER + incompatible("N,H und T"),
       ""},
      {"InvalidLetterShowsTheModelsUsage", laptop(4), {"S"}, BANNER + invalid("S") + usage(M4, EI + NH), ""},
      {"RepeatedMonitorLetterIsOneRequest",
       laptop(4),
       {"ee"},
       BANNER + info({.name = M4}),
       "out 100 178\n",
       {{100, 178}}},
      {"UpperCaseAndSplitLettersAlike",
       laptop(7),
       {"E", "E"},
       BANNER + info({.name = M7, .zrm = "Z12"}),
       "out 100 178\n",
       {{100, 178}}},

      {"Model2LowClockWithBitAlreadySet",
       laptop(2, "port 224 0x80\n"),
       {"N"},
       BANNER + CLOCK_CHANGED + info({.name = M2, .version = "1.01 "}),
       "out 224 128\n",
       {{224, 128}}},
      {"Model2HighClockClearsOnlyBit7",
       laptop(2, "port 224 255\n"),
       {"h"},
       BANNER + CLOCK_CHANGED + info({.name = M2, .version = "1.01 "}),
       "out 224 127\n",
       {{224, 127}}},
      {"Model2Toggle",
       laptop(2, "port 224 1\n"),
       {"T"},
       BANNER + CLOCK_CHANGED + info({.name = M2, .version = "1.01 "}),
       "out 224 129\n",
       {{224, 129}}},
      {"Model3ToggleInvertsBit7",
       laptop(3, "port 228 0xE5\nport 230 4\n"),
       {"T"},
       BANNER + CLOCK_CHANGED + info({.name = M3, .modem = "aktiv"}),
       "out 227 165\nout 228 101\n",
       {{227, 165}, {228, 0x65}, {230, 4}}},
      {"Model4MonitorIsOneCommandByte",
       laptop(4, "port 228 0\n"),
       {"E"},
       BANNER + info({.name = M4}),
       "out 100 178\n",
       {{100, 178}, {228, 0}}},
      {"UnrecognisedHighClockChangesNothing",
       "# no laptop\nport 224 0\nport 100 0\n",
       {"H"},
       BANNER + info({.name = NONE, .version = "     ", .date = "        "}),
       ""},
      {"UnrecognisedMonitorChangesNothing",
       "",
       {"i"},
       BANNER + info({.name = NONE, .version = "     ", .date = "        "}),
       ""},

      {"UnderlineInMonochromeMode",
       laptop(6, "videomode 7\n"),
       {"u"},
       BANNER + info({.name = M6}),
       "cursor 12 13\n"},
      {"UnderlineInColourMode", laptop(6), {"U"}, BANNER + info({.name = M6}), "cursor 6 7\n"},
      {"BlockInEveryMode",
       laptop(1, "videomode 7\n"),
       {"B"},
       BANNER + info({.name = M1, .version = "1.01 ", .date = std::nullopt}),
       "cursor 0 7\n"},

      {"RejectedLineLeavesEveryPortUnchanged",
       laptop(3, "port 228 0\nport 230 0\n"),
       {"t", "s", "m", "e", "x"},
       BANNER + invalid("x") + usage(M3, EI + NH + SD + MO),
       ""},
      {"ConflictAfterValidLettersAppliesNothing",
       laptop(3, "port 228 0\n"),
       {"tsmeb", "i"},
       BANNER + incompatible("E und I"),
       ""},
      {"Model0CharacterSetBeforeMonitor",
       laptop(0, "port 228 0x20\n"),
       {"ed"},
       BANNER + info({.name = M0}),
       "out 227 165\nout 228 0\nout 227 165\nout 228 64\n",
       {{227, 165}, {228, 64}}},
      {"Model3EverySettingInOrder",
       laptop(3, "port 228 0\nport 230 0\n"),
       {"n d", "e", "b", "m"},
       BANNER + CLOCK_CHANGED + info({.name = M3, .modem = "aktiv"}),
       "out 227 165\nout 228 128\nout 227 165\nout 228 128\nout 227 165\nout 228 192\ncursor 0 7\n"
       "out 229 165\nout 230 4\n",
       {{227, 165}, {228, 192}, {229, 165}, {230, 4}}},
      {"Model3ModemOffFromUnsetPort",
       laptop(3),
       {"O"},
       BANNER + info({.name = M3, .modem = "inaktiv"}),
       "out 229 165\nout 230 251\n",
       {{229, 165}, {230, 251}}},
      {"ControllerToggleSendsNothingButCounts",
       laptop(5),
       {"T"},
       BANNER + CLOCK_CHANGED + info({.name = M5, .zrm = "Z12"}),
       ""},
      {"ControllerLowClockAndInternal",
       laptop(7),
       {"n", "i"},
       BANNER + CLOCK_CHANGED + info({.name = M7, .zrm = "Z12"}),
       "out 100 177\nout 100 179\n",
       {{100, 179}}},
      {"ControllerHighClock",
       laptop(5),
       {"hh"},
       BANNER + CLOCK_CHANGED + info({.name = M5, .zrm = "Z12"}),
       "out 100 176\n",
       {{100, 176}}},

      {"Model0HasNoClock", laptop(0), {"N"}, BANNER + invalid("N") + usage(M0, EI + SD), ""},
      {"Model6HasOnlyCursorLetters", laptop(6), {"t"}, BANNER + invalid("t") + usage(M6, ""), ""},
      {"SeparatorIsAnInvalidLetter", laptop(4), {"/E"}, BANNER + invalid("/") + usage(M4, EI + NH), ""},
      {"DashOptionIsAnInvalidLetter", laptop(4), {"--hilfe"}, BANNER + invalid("-") + usage(M4, EI + NH), ""},
      {"NonAsciiLetterEchoedWhole", laptop(4), {"ü"}, BANNER + invalid("ü") + usage(M4, EI + NH), ""},
      {"RomBytesShowAsPcCharacters",
       "model 4\nmem FE00:0009 81 E1 00 C9 01\nmem F000:FFF5 \"1.1.1990\"\n",
       {},
       BANNER + usage(M4, EI + NH) + info({.name = M4, .version = "üß ╔☺", .date = "1.1.1990"}),
       ""},

      {"MachineFileKeepsItsOtherLines",
       "# Laptop of model 3\r\n"
       "model 3   # VL-30M\r\n"
       "port 228 0x00   # display register\r\n"
       "port 230 4\r\n"
       "port 228 0x00   # again\r\n"
       "# end",
       {"e"},
       BANNER + info({.name = M3, .version = "     ", .date = "        ", .modem = "aktiv"}),
       "out 227 165\nout 228 64\n",
       {},
       "# Laptop of model 3\r\n"
       "model 3   # VL-30M\r\n"
       "port 228 0x40   # display register\r\n"
       "port 230 4\r\n"
       "port 228 0x40   # again\r\n"
       "# end\r\n"
       "port 227 165\r\n"},
  };
}

class VelutilCase : public ::testing::TestWithParam<Case> {};

// Runs one row and checks all its results. A rejected letter or a conflict is still expected to
// end with code 0 and its message on standard output; standard error stays empty throughout the
// table.
TEST_P(VelutilCase, OutputTraceAndMachineFile) {
  const Case& c = GetParam();
  const VelutilRun run = runVelutil(c.machine, c.args);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.trace, c.trace);
  // Comparing the whole text, not just the ports, also catches a file that was rewritten with the
  // same values but other spacing or line ends.
  if (c.trace.empty()) {
    EXPECT_EQ(run.machineAfter, c.machine) << "the machine file was changed";
  }
  const std::map<int, int> ports = portsIn(run.machineAfter);
  for (const auto& [port, value] : c.portsAfter) {
    // Fatal, because at() below would throw for a missing port and hide which one it was.
    ASSERT_TRUE(ports.contains(port)) << "port " << port << " missing in\n" << run.machineAfter;
    EXPECT_EQ(ports.at(port), value) << "port " << port;
  }
  if (!c.machineAfter.empty()) {
    EXPECT_EQ(run.machineAfter, c.machineAfter);
  }
}

// The generator names each test after its row; without it gtest would number them, and the names
// would shift when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Table, VelutilCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& caseInfo) {
                           return std::string(caseInfo.param.name);
                         });

// Five ways to have no usable machine: a missing file, a directory, a port value of 300 (more than
// a byte holds), a string without its closing quote and an unknown keyword. In contrast to a wrong
// letter, these end with code 1, one line on standard error and nothing on standard output, not
// even the banner.
TEST(VelutilMachineFile, MissingUnreadableOrMalformedEndsWithCode1) {
  TemporaryDirectory dir;
  struct Bad {
    std::optional<std::string> text;
    std::string path;
  };
  for (const Bad& bad : {Bad{std::nullopt, (dir.path() / "missing.txt").string()},
                         Bad{std::nullopt, dir.path().string()}, Bad{"model 3\nport 228 300\n", ""},
                         Bad{"model 3\nmem FE00:0000 \"open\n", ""}, Bad{"lamp on\n", ""}}) {
    // A row with a text is written to the run's own file; a row without one points VELUTIL_MACHINE
    // at its path.
    const VelutilRun run =
        bad.text ? runVelutil(*bad.text, {"e"}) : runVelutil(std::nullopt, {"e"}, bad.path);
    EXPECT_EQ(run.exitCode, 1) << bad.path;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("velutil: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.trace, "");
    if (bad.text) {
      EXPECT_EQ(run.machineAfter, *bad.text);
    }
  }
}

// The trace's directory does not exist, so opening it fails. The letter "e" would change port 228
// on model 3, so an unchanged file shows that the trace is opened before any setting is applied.
TEST(VelutilMachineFile, UnwritableTraceEndsWithCode1BeforeAnyChange) {
  const std::string machine = laptop(3, "port 228 0\n");
  const VelutilRun run = runVelutil(machine, {"e"}, std::nullopt, "/nonexistent/velutil-trace.txt");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("velutil: ")) << run.err;
  EXPECT_EQ(run.machineAfter, machine);
}

// Every byte of an error line is printable: no control byte of a file or a
// path reaches the terminal, and the line is one line.
void expectOnePrintableLine(const std::string& err) {
  // Fatal, because back() on an empty string is undefined. It leaves only this helper; the calling
  // test goes on.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), '\n') << err;
  // Stops before the last byte, which is the newline checked above; a newline anywhere earlier
  // fails as a control byte.
  for (std::size_t i = 0; i + 1 < err.size(); ++i) {
    // Where char is signed, the bytes of an umlaut are negative and would fail the comparison with
    // 0x20 without the cast.
    const auto byte = static_cast<unsigned char>(err[i]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int(byte) << " at " << i << " in " << err;
  }
}

// /dev/full can be opened but refuses every write for lack of space, so the error comes while
// writing and not when opening as with a missing directory. Only the exit code and the message are
// checked here.
TEST(VelutilTrace, AFailingTraceEndsWithCode1) {
  const VelutilRun run = runVelutil(laptop(3, "port 228 0\n"), {"e"}, std::nullopt, "/dev/full");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.starts_with("velutil: Protokolldatei")) << run.err;
  expectOnePrintableLine(run.err);
}

// A FIFO, a device that never ends or a directory is refused at once, with
// its reason; nothing waits for a reader or reads for ever.
TEST(VelutilFiles, WhatIsNoFileIsRefusedWithoutWaiting) {
  TemporaryDirectory dir;
  const std::string fifo = (dir.path() / "fifo").string();
  // Fatal, since without the FIFO two of the rows below would test nothing but a missing file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A huge allocation fails quickly instead of taking the machine's memory.
  const std::vector<std::string> smallHeap = {
      "ASAN_OPTIONS=max_allocation_size_mb=64:allocator_may_return_null=1"};
  struct Bad {
    const char* name;
    std::optional<std::string> machinePath;
    std::optional<std::string> tracePath;
  };
  for (const Bad& bad :
       {Bad{"fifo as machine file", fifo, std::nullopt}, Bad{"fifo as trace", std::nullopt, fifo},
        Bad{"endless device as machine file", "/dev/zero", std::nullopt},
        Bad{"directory as trace", std::nullopt, dir.path().string()}}) {
    // The rows about the trace need a valid machine, so that the trace is the only thing wrong;
    // the other rows must pass none, so that their path is used alone.
    const std::optional<std::string> machine =
        bad.machinePath ? std::nullopt : std::optional<std::string>(laptop(3, "port 228 0\n"));
    // A program that did wait on the FIFO or read without end would be killed at RUN_LIMIT and
    // show up below as exit code HUNG instead of 1.
    const VelutilRun run = runVelutil(machine, {"e"}, bad.machinePath, bad.tracePath, smallHeap);
    EXPECT_EQ(run.exitCode, 1) << bad.name;
    EXPECT_EQ(run.out, "") << bad.name;
    EXPECT_TRUE(run.err.starts_with("velutil: ")) << bad.name << ": " << run.err;
    if (!run.err.empty()) expectOnePrintableLine(run.err);
    if (machine) {
      EXPECT_EQ(run.machineAfter, *machine) << bad.name;
    }
  }
}

TEST(VelutilMachineFile, AMalformedLineIsShownWithoutItsControlBytes) {
  // The samples carry escape, bell, carriage return, delete and the byte 0x9B. "2J" is a literal
  // of its own because a hex escape takes in every hex digit that follows, and the 2 would become
  // part of it.
  for (const std::string& line : {std::string("lamp\x1b[31m on"), std::string("model \x1b]0;owned\x07"),
                                  std::string("port 228 \x9b"
                                              "2J"),
                                  std::string("mem FE00:00\r\x7f 41")}) {
    const VelutilRun run = runVelutil("model 3\n" + line + "\n", {"e"});
    EXPECT_EQ(run.exitCode, 1) << line;
    EXPECT_TRUE(run.err.starts_with("velutil: ")) << run.err;
    expectOnePrintableLine(run.err);
    EXPECT_NE(run.err.find("Zeile 2"), std::string::npos) << run.err;
  }
}

TEST(VelutilThisComputer, IsUnrecognisedAndWritesNoPort) {
  // No laptop of the family exists here: whether or not the devices open, the model is
  // unrecognised, the letters of such a machine are taken and no port is written.
  const VelutilRun run = runVelutil(std::nullopt, {"H", "E", "b"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(
      run.out.starts_with(BANNER + "\nInformationen zu diesem VELORAN Computer:\nModell       :       \n"))
      << run.out;
  // "H" is accepted on an unrecognised machine but changes nothing, so no message about the clock
  // may appear.
  EXPECT_EQ(run.out.find("Taktfrequenz"), std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "cursor control sent to a file";
  // The cursor request is the only one of the three letters to leave a trace; "H" and "E" write no
  // port.
  EXPECT_EQ(run.trace, "cursor 0 7\n");
  // Output to a file is no monochrome terminal, so an underline takes the colour lines.
  EXPECT_EQ(runVelutil(std::nullopt, {"u"}).trace, "cursor 6 7\n");
}

}  // namespace
