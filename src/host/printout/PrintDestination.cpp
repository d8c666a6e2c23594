#include "host/printout/PrintDestination.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#ifdef __linux__
#include <linux/lp.h>
#endif

#include "host/printout/PdfPrintouts.h"
#include "platform/DosError.h"

extern char** environ;

namespace zpa {

namespace {

constexpr int NO_STATUS_REGISTER = 223;
constexpr int NOT_READY = 0;
constexpr std::size_t MAX_NOTES = 20;
// USB printers (major 180) answer the status call with the USB printer class
// port status, which has only the select, no-error and paper-empty bits. The
// bits a parallel port adds when it is idle (not busy, no acknowledge pending,
// the three unused bits read as 1) are put in, so that 0x18 reads as 223, as a
// ready printer on LPT1 does, and the usual ready masks work unchanged.
constexpr unsigned USB_DEVICE_MAJOR = 180;
constexpr int USB_IDLE_BITS = 0xC7;
enum class SpoolerDefault { NAMED, NONE, SILENT };

// Whether lpstat -d names a system default destination. No lpstat, or one
// that fails, is no spooler; one that does not answer is a spooler that is
// there but hangs (SILENT).
SpoolerDefault spoolerDefault(const WaitCheck& giveUp, std::chrono::milliseconds patience) {
  ChildEnd end{};
  auto answer = captureOutput({"lpstat", "-d"}, spoolerDeadline(giveUp, patience), giveUp, &end);
  if (!answer) return end == ChildEnd::SILENT ? SpoolerDefault::SILENT : SpoolerDefault::NONE;
  constexpr std::string_view LABEL = "system default destination:";
  auto at = answer->find(LABEL);
  if (at == std::string::npos) return SpoolerDefault::NONE;
  auto name = answer->find_first_not_of(" \t", at + LABEL.size());
  return name != std::string::npos && (*answer)[name] != '\n' ? SpoolerDefault::NAMED : SpoolerDefault::NONE;
}

PdfPrintouts::Where pdfWhere(PrintDestination::Kind kind) {
  switch (kind) {
    case PrintDestination::Kind::PDF_SPOOLER:
      return PdfPrintouts::Where::SPOOLER;
    case PrintDestination::Kind::PDF_DIRECTORY:
      return PdfPrintouts::Where::DIRECTORY;
    default:
      return PdfPrintouts::Where::DATA_DIRECTORY;
  }
}

}  // namespace

PrintDestination PrintDestination::fromSetting(std::optional<std::string_view> setting,
                                               const std::filesystem::path& dataDirectory, Paper paper,
                                               const WaitCheck& giveUp, std::chrono::milliseconds patience) {
  if (!setting || setting->empty()) {
    // A spooler that does not say whether it has a default printer may well
    // have one: the printout must not go elsewhere instead.
    switch (spoolerDefault(giveUp, patience)) {
      case SpoolerDefault::NAMED:
        return PrintDestination(Kind::PDF_SPOOLER, "", paper);
      case SpoolerDefault::NONE:
        return PrintDestination(Kind::PDF_DATA_DIRECTORY, absolutePathText(dataDirectory), paper);
      case SpoolerDefault::SILENT: {
        PrintDestination silent(Kind::SPOOLER_SILENT, absolutePathText(dataDirectory), paper);
        silent.patience_ = patience;
        return silent;
      }
    }
  }
  PrinterTarget target = printerTarget(*setting);
  PrintDestination destination(target.kind, std::move(target.where),
                               target.kind == Kind::INVALID ? Paper::A4 : paper);
  destination.problem_ = std::move(target.problem);
  return destination;
}

PrintDestination PrintDestination::fromEnvironment(const std::filesystem::path& dataDirectory,
                                                   const WaitCheck& giveUp) {
  const char* paperValue = std::getenv("ZPA_PAPER");
  const auto paperSetting = paperValue ? std::optional<std::string_view>(paperValue) : std::nullopt;
  const auto paper = zpa::paperFromSetting(paperSetting);
  if (!paper) {
    // Only a value that is set can be unknown.
    PrintDestination refused(Kind::INVALID, "");
    refused.problem_ = "ZPA_PAPER: das Papier „" + std::string(paperSetting.value_or("")) +
                       "“ ist nicht bekannt (a4 oder letter)";
    return refused;
  }
  const char* value = std::getenv("ZPA_PRINTER");
  PrintDestination destination = fromSetting(value ? std::optional<std::string_view>(value) : std::nullopt,
                                             dataDirectory, *paper, giveUp);
  destination.setWaitCheck(giveUp);
  return destination;
}

void PrintDestination::setWaitCheck(WaitCheck giveUp) {
  giveUp_ = std::move(giveUp);
  if (pdf_) pdf_->setWaitCheck(giveUp_);
}

PrintDestination::PrintDestination(Kind kind, std::string where, Paper paper)
    : kind_(kind), where_(std::move(where)), paper_(paper) {
  if (makesPdf()) pdf_ = std::make_unique<PdfPrintouts>(pdfWhere(kind_), where_, paper);
}

void PrintDestination::useFileSystem(FileSystem& fs) {
  if (pdf_) pdf_->useFileSystem(fs);
}

void PrintDestination::setSpoolerPatience(std::chrono::milliseconds patience) {
  patience_ = patience;
  if (pdf_) pdf_->setSpoolerPatience(patience);
}

int PrintDestination::askSpoolerAgain() {
  // The printout that found the spooler silent has failed already; the next one asks again.
  if (!std::exchange(askAgain_, true)) {
    note("Ausdruck abgebrochen: der Druckspooler antwortet nicht (lpstat -d)");
    return dos::DEVICE_IO_ERROR;
  }
  PrintDestination asked = fromSetting(std::nullopt, where_, paper_, giveUp_, patience_);
  if (asked.kind_ == Kind::SPOOLER_SILENT) {
    note("Ausdruck abgebrochen: der Druckspooler antwortet nicht (lpstat -d)");
    return dos::DEVICE_IO_ERROR;
  }
  // The spooler answered: from now on printouts go where it said.
  std::vector<std::string> notes = std::move(notes_);
  WaitCheck giveUp = std::move(giveUp_);
  const auto patience = patience_;
  *this = std::move(asked);
  notes_ = std::move(notes);
  setWaitCheck(std::move(giveUp));
  setSpoolerPatience(patience);
  return dos::OK;
}

PrintDestination::~PrintDestination() {
  release();
}

PrintDestination::PrintDestination(PrintDestination&& other) noexcept
    : kind_(other.kind_),
      where_(std::move(other.where_)),
      problem_(std::move(other.problem_)),
      fd_(std::exchange(other.fd_, -1)),
      child_(std::exchange(other.child_, -1)),
      opened_(std::exchange(other.opened_, false)),
      messages_(std::move(other.messages_)),
      title_(std::move(other.title_)),
      pdf_(std::move(other.pdf_)),
      giveUp_(std::move(other.giveUp_)),
      notes_(std::move(other.notes_)),
      paper_(other.paper_),
      patience_(other.patience_),
      askAgain_(other.askAgain_) {}

PrintDestination& PrintDestination::operator=(PrintDestination&& other) noexcept {
  if (this != &other) {
    release();
    kind_ = other.kind_;
    where_ = std::move(other.where_);
    problem_ = std::move(other.problem_);
    fd_ = std::exchange(other.fd_, -1);
    child_ = std::exchange(other.child_, -1);
    opened_ = std::exchange(other.opened_, false);
    messages_ = std::move(other.messages_);
    title_ = std::move(other.title_);
    pdf_ = std::move(other.pdf_);
    giveUp_ = std::move(other.giveUp_);
    notes_ = std::move(other.notes_);
    paper_ = other.paper_;
    patience_ = other.patience_;
    askAgain_ = other.askAgain_;
  }
  return *this;
}

void PrintDestination::release() {
  if (kind_ == Kind::RAW_SPOOLER) {
    finishSpoolerJob();
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  opened_ = false;
}

void PrintDestination::note(std::string text) {
  if (notes_.size() >= MAX_NOTES) notes_.erase(notes_.begin());
  notes_.push_back(std::move(text));
}

std::vector<std::string> PrintDestination::takeNotes() {
  if (pdf_)
    for (auto& text : pdf_->takeNotes()) note(std::move(text));
  return std::exchange(notes_, {});
}

std::optional<PrintoutDelivery> PrintDestination::takeDelivery() {
  return pdf_ ? pdf_->takeDelivery() : std::nullopt;
}

std::string PrintDestination::description() const {
  const std::string queue = where_.empty() ? "Standard-Drucker" : "Warteschlange " + where_;
  switch (kind_) {
    case Kind::DEVICE:
      return "Druckergerät " + where_;
    case Kind::RAW_SPOOLER:
      return "Druckaufträge ohne Umwandlung an " + queue;
    case Kind::FILE:
      return "Datei " + where_;
    case Kind::PDF_SPOOLER:
      return "PDF-Druckaufträge an " + queue;
    case Kind::PDF_DIRECTORY:
      return "PDF-Dateien in " + where_;
    case Kind::PDF_DATA_DIRECTORY:
      return "PDF-Dateien DRUCK001.PDF … in " + where_;
    case Kind::SPOOLER_SILENT:
      return "Druckspooler antwortet nicht";
    case Kind::INVALID:
      return problem_;
  }
  return {};
}

int PrintDestination::status() const {
  if (kind_ == Kind::INVALID) return NOT_READY;
  if (kind_ != Kind::DEVICE) return NO_STATUS_REGISTER;
#ifdef __linux__
  // The lp driver lets one process open the device at a time: while printing,
  // ask through the open channel.
  int fd = fd_;
  bool own = false;
  if (fd < 0) {
    fd = ::open(where_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return NOT_READY;
    own = true;
  }
  int value = 0;
  int result = ::ioctl(fd, LPGETSTATUS, &value);
  int error = errno;
  struct stat info {};
  bool usb = ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && ::major(info.st_rdev) == USB_DEVICE_MAJOR;
  if (own) ::close(fd);
  if (result == 0) return (value | (usb ? USB_IDLE_BITS : 0)) & 0xFF;
  return (error == ENOTTY || error == EINVAL) ? NO_STATUS_REGISTER : NOT_READY;
#else
  return NO_STATUS_REGISTER;
#endif
}

int PrintDestination::open(std::string_view jobName, PrinterJob job) {
  release();
  if (kind_ == Kind::SPOOLER_SILENT) {
    if (int code = askSpoolerAgain(); code != dos::OK) return code;
  }
  title_.name(jobName);
  if (pdf_) {
    pdf_->nameJob(jobName);
    if (job == PrinterJob::PRINTOUT) pdf_->beginPrintout();
  }
  switch (kind_) {
    case Kind::INVALID:
    case Kind::SPOOLER_SILENT:
      return dos::DEVICE_IO_ERROR;
    case Kind::RAW_SPOOLER:
    case Kind::PDF_SPOOLER:
    case Kind::PDF_DIRECTORY:
    case Kind::PDF_DATA_DIRECTORY:
      break;  // a job or document starts with its first byte or sheet
    case Kind::DEVICE:
      // Not blocking: a busy printer is waited for with a time-out (writeAll).
      fd_ = ::open(where_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
#ifdef __linux__
      // A printer fault ends the write with an error instead of retrying for ever.
      if (fd_ >= 0) ::ioctl(fd_, LPABORT, 1);
#endif
      break;
    case Kind::FILE:
      // Not blocking either: a named pipe without a reader fails instead of waiting for one.
      // Never through a symbolic link: a link planted under the file's name
      // (LPT1.PRN in a data directory) would send the printout anywhere.
      fd_ = ::open(where_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0644);
      break;
  }
  if ((kind_ == Kind::DEVICE || kind_ == Kind::FILE) && fd_ < 0) return dosCode(errno);
  opened_ = true;
  return dos::OK;
}

int PrintDestination::write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return dos::OK;
  if (!opened_) {
    if (int code = open(); code != dos::OK) return code;
  }
  if (pdf_) return pdf_->write(bytes);
  if (kind_ == Kind::RAW_SPOOLER && child_ < 0) {
    if (int code = startSpoolerJob(); code != dos::OK) return code;
  }
  if (kind_ == Kind::RAW_SPOOLER) {
    const int code = writeAll(fd_, bytes, giveUp_, spoolerPipePatience(giveUp_, patience_));
    // A spooler that takes nothing is ended before its input, so that it
    // never sees the end of half a job and submits it.
    if (code == dos::DEVICE_TIMEOUT) {
      if (child_ > 0) killChild(std::exchange(child_, -1));
      ::close(std::exchange(fd_, -1));
      note("Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)");
    }
    return code;
  }
  return writeAll(fd_, bytes, giveUp_);
}

int PrintDestination::close() {
  int result = dos::OK;
  if (pdf_) {
    result = pdf_->close();
  } else if (kind_ == Kind::RAW_SPOOLER) {
    result = finishSpoolerJob();
  } else if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) result = dosCode(errno);
    fd_ = -1;
  }
  opened_ = false;
  return result;
}

void PrintDestination::finishPrinting() {
  // The program has ended: no screen is left to say a failure on. What went
  // wrong with the last sheet is among the notes said after the end.
  static_cast<void>(close());
  if (pdf_) static_cast<void>(pdf_->finish());
}

int PrintDestination::startSpoolerJob() {
  std::vector<std::string> command{"lp"};
  if (!where_.empty()) {
    command.emplace_back("-d");
    command.push_back(where_);
  }
  command.emplace_back("-t");
  command.push_back(title_.now());
  command.emplace_back("-o");
  command.emplace_back("raw");

  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return dos::DEVICE_IO_ERROR;
  messages_ = MessageFile();
  pid_t child = -1;
  int error = spawnProgram(command, in[0], -1, messages_.fd(), environ, child);
  ::close(in[0]);
  if (error != 0) {
    // No spooler on this computer (or it cannot be started).
    ::close(in[1]);
    note("lp lässt sich nicht starten: " + std::string(std::strerror(error)));
    return dos::DEVICE_IO_ERROR;
  }
  // Not blocking: a spooler that stops reading is waited for with a time-out.
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  fd_ = in[1];
  child_ = child;
  return dos::OK;
}

int PrintDestination::finishSpoolerJob() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (child_ < 0) return dos::OK;
  pid_t child = std::exchange(child_, -1);
  ChildEnd end{};
  if (awaitChild(child, spoolerDeadline(giveUp_, patience_), giveUp_, &end)) return dos::OK;
  const std::string said = messages_.text();
  if (end == ChildEnd::SILENT) {
    note("Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)");
  } else {
    note("Druckauftrag abgelehnt" + (said.empty() ? std::string() : ": " + said));
  }
  return dos::DEVICE_IO_ERROR;
}

}  // namespace zpa
