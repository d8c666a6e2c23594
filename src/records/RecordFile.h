#pragma once
// Record files: addresses (.ADR), articles (.ART) and text blocks (.TBS) as
// random-access files of fixed-length text records, numbered from 1.
//
//   record 1                  the header: lastRecord as decimal text (" 2"),
//                             left-justified, blank-filled over the headerView
//   record 2                  the standard values, laid out as a data record
//   records 3 .. lastRecord   the data records (the user's record n is n + 2)
//
// Every byte is a CP437 character; no number is ever stored in binary. Records
// beyond lastRecord may exist physically (left by deletions) and are never read.
// Every operation returns 0 or a DOS error code (platform/DosError.h).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"
#include "platform/DosError.h"

namespace zpa {

struct Configuration;

// The kind number also selects layout, screen and per-kind current file.
enum class RecordKind : std::int16_t { ADDRESS = 1, ARTICLE = 2, ARTICLE_PICK = 3, TEXT_BLOCK = 4 };

inline constexpr std::int16_t HEADER_RECORD = 1;
inline constexpr std::int16_t STANDARD_RECORD = 2;
inline constexpr std::int16_t FIRST_DATA_RECORD = 3;
inline constexpr std::int16_t MAX_RECORDS = 32767;  // lastRecord is a signed 16-bit number

// One field: its first byte in the record (from 0) and its width.
struct FieldLayout {
  int offset;
  int width;
};

// Address files come in two layouts of the same 256 bytes: the DOS one with
// a four-digit postcode, and one with room for five digits (postcode 5 wide,
// town 23 wide, every other field where it is). The header says which.
enum class AddressLayout { DOS, FIVE_DIGIT };

// 256 bytes, filled exactly by the twelve fields.
struct AddressRecord {
  static constexpr int LENGTH = 256;
  static constexpr std::array<FieldLayout, 12> FIELDS = {{{0, 10},
                                                          {10, 20},
                                                          {30, 20},
                                                          {50, 30},
                                                          {80, 30},
                                                          {110, 2},
                                                          {112, 4},
                                                          {116, 24},
                                                          {140, 40},
                                                          {180, 14},
                                                          {194, 31},
                                                          {225, 31}}};
  static constexpr std::array<FieldLayout, 12> FIVE_DIGIT_FIELDS = {{{0, 10},
                                                                     {10, 20},
                                                                     {30, 20},
                                                                     {50, 30},
                                                                     {80, 30},
                                                                     {110, 2},
                                                                     {112, 5},
                                                                     {117, 23},
                                                                     {140, 40},
                                                                     {180, 14},
                                                                     {194, 31},
                                                                     {225, 31}}};
  static constexpr int POSTCODE = 6;  // field 7
  static constexpr int TOWN = 7;      // field 8
};

// The header of a five-digit address file carries this mark at MARK_OFFSET,
// well after the count (at most "-32768"): a DOS reader stops at the blank
// after the count's digits and still reads the count right. A DOS header is
// blank from there to its end; anything else there is a mark not known.
inline constexpr std::string_view FIVE_DIGIT_MARK = "PLZ5";
inline constexpr int MARK_OFFSET = 16;

struct HeaderMark {
  AddressLayout layout = AddressLayout::DOS;
  // Something stands after the count that is not the mark: read as DOS.
  bool unknown = false;
};
// What record 1 of an address file says of its layout.
HeaderMark headerMark(std::string_view headerRecord);
// The layout new address files get: 5 digits, or the DOS layout.
AddressLayout newAddressLayout(int postcodeDigits);

// 256 bytes, 255 used; the last byte carries nothing.
struct ArticleRecord {
  static constexpr int LENGTH = 256;
  static constexpr std::array<FieldLayout, 13> FIELDS = {{{0, 8},
                                                          {8, 38},
                                                          {46, 13},
                                                          {59, 8},
                                                          {67, 8},
                                                          {75, 29},
                                                          {104, 9},
                                                          {113, 15},
                                                          {128, 8},
                                                          {136, 8},
                                                          {144, 37},
                                                          {181, 37},
                                                          {218, 37}}};
  static constexpr int NUMBER = 0;       // field 1, article number
  static constexpr int DESCRIPTION = 1;  // field 2
  static constexpr int UNIT_PRICE = 3;   // field 4, "EP"
};

// 78 bytes, 77 used: the block's name and its text.
struct TextBlockRecord {
  static constexpr int LENGTH = 78;
  static constexpr std::array<FieldLayout, 2> FIELDS = {{{0, 5}, {5, 72}}};
  static constexpr int NAME = 0;
  static constexpr int TEXT = 1;
};

int recordLength(RecordKind kind);
// The part of a record seen as one text: the header text in record 1, the text
// the search scans in a data record. 255 bytes (77 for text blocks).
int headerViewLength(RecordKind kind);
std::span<const FieldLayout> fieldLayout(RecordKind kind);
// The layout of kind in a file of the address layout given (articles and text
// blocks have one layout only).
std::span<const FieldLayout> fieldLayout(RecordKind kind, AddressLayout layout);
// ".ADR", ".ART" (also for ARTICLE_PICK), ".TBS".
std::string_view recordExtension(RecordKind kind);

// The header text of a record count: " 2", " 12" (a minus sign instead of the
// blank for a negative value), no trailing blank.
std::string headerText(std::int16_t lastRecord);
// Record 1's bytes up to the headerView's end: the header text, the layout's
// mark for a five-digit address file, blanks.
std::string headerBytes(RecordKind kind, AddressLayout layout, std::int16_t lastRecord);
// A headerView's count: the number it begins with (either sign) rounded to the nearest integer
// (halves away from zero), held to the 16-bit range.
std::int16_t headerValue(std::string_view headerView);

// The current file of each kind, kept in memory for the program run. An empty
// name stands for the kind's standard file of the configuration. ARTICLE and
// ARTICLE_PICK share one entry; the TEXT_BLOCK entry is the text blocks'
// tbsFileName. A position is the record shown when the kind's screen was left.
class CurrentRecordFiles {
 public:
  std::string& fileName(RecordKind kind);
  std::int16_t& position(RecordKind kind);
  // The kind's current name; an empty one is first set to the standard file.
  const std::string& resolve(RecordKind kind, const Configuration& configuration);
  // Name = baseName + the kind's extension; position = currentRecord.
  void rememberFile(RecordKind kind, std::string_view baseName, std::int16_t currentRecord);

 private:
  struct Entry {
    std::string name;
    std::int16_t position = 0;
  };
  Entry& entry(RecordKind kind);
  std::array<Entry, 3> entries_;  // addresses, articles, text blocks
};

// One open record file. The fields of the record last read (or about to be
// written) are in `fields`, each exactly its stored width.
class RecordFile {
 public:
  explicit RecordFile(Disk& disk) : disk_(disk) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens name for record access with the kind's layout; a missing file is made
  // empty (no header: readHeader then gives 0). Closes a file already open first,
  // without touching its header. A name without the kind's extension is refused
  // (NOT_A_RECORD_FILE).
  [[nodiscard]] int open(RecordKind kind, std::string_view name);
  // openRecordFile: the kind's current file (the standard file when none is set
  // yet) is opened, currentRecord taken from the kind's position.
  [[nodiscard]] int open(RecordKind kind, CurrentRecordFiles& current, const Configuration& configuration);
  bool isOpen() const { return handle_ != 0; }
  // The file did not exist before the last open() and opening made it.
  bool madeByOpening() const { return madeByOpening_; }
  const std::string& name() const { return name_; }
  RecordKind kind() const { return kind_; }
  // The address layout the open file's header names (DOS for other kinds and
  // for an empty file). Fixed while the file is open.
  AddressLayout layout() const { return layout_; }
  // The header holds something after the count that is no mark we know.
  bool unknownMark() const { return unknownMark_; }
  // For an empty file, before create(): the layout it is to get.
  void setLayout(AddressLayout layout);
  // Bytes in the file (0 for a file just made by opening).
  long fileLength() const;

  [[nodiscard]] int readHeader();
  [[nodiscard]] int writeHeader();
  // writeHeader, then close. The file is closed even when the header fails.
  [[nodiscard]] int close();
  // Closes without writing the header (for readers such as the block loader).
  void closeReadOnly();

  // Fills or stores all fields at once; n counts from 1. What lies past the
  // end of the file reads as blanks. Records between the end of the file and
  // n are written blank first, so the file never gets a gap of zero bytes.
  [[nodiscard]] int readRecord(std::int16_t n);
  [[nodiscard]] int writeRecord(std::int16_t n);
  // The fields as one record's bytes.
  std::string recordBytes() const;
  // The whole headerView of the record last read.
  std::string headerView() const;

  // Every change below is written as one (Disk::putRecords): after a failure,
  // or a crash once the file is opened again, the file is as it was before.

  // For a file just opened that is empty: header " 2", blank standard record,
  // lastRecord = currentRecord = 2.
  [[nodiscard]] int create();
  // The bytes of a new file of the kind: header " 2" and a blank standard record.
  static std::string newFileBytes(RecordKind kind, AddressLayout layout = AddressLayout::DOS);
  // The fields become record lastRecord + 1 and the currentRecord, and the
  // header counts it. FILE_TOO_LONG when the file holds MAX_RECORDS already.
  [[nodiscard]] int append();
  // Data record k (3 .. lastRecord) goes: the last record moves into its place,
  // lastRecord falls by one, the header is rewritten. currentRecord stays k, or
  // becomes the new lastRecord when k was the last. The file never shrinks.
  [[nodiscard]] int deleteRecord(std::int16_t k);

  void clearFields();
  // Text left-justified, blank-filled and cut to the field's width.
  void setField(std::size_t index, std::string_view value);

  std::vector<std::string> fields;
  std::int16_t lastRecord = 0;
  std::int16_t currentRecord = 0;

  // append() on a full file (32767 records): the count cannot grow.
  static constexpr int FILE_TOO_LONG = dos::TOO_MANY_FILES;
  // open() of a name without the kind's extension; a code of ours beyond the
  // DOS table, so that the record screen says this and nothing else in its words.
  static constexpr int NOT_A_RECORD_FILE = 101;

 private:
  Disk& disk_;
  int handle_ = 0;
  std::string name_;
  RecordKind kind_ = RecordKind::ADDRESS;
  bool madeByOpening_ = false;
  AddressLayout layout_ = AddressLayout::DOS;
  bool unknownMark_ = false;
  // What stood after the count in the header as it was opened: kept when the
  // header is rewritten, so that a mark this program does not know survives.
  std::string headerTail_;
  std::string record_;  // the bytes last read

  // Record 1 as it is written now: the count, then the file's tail.
  std::string currentHeader(std::int16_t count) const;
  // The layout from record 1 of an address file just opened.
  [[nodiscard]] int readLayout();

  // Record n's bytes, blanks for what lies past the end of the file.
  [[nodiscard]] int readBytes(long n, std::string& bytes);
  // The records as one change, with blank records for any gap before them.
  [[nodiscard]] int putBytes(std::span<const RecordWrite> records);
};

}  // namespace zpa
