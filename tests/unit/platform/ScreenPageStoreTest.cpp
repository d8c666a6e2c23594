/*
 * Checks the store that keeps whole text screens in a block of the machine's own memory. savePage
 * copies video memory into a numbered page, restorePage copies a page back, and loadImageFile
 * fills the block from a file with a short header. Each page is 80 * 25 cells of two bytes, 4000
 * in all. The tests compare raw memory before and after, so that stray writes show up as well as
 * wrong contents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MachineFixture.h"
#include "platform/DosError.h"
#include "platform/ScreenPageStore.h"

namespace zpa::test {
namespace {

class PageStoreTest : public MachineTest {
 protected:
  // Builds the store on the first call and hands out the same one afterwards. It has to know the
  // adapter and its block's segment before pages can be moved, so both are set here.
  ScreenPageStore& store() {
    if (!store_) {
      store_ = std::make_unique<ScreenPageStore>(machine());
      store_->detectDisplay();
      store_->pageStoreSegment = PAGE_STORE_SEGMENT;
    }
    return *store_;
  }
  // The block and the bytes just behind it, to see what a load wrote.
  std::vector<std::uint8_t> block() {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < PAGE_STORE_BYTES + 64; ++i) {
      // Reads linear memory directly, because the block and its 64 extra bytes are checked as one
      // run.
      bytes.push_back(machine().memory.data()[Memory::linear(PAGE_STORE_SEGMENT, 0) + i]);
    }
    return bytes;
  }
  std::unique_ptr<ScreenPageStore> store_;
};

TEST_F(PageStoreTest, DisplayAdapterFromTheEquipmentByte) {
  for (bool mono : {false, true}) {
    // Each adapter needs a machine of its own, as the type is fixed when the machine is built.
    TestHost h;
    MachineOptions o;
    o.directory = dir.path;
    o.monochrome = mono;
    Machine m(h, o);
    ScreenPageStore s(m);
    s.detectDisplay();
    EXPECT_EQ(s.videoSegment, mono ? MONO_SEGMENT : COLOUR_SEGMENT);
    EXPECT_EQ(s.normalCursor.start, mono ? 11 : 6);
    EXPECT_EQ(s.normalCursor.end, mono ? 13 : 7);
    // The insert cursor starts higher than the normal one and ends on the same scan line, so it
    // looks taller.
    EXPECT_EQ(s.insertCursor.start, mono ? 8 : 4);
    EXPECT_EQ(s.insertCursor.end, mono ? 13 : 7);
  }
}

TEST_F(PageStoreTest, SaveAndRestoreGiveBackTheScreenWithAttributes) {
  Console& console = machine().console;
  console.color(14, 1);
  console.locate(3, 5);
  console.print("Vorher");
  // The last cell is filled too, so a copy that ends too early would be noticed.
  console.setCell(25, 80, 0xDB, 0x8F);
  std::vector<std::uint8_t> before(machine().memory.data() + Memory::linear(COLOUR_SEGMENT, 0),
                                   machine().memory.data() + Memory::linear(COLOUR_SEGMENT, 0) + PAGE_SIZE);
  store().savePage(2);
  console.color(7, 0);
  console.clearScreen();
  console.print("danach");
  console.locate(10, 10);
  store().restorePage(2);
  std::vector<std::uint8_t> after(machine().memory.data() + Memory::linear(COLOUR_SEGMENT, 0),
                                  machine().memory.data() + Memory::linear(COLOUR_SEGMENT, 0) + PAGE_SIZE);
  EXPECT_EQ(after, before);
  // The cursor and the colours are not the page's business.
  EXPECT_EQ(console.cursorRow(), 10);
  EXPECT_EQ(console.cursorColumn(), 10);
  EXPECT_EQ(console.attribute(), 0x07);
}

// Page 3 starts at byte 12000 of the block; its first character is D and its last attribute 0x13.
TEST_F(PageStoreTest, PagesLieAt4000ByteSteps) {
  dir.write("MEM.ZPA", imageFile(pages(7)));
  ASSERT_EQ(store().loadImageFile("MEM.ZPA"), dos::OK);
  for (int page : {0, 3, 6}) {
    store().restorePage(page);
    EXPECT_EQ(machine().console.charAt(1, 1), 'A' + page);
    EXPECT_EQ(machine().console.attrAt(25, 80), 0x10 + page);
  }
}

TEST_F(PageStoreTest, ImageFilesThatAreRefusedWriteNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t minimum;
    int error;
  };
  std::string wrongMark = imageFile(pages(1));
  wrongMark[0] = '\xFE';
  // A bad mark, a length over the block's size or one below the minimum is a bad file mode; data
  // that runs out is input past end. For example, a length of 4001 with 4000 bytes behind it runs
  // out, while 4000 bytes against a minimum of 28000 are too few.
  const std::vector<Case> cases = {
      {"wrong first byte", wrongMark, 0, dos::BAD_FILE_MODE},
      {"length past the block", imageFile(std::string(PAGE_STORE_BYTES + 16, 'x'), PAGE_STORE_BYTES + 16), 0,
       dos::BAD_FILE_MODE},
      {"length past the file's end", imageFile(pages(1), 4001), 0, dos::INPUT_PAST_END},
      {"header cut short", std::string("\xFD\x00\x50", 3), 0, dos::INPUT_PAST_END},
      {"empty file", std::string(), 0, dos::INPUT_PAST_END},
      {"fewer pages than needed", imageFile(pages(1)), 7 * PAGE_SIZE, dos::BAD_FILE_MODE},
  };
  const std::vector<std::uint8_t> untouched = block();
  for (const auto& c : cases) {
    dir.write("BAD.ZPA", c.bytes);
    EXPECT_EQ(store().loadImageFile("BAD.ZPA", c.minimum), c.error) << c.what;
    EXPECT_EQ(block(), untouched) << c.what;
    // The file must be closed on the error paths too.
    EXPECT_FALSE(machine().disk.isOpen("BAD.ZPA")) << c.what;
  }
  EXPECT_EQ(store().loadImageFile("NONE.ZPA"), dos::FILE_NOT_FOUND);
}

TEST_F(PageStoreTest, ImageFillingTheWholeBlockLoadsAndStopsThere) {
  std::string data(PAGE_STORE_BYTES, 'z');
  dir.write("FULL.ZPA", imageFile(data + "trailing bytes are ignored"));
  // The length word says 39 040; what follows in the file stays out.
  dir.write("FULL.ZPA", imageFile(data, PAGE_STORE_BYTES) + "rest");
  ASSERT_EQ(store().loadImageFile("FULL.ZPA"), dos::OK);
  const std::vector<std::uint8_t> bytes = block();
  EXPECT_EQ(bytes[PAGE_STORE_BYTES - 1], 'z');
  EXPECT_EQ(bytes[PAGE_STORE_BYTES], 0);
}

TEST_F(PageStoreTest, PageNumbersOutsideTheStoreDoNothing) {
  const std::vector<std::uint8_t> untouched = block();
  // Page 7 would cover bytes 28000 to 31999, still inside the block, so it is the page count of
  // seven that rules it out.
  store().savePage(7);
  store().savePage(-1);
  EXPECT_EQ(block(), untouched);
}

}  // namespace
}  // namespace zpa::test
