/*
 * Tests a machine described by text, from parsing through port writes to the saved file. The first
 * tests check what parse() accepts and what the read methods then return, including defaults for
 * anything not stated. The next ones write ports and compare updatedText(), which must change the
 * written values and keep the remaining text. The file tests run load(), writePort() and save() in
 * a temporary directory, where permissions, links and the identity of the file count as well as
 * its contents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimulatedMachine.h"

namespace zpa::velutil {
namespace {

// EXPECT_TRUE does not end the function, so after a parse failure an empty machine is returned
// instead of dereferencing an empty optional. The test is already marked as failed by then.
SimulatedMachine machineFrom(std::string_view text) {
  std::string error;
  auto machine = SimulatedMachine::parse(text, error);
  EXPECT_TRUE(machine.has_value()) << error;
  return machine ? std::move(*machine) : *SimulatedMachine::parse("", error);
}

TEST(SimulatedMachine, ReadsStatementsAndDefaults) {
  SimulatedMachine m = machineFrom(
      "# a model 5\n"
      "model 5            # identification at FE00:0000\n"
      "mem FE00:0009 31 2E 30 35 41\n"
      "mem F000:FFF5 \"12/01/89\"\n"
      "mem C000:000D \"ü #\"\n"
      "MEM 0040:0010 ABcd\n"
      "port 224 0x80\n"
      "port 100 17\n"
      "port 100 18\n"
      "videomode 7\n");
  EXPECT_EQ(m.readMemory(0xFE00, 0), 'V');
  EXPECT_EQ(m.readMemory(0xFE00, 3), '5');
  EXPECT_EQ(m.readMemory(0xFE00, 4), 'Z');
  // The bytes from offset 9 on are 31 2E 30 35 41, so the fifth, 41 or 'A', lies at 0D.
  EXPECT_EQ(m.readMemory(0xFE00, 0x0D), 'A');
  EXPECT_EQ(m.readMemory(0xF000, 0xFFFC), '9');
  // "ü" is two bytes in the text but one code page 437 byte, 81, in memory. The blank is therefore
  // at 0E and "#" at 0F, and inside quotes "#" does not start a comment.
  EXPECT_EQ(m.readMemory(0xC000, 0x0D), 0x81);
  EXPECT_EQ(m.readMemory(0xC000, 0x0F), '#');
  // Segment and offset address one byte however they are split.
  EXPECT_EQ(m.readMemory(0x0041, 0x0000), 0xAB);
  // 0040:0010 is linear address 0410, the same as 0041:0000. The unspaced "ABcd" is split into
  // pairs, so CD follows at 0411.
  EXPECT_EQ(m.readMemory(0x0040, 0x0011), 0xCD);
  EXPECT_EQ(m.readMemory(0x1234, 0x5678), 0);
  EXPECT_EQ(m.readPort(224), 0x80);
  // When a port is stated twice the later value holds, here 18 over 17.
  EXPECT_EQ(m.readPort(100), 18);
  // A port that is not stated reads FF, whereas memory that is not stated reads 0.
  EXPECT_EQ(m.readPort(228), 0xFF);
  EXPECT_EQ(m.videoMode(), 7);
  EXPECT_EQ(machineFrom("").videoMode(), 3);
}

// Several cases lie just past a limit: model 8, value 256, port 65536 and segment 10000. A port
// number must be decimal even though its value may be hex, so "port 0x10 1" is refused.
TEST(SimulatedMachine, MalformedLinesAreRefusedWithTheirNumber) {
  for (std::string_view line : {"modell 3",
                                "model 8",
                                "model",
                                "model 3 4",
                                "model x",
                                "mem FE00 41",
                                "mem FE00:0000",
                                "mem G000:0000 41",
                                "mem 10000:0 41",
                                "mem F000:0 4",
                                "mem F000:0 4G",
                                "mem F000:0 \"abc",
                                "mem F000:0 \"a\" 41",
                                "mem F000:0 \"€\"",
                                "port 228",
                                "port 228 256",
                                "port 65536 1",
                                "port 0x10 1",
                                "port -1 1",
                                "port 228 0x",
                                "port 228 1 2",
                                "videomode",
                                "videomode 256",
                                "port 228 12abc"}) {
    std::string error;
    // Valid lines on both sides show that the count starts at 1, includes comment lines and stops
    // at the bad line.
    const std::string text = "# first\n" + std::string(line) + "\nport 1 1\n";
    EXPECT_FALSE(SimulatedMachine::parse(text, error).has_value()) << line;
    EXPECT_TRUE(error.starts_with("Zeile 2: ")) << line << " -> " << error;
  }
}

// Each line for a written port gets the new value in its own notation: A0 appears as 0xA0 in the
// first line for 228 and as 160 in the second. Ports without a line, 227 and 229, are appended in
// decimal.
TEST(SimulatedMachine, WrittenPortsAreRewrittenInPlaceAndTheRestIsKept) {
  SimulatedMachine m = machineFrom(
      "# machine\n"
      "  port 228 0x20   # register, hex stays hex\n"
      "model 3\n"
      "port 230 0\n"
      "port 228 7\n"
      "port 100 5 # not written\n");
  m.writePort(228, 0xA0);
  m.writePort(230, 4);
  m.writePort(227, 165);
  m.writePort(229, 165);
  EXPECT_EQ(m.updatedText(),
            "# machine\n"
            "  port 228 0xA0   # register, hex stays hex\n"
            "model 3\n"
            "port 230 4\n"
            "port 228 160\n"
            "port 100 5 # not written\n"
            "port 227 165\n"
            "port 229 165\n");
}

TEST(SimulatedMachine, RewriteKeepsLineEndsAndAMissingFinalNewline) {
  SimulatedMachine crlf = machineFrom("model 3\r\nport 228 1\r\n");
  crlf.writePort(228, 2);
  // The appended line must take over the CR LF ending of the text.
  crlf.writePort(227, 3);
  EXPECT_EQ(crlf.updatedText(), "model 3\r\nport 228 2\r\nport 227 3\r\n");

  SimulatedMachine open = machineFrom("model 2");
  // Without a final newline the new statement would run on from "model 2", so one has to be put in
  // first.
  open.writePort(224, 9);
  EXPECT_EQ(open.updatedText(), "model 2\nport 224 9\n");

  // With nothing written the text comes back unchanged, still without a final newline.
  SimulatedMachine untouched = machineFrom("model 2\n\n# end");
  EXPECT_EQ(untouched.updatedText(), "model 2\n\n# end");
}

// Gives each test a directory of its own, removed afterwards with everything in it.
class MachineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velutil-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so it needs writable memory, and the
    // real name is known only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(std::string_view name, std::string_view text) {
    const auto path = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the contents are on file
    // before the path is returned. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

TEST_F(MachineFileTest, SaveReplacesTheFileAndKeepsItsPermissions) {
  const std::string path = write("m.txt", "model 2 # two\nport 224 0\n");
  // A new file under the common umask 022 would get 0644, so finding 0640 after the save shows
  // that the mode was carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  std::string error;
  auto m = SimulatedMachine::load(path, error);
  ASSERT_TRUE(m) << error;
  m->writePort(224, 128);
  ASSERT_TRUE(m->save(error)) << error;
  EXPECT_EQ(read(path), "model 2 # two\nport 224 128\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(MachineFileTest, SaveThroughALinkReplacesTheTarget) {
  const std::string target = write("real.txt", "port 224 0\n");
  const auto link = dir_ / "link.txt";
  std::filesystem::create_symlink(target, link);
  std::string error;
  auto m = SimulatedMachine::load(link.string(), error);
  ASSERT_TRUE(m) << error;
  m->writePort(224, 1);
  ASSERT_TRUE(m->save(error)) << error;
  // Renaming a new file onto the link's own path would have replaced the link and left the target
  // with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(target), "port 224 1\n");
}

TEST_F(MachineFileTest, NothingWrittenLeavesTheFileAlone) {
  const std::string path = write("m.txt", "model 1\n");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::string error;
  auto m = SimulatedMachine::load(path, error);
  ASSERT_TRUE(m) << error;
  // Reading a port does not count as a change.
  m->readPort(224);
  EXPECT_TRUE(m->save(error)) << error;
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A file replaced by renaming another over it would have a different inode, which a comparison
  // of contents could not show.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

TEST_F(MachineFileTest, LoadFailuresAreDescribed) {
  std::string error;
  EXPECT_FALSE(SimulatedMachine::load((dir_ / "missing.txt").string(), error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
  // A directory is tested apart from a missing file because it exists, so a check for existence
  // alone would let it through.
  EXPECT_FALSE(SimulatedMachine::load(dir_.string(), error));
  EXPECT_FALSE(SimulatedMachine::load(write("bad.txt", "model 1\nbogus\n"), error));
  // load() must pass on the line number that the parser reports.
  EXPECT_NE(error.find("Zeile 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace zpa::velutil
