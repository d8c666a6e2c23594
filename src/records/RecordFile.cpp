#include "records/RecordFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/Configuration.h"

namespace zpa {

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

std::string headerText(std::int16_t lastRecord) {
  const int value = lastRecord;
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

double decimalTextValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  // The digits and the one point as they stand, converted in one go, so that
  // "19.99" is the double nearest 19.99 and not a sum of rounded place values.
  std::string number;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number.push_back(c);
  }
  if (!digits) return 0;
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return negative ? -value : value;
}

std::int16_t headerValue(std::string_view headerView) {
  const double value = std::round(decimalTextValue(headerView));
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

void CurrentRecordFiles::rememberFile(RecordKind kind, std::string_view baseName,
                                      std::int16_t currentRecord) {
  Entry& e = entry(kind);
  e.name = std::string(baseName) + std::string(recordExtension(kind));
  e.position = currentRecord;
}

RecordFile::~RecordFile() {
  closeReadOnly();
}

int RecordFile::open(RecordKind kind, std::string_view name) {
  closeReadOnly();
  kind_ = kind;
  name_ = std::string(name);
  lastRecord = 0;
  clearFields();
  record_.assign(static_cast<std::size_t>(recordLength(kind)), ' ');
  madeByOpening_ = disk_.exists(name) == dos::FILE_NOT_FOUND;
  int handle = 0;
  const int error = disk_.open(name, OpenMode::RANDOM, handle, recordLength(kind));
  if (error != dos::OK) {
    madeByOpening_ = false;
    return error;
  }
  handle_ = handle;
  return dos::OK;
}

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
  const long inFile = std::clamp(disk_.length(handle_) - (n - 1) * length, 0L, length);
  std::fill(bytes.begin() + inFile, bytes.end(), ' ');
  return dos::OK;
}

int RecordFile::putBytes(long n, std::string_view bytes) {
  const long length = recordLength(kind_);
  // A record written past the end would leave zero bytes before it: whatever
  // lies between (the rest of a short last record, missing records) is blanked
  // first, one record at a time.
  for (long end = disk_.length(handle_); end < (n - 1) * length; end = disk_.length(handle_)) {
    const long gap = end / length + 1;
    std::string filler;
    int error = readBytes(gap, filler);
    if (error == dos::OK) error = disk_.putRecord(handle_, gap, filler);
    if (error != dos::OK) return error;
  }
  return disk_.putRecord(handle_, n, bytes);
}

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
  return putBytes(HEADER_RECORD, headerText(lastRecord));
}

int RecordFile::close() {
  if (!isOpen()) return dos::OK;
  const int error = writeHeader();
  closeReadOnly();
  return error;
}

void RecordFile::closeReadOnly() {
  if (handle_ != 0) disk_.close(handle_);
  handle_ = 0;
}

int RecordFile::readRecord(std::int16_t n) {
  std::string bytes;
  const int error = readBytes(n, bytes);
  if (error != dos::OK) return error;
  record_ = std::move(bytes);
  const auto layout = fieldLayout(kind_);
  fields.resize(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) {
    fields[i] =
        record_.substr(static_cast<std::size_t>(layout[i].offset), static_cast<std::size_t>(layout[i].width));
  }
  return dos::OK;
}

int RecordFile::writeRecord(std::int16_t n) {
  std::string bytes(static_cast<std::size_t>(recordLength(kind_)), ' ');
  const auto layout = fieldLayout(kind_);
  for (std::size_t i = 0; i < layout.size() && i < fields.size(); ++i) {
    const auto width = static_cast<std::size_t>(layout[i].width);
    std::string value = fields[i].substr(0, width);
    value.resize(width, ' ');
    bytes.replace(static_cast<std::size_t>(layout[i].offset), width, value);
  }
  return putBytes(n, bytes);
}

std::string RecordFile::headerView() const {
  return record_.substr(0, static_cast<std::size_t>(headerViewLength(kind_)));
}

int RecordFile::create() {
  lastRecord = STANDARD_RECORD;
  currentRecord = STANDARD_RECORD;
  int error = writeHeader();
  if (error != dos::OK) return error;
  clearFields();
  error = writeRecord(STANDARD_RECORD);
  return error;
}

int RecordFile::append() {
  if (lastRecord >= MAX_RECORDS) return FILE_TOO_LONG;
  const auto next = static_cast<std::int16_t>(lastRecord + 1);
  int error = writeRecord(next);
  if (error != dos::OK) return error;
  lastRecord = next;
  error = writeHeader();
  if (error != dos::OK) {
    // The header on the disk still counts the old number; so does the program.
    lastRecord = static_cast<std::int16_t>(next - 1);
    return error;
  }
  currentRecord = next;
  return dos::OK;
}

int RecordFile::deleteRecord(std::int16_t k) {
  if (k < FIRST_DATA_RECORD || k > lastRecord) return dos::BAD_RECORD_NUMBER;
  std::string gone;  // record k as stored, for putting back
  if (k != lastRecord) {
    // Read into a copy: the fields may still hold what the caller shows.
    std::vector<std::string> keptFields = fields;
    std::string keptRecord = record_;
    int error = readBytes(k, gone);
    if (error == dos::OK) error = readRecord(lastRecord);
    if (error == dos::OK) error = writeRecord(k);
    fields = std::move(keptFields);
    record_ = std::move(keptRecord);
    if (error != dos::OK) return error;
  }
  const std::int16_t oldLast = lastRecord;
  lastRecord = static_cast<std::int16_t>(oldLast - 1);
  const int error = writeHeader();
  if (error != dos::OK) {
    // The header on the disk still counts record k, so k gets its own bytes
    // back. Should that fail too, k holds a copy of the last record; the
    // caller shows what k holds.
    lastRecord = oldLast;
    if (!gone.empty()) putBytes(k, gone);
    return error;
  }
  currentRecord = k == oldLast ? lastRecord : k;
  return dos::OK;
}

void RecordFile::clearFields() {
  const auto layout = fieldLayout(kind_);
  fields.resize(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i)
    fields[i].assign(static_cast<std::size_t>(layout[i].width), ' ');
}

void RecordFile::setField(std::size_t index, std::string_view value) {
  const auto layout = fieldLayout(kind_);
  if (index >= layout.size()) return;
  fields.resize(layout.size());
  const auto width = static_cast<std::size_t>(layout[index].width);
  std::string text(value.substr(0, width));
  text.resize(width, ' ');
  fields[index] = std::move(text);
}

}  // namespace zpa
