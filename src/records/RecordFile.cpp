#include "records/RecordFile.h"

#include <algorithm>
#include <cmath>

#include "base/Configuration.h"
#include "base/NumberPattern.h"

namespace zpa {

// A value outside the enumerators counts as an address here and in the other switches on the kind,
// so length, fields and extension still match each other.
int recordLength(RecordKind kind) {
  switch (kind) {
    case RecordKind::ADDRESS:
      return AddressRecord::LENGTH;
    case RecordKind::ARTICLE:
    case RecordKind::ARTICLE_PICK:
      return ArticleRecord::LENGTH;
    case RecordKind::TEXT_BLOCK:
      return TextBlockRecord::LENGTH;
  }
  return AddressRecord::LENGTH;
}

// Leaves out a record's last byte: 256 gives 255 and 78 gives 77. For addresses that byte belongs
// to the last field, which covers bytes 225 to 255.
int headerViewLength(RecordKind kind) {
  return recordLength(kind) - 1;
}

std::span<const FieldLayout> fieldLayout(RecordKind kind) {
  switch (kind) {
    case RecordKind::ADDRESS:
      return AddressRecord::FIELDS;
    case RecordKind::ARTICLE:
    case RecordKind::ARTICLE_PICK:
      return ArticleRecord::FIELDS;
    case RecordKind::TEXT_BLOCK:
      return TextBlockRecord::FIELDS;
  }
  return AddressRecord::FIELDS;
}

std::span<const FieldLayout> fieldLayout(RecordKind kind, AddressLayout layout) {
  if (kind == RecordKind::ADDRESS && layout == AddressLayout::FIVE_DIGIT)
    return AddressRecord::FIVE_DIGIT_FIELDS;
  return fieldLayout(kind);
}

HeaderMark headerMark(std::string_view headerRecord) {
  // Only what stands from the mark's place on counts: the count and whatever
  // a hand-made header put right after it are read as they always were.
  const std::string_view view =
      headerRecord.substr(0, static_cast<std::size_t>(headerViewLength(RecordKind::ADDRESS)));
  const auto at = static_cast<std::size_t>(MARK_OFFSET);
  const std::string_view region = view.size() > at ? view.substr(at) : std::string_view();
  HeaderMark mark;
  if (region.find_first_not_of(' ') == std::string_view::npos) return mark;
  const bool marked = region.starts_with(FIVE_DIGIT_MARK) &&
                      region.find_first_not_of(' ', FIVE_DIGIT_MARK.size()) == std::string_view::npos;
  if (marked) {
    mark.layout = AddressLayout::FIVE_DIGIT;
  } else {
    mark.unknown = true;
  }
  return mark;
}

AddressLayout newAddressLayout(int postcodeDigits) {
  return postcodeDigits == 5 ? AddressLayout::FIVE_DIGIT : AddressLayout::DOS;
}

std::string headerBytes(RecordKind kind, AddressLayout layout, std::int16_t lastRecord) {
  std::string bytes = headerText(lastRecord);
  bytes.resize(static_cast<std::size_t>(recordLength(kind)), ' ');
  if (kind == RecordKind::ADDRESS && layout == AddressLayout::FIVE_DIGIT)
    bytes.replace(static_cast<std::size_t>(MARK_OFFSET), FIVE_DIGIT_MARK.size(), FIVE_DIGIT_MARK);
  return bytes;
}

std::string_view recordExtension(RecordKind kind) {
  switch (kind) {
    case RecordKind::ADDRESS:
      return ".ADR";
    case RecordKind::ARTICLE:
    case RecordKind::ARTICLE_PICK:
      return ".ART";
    case RecordKind::TEXT_BLOCK:
      return ".TBS";
  }
  return ".ADR";
}

// Works in int because -32768 has no positive counterpart in 16 bits; it gives "-32768", while 12
// gives " 12".
std::string headerText(std::int16_t lastRecord) {
  const int value = lastRecord;
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

// The limits are tested on the double, before the cast, because converting an out-of-range double
// to a 16-bit integer is undefined. A header starting with 40000 therefore gives 32767.
std::int16_t headerValue(std::string_view headerView) {
  const double value = std::round(leadingNumber(headerView, PlusSign::ALLOWED));
  if (value > MAX_RECORDS) return MAX_RECORDS;
  if (value < -32768) return -32768;
  return static_cast<std::int16_t>(value);
}

CurrentRecordFiles::Entry& CurrentRecordFiles::entry(RecordKind kind) {
  switch (kind) {
    case RecordKind::ADDRESS:
      return entries_[0];
    case RecordKind::ARTICLE:
    case RecordKind::ARTICLE_PICK:
      return entries_[1];
    case RecordKind::TEXT_BLOCK:
      return entries_[2];
  }
  return entries_[0];
}

std::string& CurrentRecordFiles::fileName(RecordKind kind) {
  return entry(kind).name;
}

std::int16_t& CurrentRecordFiles::position(RecordKind kind) {
  return entry(kind).position;
}

// The standard name is stored in the entry, so a later change of the configuration has no effect
// on this kind until its name is emptied again. The position is left alone.
const std::string& CurrentRecordFiles::resolve(RecordKind kind, const Configuration& configuration) {
  std::string& name = entry(kind).name;
  if (name.empty()) {
    switch (kind) {
      case RecordKind::ADDRESS:
        name = configuration.standardAddressFile;
        break;
      case RecordKind::ARTICLE:
      case RecordKind::ARTICLE_PICK:
        name = configuration.standardArticleFile;
        break;
      case RecordKind::TEXT_BLOCK:
        name = configuration.standardTextBlockFile;
        break;
    }
  }
  return name;
}

// baseName must come without its extension: "A" gives "A.ART" for articles, but "A.ART" would give
// "A.ART.ART".
void CurrentRecordFiles::rememberFile(RecordKind kind, std::string_view baseName,
                                      std::int16_t currentRecord) {
  Entry& e = entry(kind);
  e.name = std::string(baseName) + std::string(recordExtension(kind));
  e.position = currentRecord;
}

// Releases the handle without writing the header, so a lastRecord changed only in memory is lost
// unless writeHeader() or close() ran before.
RecordFile::~RecordFile() {
  closeReadOnly();
}

namespace {
// Compares the ending with ASCII letters raised to capitals, so "x.adr" passes for addresses. A
// name that is nothing but the extension is refused.
bool isRecordFileName(RecordKind kind, std::string_view name) {
  const std::string_view extension = recordExtension(kind);
  if (name.size() <= extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = end[i] >= 'a' && end[i] <= 'z' ? static_cast<char>(end[i] - 32) : end[i];
    if (c != extension[i]) return false;
  }
  return true;
}
}  // namespace

int RecordFile::open(RecordKind kind, std::string_view name) {
  // name may be a view of name_ itself (opening the same file again): it is
  // copied before anything changes name_.
  std::string newName(name);
  closeReadOnly();
  kind_ = kind;
  name_ = std::move(newName);
  lastRecord = 0;
  clearFields();
  record_.assign(static_cast<std::size_t>(recordLength(kind)), ' ');
  madeByOpening_ = false;
  layout_ = AddressLayout::DOS;
  unknownMark_ = false;
  headerTail_.clear();
  // Only a file of the kind's extension is taken for records: a configuration
  // naming CONFIG.ZPA or a text as the address file must not have records written into it.
  if (!isRecordFileName(kind, name_)) return NOT_A_RECORD_FILE;
  madeByOpening_ = disk_.exists(name_) == dos::FILE_NOT_FOUND;
  int handle = 0;
  const int error = disk_.open(name_, OpenMode::RANDOM, handle, recordLength(kind));
  // A journal set aside leaves the file open; the caller says what happened to it.
  if (error != dos::OK && error != dos::JOURNAL_SET_ASIDE) {
    madeByOpening_ = false;
    return error;
  }
  handle_ = handle;
  // An address file whose layout cannot be told is not taken: read in the
  // wrong layout, its records would be written back taken apart wrongly.
  if (kind == RecordKind::ADDRESS) {
    if (const int unreadable = readLayout(); unreadable != dos::OK) {
      closeReadOnly();
      return unreadable;
    }
  }
  return error;
}

int RecordFile::readLayout() {
  if (disk_.length(handle_) == 0) return dos::OK;
  std::string header;
  if (const int error = readBytes(HEADER_RECORD, header); error != dos::OK) return error;
  const HeaderMark mark = headerMark(header);
  layout_ = mark.layout;
  unknownMark_ = mark.unknown;
  const std::string_view tail = std::string_view(header).substr(
      static_cast<std::size_t>(MARK_OFFSET), static_cast<std::size_t>(headerViewLength(kind_) - MARK_OFFSET));
  if (tail.find_first_not_of(' ') != std::string_view::npos) headerTail_ = tail;
  clearFields();
  return dos::OK;
}

void RecordFile::setLayout(AddressLayout layout) {
  if (kind_ != RecordKind::ADDRESS) return;
  layout_ = layout;
  unknownMark_ = false;
  headerTail_.clear();
  if (layout == AddressLayout::FIVE_DIGIT) {
    headerTail_ = headerBytes(kind_, layout, STANDARD_RECORD)
                      .substr(static_cast<std::size_t>(MARK_OFFSET),
                              static_cast<std::size_t>(headerViewLength(kind_) - MARK_OFFSET));
  }
  clearFields();
}

std::string RecordFile::currentHeader(std::int16_t count) const {
  std::string header = headerText(count);
  if (headerTail_.empty()) return header;
  header.resize(static_cast<std::size_t>(MARK_OFFSET), ' ');
  return header + headerTail_;
}

// The position is taken over even if the open fails, and it is not compared with the record count,
// which is unknown until readHeader().
int RecordFile::open(RecordKind kind, CurrentRecordFiles& current, const Configuration& configuration) {
  const std::string name = current.resolve(kind, configuration);
  currentRecord = current.position(kind);
  return open(kind, name);
}

long RecordFile::fileLength() const {
  return isOpen() ? disk_.length(handle_) : 0;
}

int RecordFile::readBytes(long n, std::string& bytes) {
  const int error = disk_.getRecord(handle_, n, bytes);
  if (error != dos::OK) return error;
  // The disk gives zero bytes past the end; a record file holds only characters.
  // A last byte that is not zero lay in the file, and so did all before it:
  // no need to ask for the file's length (a system call per record in a search).
  if (!bytes.empty() && bytes.back() != '\0') return dos::OK;
  const long length = recordLength(kind_);
  // With 256-byte records and a file of 600 bytes, record 3 has 600 - 512 = 88 bytes in the file
  // and the rest becomes blank. For record 5 the difference is negative, so the clamp gives 0 and
  // the whole record is blank.
  const long inFile = std::clamp(disk_.length(handle_) - (n - 1) * length, 0L, length);
  std::fill(bytes.begin() + inFile, bytes.end(), ' ');
  return dos::OK;
}

int RecordFile::putBytes(std::span<const RecordWrite> records) {
  const long length = recordLength(kind_);
  // A record written past the end would leave zero bytes before it: whatever
  // lies between (the rest of a short last record, missing records) is written
  // blank in the same change.
  const long fileLength = disk_.length(handle_);
  long highest = 0;
  for (const RecordWrite& r : records) highest = std::max(highest, r.number);
  std::vector<std::pair<long, std::string>> fillers;
  for (long gap = fileLength / length + 1; gap < highest; ++gap) {
    const bool written =
        std::any_of(records.begin(), records.end(), [gap](const RecordWrite& r) { return r.number == gap; });
    if (written) continue;
    std::string filler;
    if (const int error = readBytes(gap, filler); error != dos::OK) return error;
    fillers.emplace_back(gap, std::move(filler));
  }
  std::vector<RecordWrite> writes;
  writes.reserve(fillers.size() + records.size());
  for (const auto& [number, bytes] : fillers) writes.push_back({number, bytes});
  writes.insert(writes.end(), records.begin(), records.end());
  return disk_.putRecords(handle_, writes);
}

std::string RecordFile::recordBytes() const {
  std::string bytes(static_cast<std::size_t>(recordLength(kind_)), ' ');
  const auto layout = fieldLayout(kind_, layout_);
  for (std::size_t i = 0; i < layout.size() && i < fields.size(); ++i) {
    const auto width = static_cast<std::size_t>(layout[i].width);
    std::string value = fields[i].substr(0, width);
    value.resize(width, ' ');
    bytes.replace(static_cast<std::size_t>(layout[i].offset), width, value);
  }
  return bytes;
}

// Changes only lastRecord; the fields and the bytes behind headerView() stay those of the record
// read before. On a read error the old count stays too.
int RecordFile::readHeader() {
  std::string bytes;
  const int error = readBytes(HEADER_RECORD, bytes);
  if (error != dos::OK) return error;
  lastRecord =
      headerValue(std::string_view(bytes).substr(0, static_cast<std::size_t>(headerViewLength(kind_))));
  return dos::OK;
}

int RecordFile::writeHeader() {
  // The rest of the record, the byte after the headerView included, is blank.
  const std::string header = currentHeader(lastRecord);
  const RecordWrite write{HEADER_RECORD, header};
  return putBytes(std::span<const RecordWrite>(&write, 1));
}

int RecordFile::close() {
  if (!isOpen()) return dos::OK;
  // The header needs the open handle, so it is written first; its error is kept and returned after
  // closing.
  const int error = writeHeader();
  closeReadOnly();
  return error;
}

void RecordFile::closeReadOnly() {
  // Records are on the disk as they are written: closing the file has nothing left to fail.
  if (handle_ != 0) static_cast<void>(disk_.close(handle_));
  handle_ = 0;
}

int RecordFile::readRecord(std::int16_t n) {
  std::string bytes;
  const int error = readBytes(n, bytes);
  if (error != dos::OK) return error;
  record_ = std::move(bytes);
  const auto layout = fieldLayout(kind_, layout_);
  fields.resize(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) {
    fields[i] =
        record_.substr(static_cast<std::size_t>(layout[i].offset), static_cast<std::size_t>(layout[i].width));
  }
  return dos::OK;
}

// Leaves lastRecord and the header alone; a record added at the end is counted only through
// append().
int RecordFile::writeRecord(std::int16_t n) {
  const std::string bytes = recordBytes();
  const RecordWrite write{n, bytes};
  return putBytes(std::span<const RecordWrite>(&write, 1));
}

// Shows what readRecord() last loaded, or blanks after open(). Changes made to the fields since
// then do not appear here.
std::string RecordFile::headerView() const {
  return record_.substr(0, static_cast<std::size_t>(headerViewLength(kind_)));
}

int RecordFile::create() {
  clearFields();
  const std::string header = currentHeader(STANDARD_RECORD);
  const std::string standard = recordBytes();
  const std::array<RecordWrite, 2> writes{{{HEADER_RECORD, header}, {STANDARD_RECORD, standard}}};
  const int error = putBytes(writes);
  if (error != dos::OK) return error;
  lastRecord = STANDARD_RECORD;
  currentRecord = STANDARD_RECORD;
  return dos::OK;
}

std::string RecordFile::newFileBytes(RecordKind kind, AddressLayout layout) {
  const auto length = static_cast<std::size_t>(recordLength(kind));
  return headerBytes(kind, layout, STANDARD_RECORD) + std::string(length, ' ');
}

int RecordFile::append() {
  if (lastRecord >= MAX_RECORDS) return FILE_TOO_LONG;
  const auto next = static_cast<std::int16_t>(lastRecord + 1);
  // The record and the header that counts it are one change: both or neither.
  const std::string bytes = recordBytes();
  const std::string header = currentHeader(next);
  const std::array<RecordWrite, 2> writes{{{next, bytes}, {HEADER_RECORD, header}}};
  const int error = putBytes(writes);
  if (error != dos::OK) return error;
  lastRecord = next;
  currentRecord = next;
  return dos::OK;
}

int RecordFile::deleteRecord(std::int16_t k) {
  if (k < FIRST_DATA_RECORD || k > lastRecord) return dos::BAD_RECORD_NUMBER;
  const auto newLast = static_cast<std::int16_t>(lastRecord - 1);
  const std::string header = currentHeader(newLast);
  std::vector<RecordWrite> writes;
  std::string moved;  // the last record, for the gap
  if (k != lastRecord) {
    if (const int error = readBytes(lastRecord, moved); error != dos::OK) return error;
    writes.push_back({k, moved});
  }
  writes.push_back({HEADER_RECORD, header});
  // The moved record and the lowered count are one change: a failure leaves
  // record k and the count as they were.
  if (const int error = putBytes(writes); error != dos::OK) return error;
  const std::int16_t oldLast = lastRecord;
  lastRecord = newLast;
  currentRecord = k == oldLast ? lastRecord : k;
  return dos::OK;
}

void RecordFile::clearFields() {
  const auto layout = fieldLayout(kind_, layout_);
  fields.resize(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i)
    fields[i].assign(static_cast<std::size_t>(layout[i].width), ' ');
}

void RecordFile::setField(std::size_t index, std::string_view value) {
  const auto layout = fieldLayout(kind_, layout_);
  if (index >= layout.size()) return;
  fields.resize(layout.size());
  const auto width = static_cast<std::size_t>(layout[index].width);
  std::string text(value.substr(0, width));
  text.resize(width, ' ');
  fields[index] = std::move(text);
}

}  // namespace zpa
