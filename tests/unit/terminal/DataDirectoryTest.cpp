// zpaprg's data directory: the order --dir, ZPA_DIR, current directory; a new
// one made by --init from the templates; the line naming a start failure's cause.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ProgramRig.h"
#include "TestHost.h"
#include "base/Settings.h"
#include "host/terminal/DataDirectory.h"
#include "platform/Disk.h"
#include "platform/DosError.h"
#include "records/RecordFile.h"

namespace zpa::terminal {
namespace {

using zpa::test::TempDir;
namespace fs = std::filesystem;

// The first argument tells whether --dir was given, the second is its value or the default ".",
// the third the value of ZPA_DIR. With false the second counts as a fallback, so "." gives way to
// "/b". An empty and a null third argument both count as not set.
TEST(DataDirectory, DirBeforeZpaDirBeforeTheCurrentDirectory) {
  EXPECT_EQ(dataDirectory(true, "/a", "/b"), "/a");
  EXPECT_EQ(dataDirectory(false, ".", "/b"), "/b");
  EXPECT_EQ(dataDirectory(false, ".", ""), ".");
  EXPECT_EQ(dataDirectory(false, ".", nullptr), ".");
}

// Each case pairs the file being opened with a DOS error code, and the wording depends on both.
// INPUT_PAST_END is damage for MEM.ZPA but too few lines for CONFIG.ZPA.
TEST(DataDirectory, TheStartFailureLineNamesFileAndDirectory) {
  TempDir dir;
  // The line shows the directory as an absolute, normalised path, so the expected text is built
  // the same way instead of from dir.path as it stands.
  const std::string where = "„" + fs::absolute(dir.path).lexically_normal().string() + "“";
  // One call per case (GCC 12 misreads an array of these at -O2): the line
  // begins with the expected text and is one line.
  const auto expectLine = [&dir](const StartFailure& failure, const std::string& expected) {
    const std::string line = startFailureLine(failure, dir.path);
    // rfind with position 0 can match at the start only, so this is a prefix test; the end of the
    // line stays free.
    EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  };
  expectLine({"CONFIG.ZPA", dos::FILE_NOT_FOUND}, "zpaprg: CONFIG.ZPA fehlt im Datenverzeichnis " + where);
  expectLine({"START.ZPA", dos::BAD_FILE_MODE},
             "zpaprg: START.ZPA im Datenverzeichnis " + where + " ist beschädigt");
  expectLine({"MEM.ZPA", dos::INPUT_PAST_END},
             "zpaprg: MEM.ZPA im Datenverzeichnis " + where + " ist beschädigt");
  expectLine({"CONFIG.ZPA", dos::INPUT_PAST_END},
             "zpaprg: CONFIG.ZPA im Datenverzeichnis " + where + " hat weniger als sechs");
  expectLine({"CONFIG.ZPA", dos::PATH_ACCESS_ERROR},
             "zpaprg: CONFIG.ZPA im Datenverzeichnis " + where + " darf nicht gelesen");
  expectLine({"MEM.ZPA", dos::NOT_A_FILE},
             "zpaprg: MEM.ZPA im Datenverzeichnis " + where + " ist keine gewöhnliche Datei");
  // A failed write is told of the directory as a whole: the name TEST does not appear in the
  // expected line.
  expectLine({"TEST", dos::WRITE_PROTECTED},
             "zpaprg: in das Datenverzeichnis " + where + " kann nicht geschrieben werden");
  // An empty name with OK stands for screen page memory that is not prepared. A default
  // StartFailure has to stay distinct from it, since the next case expects the general line for
  // that one.
  expectLine({"", dos::OK}, "zpaprg: der Speicher für die Bildschirmseiten ist nicht vorbereitet");
  expectLine(StartFailure{}, "zpaprg: das Programm kann im Datenverzeichnis " + where + " nicht starten");
  // The same code as in the first case, but here the directory itself is absent, and that goes
  // before the missing file. The message shows the absolute path, while the suggested command
  // repeats the path as it was passed in.
  EXPECT_EQ(startFailureLine({"START.ZPA", dos::FILE_NOT_FOUND}, dir.path / "fehlt"),
            "zpaprg: das Datenverzeichnis „" + fs::absolute(dir.path / "fehlt").string() +
                "“ gibt es nicht; „zpaprg --init " + (dir.path / "fehlt").string() + "“ legt es an");
}

// Gives each test its own set of templates in share and catches the messages of a run. Targets are
// made beside share in the same temporary directory.
class InitTest : public ::testing::Test {
 protected:
  // The two screen files are copied from ZPA_SCREENS; the other two templates are written here, so
  // the tests know the exact names and numbers in them.
  void SetUp() override {
    share = dir.path / "share";
    fs::create_directories(share);
    for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(fs::path(ZPA_SCREENS) / f, share / f);
    // Three file names and three numbers, six lines in all, each ended by CR LF and the whole by
    // the DOS end-of-file byte 1A. Binary mode keeps these bytes as written.
    std::ofstream(share / "CONFIG.ZPA", std::ios::binary)
        << "KUNDEN.ADR\r\nLAGER.ART\r\nBRIEFE.TBS\r\n .19 \r\n 1 \r\n 5 \r\n\x1a";
    std::ofstream(share / "STANDARD.TAB", std::ios::binary) << std::string(80, '\xf9') << "\r\n\x1a";
  }
  // Both streams are emptied first, so a message found afterwards belongs to this run and not to
  // an earlier one in the same test. The result is 0 when the directory was made and 1 when it was
  // refused.
  int init(const fs::path& target) {
    out.str("");
    err.str("");
    return initDataDirectory(target, share, out, err);
  }
  TempDir dir;
  fs::path share;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(InitTest, MakesADirectoryTheProgramStartsIn) {
  // Neither "neu" nor "briefe" exists yet, so the parent directory has to be made as well.
  const fs::path target = dir.path / "neu" / "briefe";
  ASSERT_EQ(init(target), 0) << err.str();
  // The first four names are those of the templates, the last three are the ones CONFIG.ZPA lists
  // in its first three lines.
  for (const char* f :
       {"START.ZPA", "MEM.ZPA", "CONFIG.ZPA", "STANDARD.TAB", "KUNDEN.ADR", "LAGER.ART", "BRIEFE.TBS"}) {
    EXPECT_TRUE(fs::is_regular_file(target / f)) << f;
  }
  EXPECT_NE(out.str().find("zpaprg --dir " + target.string()), std::string::npos) << out.str();
  // The standard files are empty record files as the program makes them.
  EXPECT_EQ(fs::file_size(target / "KUNDEN.ADR"), 512u);
  EXPECT_EQ(fs::file_size(target / "BRIEFE.TBS"), 156u);
  Disk disk(target);
  RecordFile file(disk);
  // The header is read after open and before lastRecord is looked at. A freshly made file reports
  // 2 there, for the article file and the address file alike.
  ASSERT_EQ(file.open(RecordKind::ARTICLE, "LAGER.ART"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 2);
  file.closeReadOnly();
  // The address file has the layout the new settings file chooses: five digits.
  Settings settings;
  // load returns the problems it met, so an empty result means the new settings file was accepted
  // whole.
  EXPECT_TRUE(settings.load(disk).empty());
  EXPECT_EQ(settings.postcodeDigits(), 5);
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "KUNDEN.ADR"), dos::OK);
  EXPECT_EQ(file.layout(), AddressLayout::FIVE_DIGIT);
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 2);
  file.closeReadOnly();
}

// A new directory is a new user's: ZPA.INI with every setting on and a
// DRUCKER.ZPA for the virtual printer, as the program itself reads them.
TEST_F(InitTest, TheNewUserFilesAreReadByTheProgramsOwnReaders) {
  const fs::path target = dir.path / "neu";
  ASSERT_EQ(init(target), 0) << err.str();
  EXPECT_NE(out.str().find("ZPA.INI, DRUCKER.ZPA"), std::string::npos) << out.str();
  // The rig sets the program's own objects up on the new directory, so the settings checked below
  // went through its normal start and not through a parser of the test.
  test::TestHost host;
  MachineOptions options;
  options.directory = target;
  test::ProgramRig rig(host, options);
  EXPECT_TRUE(rig.owners.settingsProblems.empty());
  const Settings& settings = rig.owners.dialogs.settings;
  EXPECT_TRUE(settings.replaceOnType());
  EXPECT_TRUE(settings.askBeforeEnding());
  EXPECT_EQ(settings.currency(), "EUR");
  EXPECT_TRUE(settings.decimalComma());

  // The printer setup has to be loaded before printerSetup is compared; 889 and 152 are the two
  // numbers on the first line of DRUCKER.ZPA.
  rig.printer.loadPrinterSetup();
  const PrinterSetup& printer = rig.printer.printerSetup;
  EXPECT_EQ(printer.statusPort, 889);
  EXPECT_EQ(printer.readyMask, 152);
  // Bold on and off, condensed on and off, 12 and 10 characters per inch,
  // line spacing 1/8 and 1/6 inch.
  constexpr char ESC = 27;
  // Braces build each string from single characters: {ESC, 'E'} is two bytes long and {15} is the
  // one byte with code 15, not a length.
  const std::array<std::string, PRINTER_CODE_COUNT> escp = {
      std::string{ESC, 'E'}, std::string{ESC, 'F'}, std::string{15},       std::string{18},
      std::string{ESC, 'M'}, std::string{ESC, 'P'}, std::string{ESC, '0'}, std::string{ESC, '2'}};
  EXPECT_EQ(printer.printerCodes, escp);
  // Each code line names its string in words after the last comma.
  std::ifstream file(target / "DRUCKER.ZPA", std::ios::binary);
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "889,152\r");
  for (const char* words :
       {"Fettdruck ein", "Fettdruck aus", "Schmalschrift ein", "Schmalschrift aus", "12 Zeichen je Zoll",
        "10 Zeichen je Zoll", "Zeilenabstand 1/8 Zoll", "Zeilenabstand 1/6 Zoll"}) {
    // The file is read on from its second line, so the words above must stand in the order of the
    // codes. A code line without a comma would make substr throw.
    std::getline(file, line);
    EXPECT_NE(line.substr(line.rfind(',')).find(words), std::string::npos) << line;
  }
}

TEST_F(InitTest, LeavesADirectoryWithZpaFilesAlone) {
  for (const char* existing :
       {"kunden.adr", "BRIEF.TXT", "CONFIG.ZPA", "STANDARD.TAB", "alt.tab", "zpa.ini"}) {
    const fs::path target = dir.path / existing;
    fs::create_directories(target);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // init looks at it.
    std::ofstream(target / existing) << "meins";
    EXPECT_EQ(init(target), 1) << existing;
    EXPECT_NE(err.str().find("enthält schon zPA-Dateien (" + std::string(existing) + ")"), std::string::npos)
        << err.str();
    // One entry means that the refused run added nothing beside the user's file.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1) << existing;
  }
  // Other files are no reason to refuse.
  const fs::path notes = dir.path / "notizen";
  fs::create_directories(notes);
  std::ofstream(notes / "liesmich.md") << "x";
  EXPECT_EQ(init(notes), 0) << err.str();
}

// Each refusal has to come before the target is created; that is why the missing directory is
// checked after the exit code.
TEST_F(InitTest, WithoutTemplatesNothingIsMade) {
  std::ofstream(dir.path / "datei") << "x";
  EXPECT_EQ(init(dir.path / "datei"), 1);
  EXPECT_NE(err.str().find("ist kein Verzeichnis"), std::string::npos) << err.str();
  fs::remove(share / "STANDARD.TAB");
  EXPECT_EQ(init(dir.path / "x"), 1);
  EXPECT_NE(err.str().find("die Vorlage STANDARD.TAB fehlt"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir.path / "x"));
  // No template directory at all. The function is called directly because init passes share in
  // each call.
  EXPECT_EQ(initDataDirectory(dir.path / "y", std::nullopt, out, err), 1);
  EXPECT_FALSE(fs::exists(dir.path / "y"));
}

TEST_F(InitTest, ADamagedTemplateLeavesNothingBehind) {
  // Opening the stream empties the good template from SetUp, which leaves one line where six are
  // needed. The template exists, so the fault shows when its content is read, and even then no
  // target may remain.
  std::ofstream(share / "CONFIG.ZPA", std::ios::binary) << "KUNDEN.ADR\r\n\x1a";
  EXPECT_EQ(init(dir.path / "z"), 1);
  EXPECT_NE(err.str().find("die Vorlage CONFIG.ZPA ist unlesbar"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir.path / "z"));
}

}  // namespace
}  // namespace zpa::terminal
