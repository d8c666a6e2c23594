#include "host/printout/PdfPrintouts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "host/printout/ChildProgram.h"
#include "host/printout/PdfPages.h"
#include "host/printout/PrintoutNames.h"
#include "platform/DosError.h"
#include "platform/FileReplacement.h"
#include "platform/PosixFile.h"

extern char** environ;

namespace zpa {

namespace {

constexpr std::size_t WRITE_CHUNK = std::size_t{64} * 1024;
constexpr std::size_t MAX_NOTES = 20;

std::string errorText(int error) {
  return std::strerror(error);
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

// One document on its way: a PDF drawn as sheets are ejected, into a temporary
// file (FileReplacement) or lp's standard input, started with the first sheet.
class PdfPrintouts::Document final : public PageSink, public ByteOutput {
 public:
  explicit Document(PdfPrintouts& owner) : owner_(owner) {}
  ~Document() { abandon(); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  void takePage(const PrintedPage& page) override {
    if (failed_) return;
    if (!pdf_ && !start()) {
      failed_ = true;
      return;
    }
    pdf_->takePage(page);
    if (pdf_->failed()) drawingFailed();
  }

  bool write(std::span<const std::uint8_t> bytes) override {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return buffer_.size() < WRITE_CHUNK || flush();
  }

  bool started() const { return pdf_.has_value(); }
  bool failed() const { return failed_; }
  bool cutOff() const { return pdf_ && pdf_->pagesLeftOut() > 0; }

  // Completes the document and hands it over; false (with a note) when it
  // could not be, and then nothing is left of it.
  bool complete() {
    if (failed_ || !pdf_) return false;
    if (!pdf_->finish()) {
      drawingFailed();
      return false;
    }
    if (!flush()) return false;
    return owner_.where_ == Where::SPOOLER ? handToSpooler() : nameFile();
  }

  // Nothing of the document stays: no file, no job.
  void abandon() {
    if (pdf_) pdf_->abandon();
    // lp is ended before its input closes: at the end of its input it would submit the half job.
    endSpoolerThenInput();
    file_.reset();  // its temporary goes with it
  }

 private:
  bool start() {
    const std::string title = owner_.title_.now();
    if (owner_.where_ == Where::SPOOLER) {
      if (!startSpoolerJob(title)) return false;
    } else if (!createFile()) {
      return false;
    }
    pdf_.emplace(owner_.paper_, *this, title, MAX_PAGES);
    return true;
  }

  // A failed write has said why already; cairo's own failures have not.
  void drawingFailed() {
    if (!failed_) owner_.note("Ausdruck: das PDF ließ sich nicht erzeugen");
    failed_ = true;
  }

  bool startSpoolerJob(const std::string& title) {
    std::vector<std::string> command{"lp"};
    if (!owner_.place_.empty()) {
      command.emplace_back("-d");
      command.push_back(owner_.place_);
    }
    command.emplace_back("-t");
    command.push_back(title);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
      owner_.note("Druckauftrag: " + errorText(errno));
      return false;
    }
    pid_t child = -1;
    // lp's word on the job ("request id is ...") goes with its messages.
    const int error = spawnProgram(command, in[0], messages_.fd(), messages_.fd(), environ, child);
    ::close(in[0]);
    if (error != 0) {
      ::close(in[1]);
      owner_.note("lp lässt sich nicht starten: " + errorText(error));
      return false;
    }
    // Not blocking: a spooler that stops reading is waited for with a time-out.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    fd_ = in[1];
    child_ = child;
    return true;
  }

  // A hidden temporary of a fresh name in the directory: printouts of several
  // programs may be on their way there at once.
  bool createFile() {
    file_.emplace(owner_.fs(), std::filesystem::path(owner_.place_), std::string());
    errno = 0;
    if (const int code = file_->beginUnique("druck-"); code != dos::OK) {
      fileFailed(owner_.place_, code, errno);
      return false;
    }
    return true;
  }

  // The document's file failed: nothing of it stays, and the note says why.
  void fileFailed(const std::string& name, int code, int systemError) {
    file_.reset();
    failed_ = true;
    owner_.note("Ausdruck nicht gespeichert: " + name + ": " + dosReason(code, systemError));
  }

  bool flush() {
    if (failed_) return false;
    if (buffer_.empty()) return true;
    errno = 0;
    int code = dos::DEVICE_IO_ERROR;
    if (owner_.where_ == Where::SPOOLER) {
      if (fd_ >= 0)
        code = writeAll(fd_, buffer_, owner_.giveUp_, spoolerPipePatience(owner_.giveUp_, owner_.patience_));
    } else if (file_) {
      code = owner_.fs().write(
          file_->file(), std::string_view(reinterpret_cast<const char*>(buffer_.data()), buffer_.size()));
    }
    const int error = errno;
    buffer_.clear();
    if (code == dos::OK) return true;
    if (owner_.where_ == Where::SPOOLER) {
      failed_ = true;
      spoolerFailed(code == dos::DEVICE_TIMEOUT);
    } else {
      fileFailed(owner_.place_, code, error);
    }
    return false;
  }

  // The spooler, if one runs, is ended first, then the document's output is
  // closed: so a spooler never sees the end of a half job's input and submits nothing.
  void endSpoolerThenInput() {
    if (child_ > 0) {
      killChild(child_);
      child_ = -1;
    }
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

  void spoolerFailed(bool silent) {
    // What the spooler said before it stopped reading stays in its message file.
    endSpoolerThenInput();
    const std::string said = messages_.text();
    owner_.note(silent
                    ? std::string("Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)")
                    : "Druckauftrag abgelehnt" + (said.empty() ? std::string() : ": " + said));
  }

  bool handToSpooler() {
    ::close(fd_);
    fd_ = -1;
    const pid_t child = std::exchange(child_, -1);
    ChildEnd end{};
    if (awaitChild(child, spoolerDeadline(owner_.giveUp_, owner_.patience_), owner_.giveUp_, &end)) {
      owner_.delivery_ = spoolerDelivery(messages_.text(), owner_.place_);
      return true;
    }
    failed_ = true;
    const std::string said = messages_.text();
    if (end == ChildEnd::SILENT) {
      owner_.note("Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)");
    } else {
      owner_.note("Druckauftrag abgelehnt" + (said.empty() ? std::string() : ": " + said));
    }
    return false;
  }

  bool nameFile() {
    // Written to the disk before it gets its name: a crash leaves no half document under it.
    errno = 0;
    if (const int code = file_->finish(); code != dos::OK) {
      fileFailed(owner_.place_, code, errno);
      return false;
    }
    const std::filesystem::path directory(owner_.place_);
    int code = dos::OK;
    int systemError = 0;
    const PlacedName placed = placeUnderFreeName(
        directory, owner_.where_ == Where::DATA_DIRECTORY ? PrintoutNaming::NUMBERED : PrintoutNaming::TIMED,
        localNow(), [&](const std::filesystem::path& name) {
          errno = 0;
          code = file_->place(name.filename().string(), Overwrite::NEVER);
          systemError = errno;
          return code == dos::OK ? 0 : code == dos::FILE_EXISTS ? EEXIST : EIO;
        });
    if (placed.error == 0) {
      file_.reset();
      owner_.delivery_ =
          PrintoutDelivery{std::filesystem::absolute(placed.name).lexically_normal().string(), {}, {}};
      return true;
    }
    if (placed.error == EEXIST) {
      file_.reset();
      failed_ = true;
      owner_.note("Ausdruck nicht gespeichert: " + directory.string() + ": kein freier Name");
    } else {
      fileFailed(placed.name.string(), code, systemError);
    }
    return false;
  }

  PdfPrintouts& owner_;
  std::optional<PdfPages> pdf_;
  std::vector<std::uint8_t> buffer_;
  int fd_ = -1;  // lp's standard input
  pid_t child_ = -1;
  std::optional<FileReplacement> file_;  // a document for a directory
  MessageFile messages_;
  bool failed_ = false;
};

PdfPrintouts::PdfPrintouts(Where where, std::string place, Paper paper)
    : where_(where), place_(std::move(place)), paper_(paper), printer_(paper) {}

PdfPrintouts::~PdfPrintouts() = default;

void PdfPrintouts::note(std::string text) {
  if (notes_.size() >= MAX_NOTES) notes_.erase(notes_.begin());
  notes_.push_back(std::move(text));
}

std::vector<std::string> PdfPrintouts::takeNotes() {
  return std::exchange(notes_, {});
}

void PdfPrintouts::nameJob(std::string_view textFile) {
  title_.name(textFile);
}

void PdfPrintouts::beginPrintout() {
  printer_.dropUnfinishedCommand();
}

int PdfPrintouts::write(std::span<const std::uint8_t> bytes) {
  if (failed_) return dos::DEVICE_IO_ERROR;
  if (!document_) document_ = std::make_unique<Document>(*this);
  printer_.feed(bytes, *document_);
  if (document_->failed()) {
    document_.reset();  // abandons it
    failed_ = true;
    return dos::DEVICE_IO_ERROR;
  }
  // Cut off: the printout goes on being counted, and the program is told.
  return document_->cutOff() ? dos::DEVICE_IO_ERROR : dos::OK;
}

int PdfPrintouts::close() {
  delivery_.reset();
  int result = failed_ ? dos::DEVICE_IO_ERROR : dos::OK;
  failed_ = false;
  if (document_ && document_->started()) {
    if (document_->cutOff()) note("Ausdruck nach " + std::to_string(MAX_PAGES) + " Seiten abgeschnitten");
    if (!document_->complete()) result = dos::DEVICE_IO_ERROR;
  }
  document_.reset();
  return result;
}

int PdfPrintouts::finish() {
  if (!document_) document_ = std::make_unique<Document>(*this);
  printer_.ejectPrinted(*document_);
  return close();
}

}  // namespace zpa
