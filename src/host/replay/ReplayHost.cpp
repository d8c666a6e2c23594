/*
 * Plays a parsed script against the running program and writes down what comes of it. next_ is the
 * one position in the script: the key calls look ahead from it for a key or paste, run the
 * directives in between and move it on once the input is used up. When no input is left they throw
 * RunEnded, which unwinds the program, and the caller hands the reason to finish. The printer
 * calls do not move through the script, but they obey the status and byte limit that apply has
 * set.
 */
#include "host/replay/ReplayHost.h"

#include <array>
#include <cstdio>
#include <iostream>

#include "codepage/Cp437.h"
#include "host/replay/ScreenPicture.h"
#include "host/replay/Snapshot.h"
#include "platform/DosError.h"

namespace zpa::replay {

ReplayHost::ReplayHost(std::span<const Step> steps, std::ostream& out, HostSettings settings,
                       std::optional<DestinationSetting> destination)
    : steps_(steps), out_(out), settings_(std::move(settings)) {
  if (destination)
    destination_.emplace(PrintDestination::fromSetting(destination->setting, ".", destination->paper));
}

// Only looks ahead and runs nothing. It stops at a paste as well as at a key: with a snapshot, a
// setting and a key from next_ on, the result is next_ + 2.
std::size_t ReplayHost::nextKeyIndex() const {
  std::size_t i = next_;
  while (i < steps_.size() && !std::holds_alternative<KeyStep>(steps_[i]) &&
         !std::holds_alternative<PasteStep>(steps_[i]))
    ++i;
  return i;
}

// index must come from nextKeyIndex and be below steps_.size(), so that what stands before it is
// directives only.
Input ReplayHost::takeInputAt(std::size_t index, bool pasteWanted) {
  while (next_ < index) runDirective(steps_[next_++]);
  if (const auto* paste = std::get_if<PasteStep>(&steps_[index])) {
    ++next_;
    pollsWithoutKey_ = 0;
    // As on the terminal: a screen that takes no text rings the bell at a
    // paste, and so does a character without a stand-in in it.
    if (!pasteWanted || paste->refused) beep();
    // The paste is used up all the same; wait drops this empty input and goes on to the next step.
    if (!pasteWanted) return Input{};
    return Input{Key{}, paste->text};
  }
  return Input{takeKeyAt(index), std::nullopt};
}

Key ReplayHost::takeKeyAt(std::size_t index) {
  const auto& step = std::get<KeyStep>(steps_[index]);
  // A key with count 3 is handed out twice with next_ left in place, and the third time next_
  // moves on and the counter starts again for the next key step. A count of 0 or 1 gives one key.
  if (++repeatsUsed_ >= step.count) {
    ++next_;
    repeatsUsed_ = 0;
  }
  pollsWithoutKey_ = 0;
  ++keysTaken_;
  return step.key;
}

// Returns the next key, or a paste if the caller wants one. With pasteWanted false it loops past
// pastes, each of which beeps, until a key comes or the script runs out.
Input ReplayHost::wait(bool pasteWanted) {
  for (;;) {
    const std::size_t index = nextKeyIndex();
    if (index == steps_.size()) {
      // What stands after the last key still happens before the run ends.
      while (next_ < steps_.size()) runDirective(steps_[next_++]);
      throw RunEnded{RunEnded::Why::KEYS_EXHAUSTED};
    }
    Input input = takeInputAt(index, pasteWanted);
    if (pasteWanted || !std::holds_alternative<PasteStep>(steps_[index])) return input;
  }
}

Key ReplayHost::waitKey() {
  return wait(false).key;
}

Input ReplayHost::waitInput() {
  return wait(true);
}

// A paste ahead is not a KeyStep, so polling leaves it for waitInput or waitKey and counts as a
// poll without a key.
std::optional<Key> ReplayHost::pollKey() {
  const std::size_t index = nextKeyIndex();
  const auto* ahead = index < steps_.size() ? std::get_if<KeyStep>(&steps_[index]) : nullptr;
  if (ahead && ahead->typedAhead) {
    while (next_ < index) runDirective(steps_[next_++]);
    return takeKeyAt(index);
  }
  // Any key or paste taken sets the count back to 0. At the limit, a script with input still ahead
  // means the program polls for something it will not be given (STUCK); with none ahead the keys
  // are simply exhausted.
  if (++pollsWithoutKey_ >= POLLS_WITHOUT_KEY_LIMIT) {
    throw RunEnded{index == steps_.size() ? RunEnded::Why::KEYS_EXHAUSTED : RunEnded::Why::STUCK};
  }
  return std::nullopt;
}

// A key or paste step matches no branch and does nothing here.
void ReplayHost::runDirective(const Step& step) {
  if (const auto* snap = std::get_if<SnapStep>(&step)) {
    snapshot(snap->label);
  } else if (const auto* set = std::get_if<SetStep>(&step)) {
    apply(*set);
  } else if (const auto* picture = std::get_if<PictureStep>(&step)) {
    // A failed picture does not stop the run; it is counted, and runReplay makes the exit status
    // from the count.
    if (pc_ && !writeScreenPng(screenCells(pc_->console), picture->file)) {
      std::cerr << "zpa-replay: das Bild „" << picture->file << "“ lässt sich nicht schreiben\n";
      ++picturesFailed_;
    }
  }
}

// A setting without a value goes back to normal: write protection off, printer status 223, no
// printer byte limit.
void ReplayHost::apply(const SetStep& step) {
  switch (step.what) {
    case SetStep::What::WRITE_PROTECT:
      diskFaults_.setWriteProtected(step.value.value_or(0) != 0);
      break;
    case SetStep::What::DISK_FULL_AFTER:
      diskFaults_.setFullAfter(step.value);
      break;
    case SetStep::What::PRINTER_STATUS:
      printerStatus_ = static_cast<int>(step.value.value_or(READY_PRINTER_STATUS));
      break;
    case SetStep::What::PRINTER_FAIL_AFTER:
      printerBytesLeft_ = step.value;
      break;
  }
}

// Before attach there is no screen, so nothing is written and no snapshot number is used up.
void ReplayHost::snapshot(std::string_view label) {
  if (!pc_) return;
  out_ << snapshotText(pc_->console, ++snapshots_, label, settings_.attributes);
  out_.flush();
}

void ReplayHost::event(const std::string& text) {
  out_ << "! " << text << '\n';
}

void ReplayHost::finish(RunEnded::Why why) {
  switch (why) {
    case RunEnded::Why::ENDED:
      event("end ended");
      break;
    case RunEnded::Why::KEYS_EXHAUSTED:
      event("end keys-exhausted");
      break;
    case RunEnded::Why::STUCK:
      event("end stuck");
      break;
    case RunEnded::Why::HANGUP:
      event("end hangup");
      break;
    case RunEnded::Why::TERMINATED:
      event("end terminated");
      break;
  }
  // Follows the end event, so the screen is the last thing in the output.
  snapshot("end");
  if (printerOut_) printerOut_->flush();
  if (destination_) {
    // Notes are fetched after printing has finished, so that those it may leave are shown too.
    destination_->finishPrinting();
    for (const auto& text : destination_->takeNotes()) std::cerr << "zpa-replay: " << text << "\n";
  }
}

void ReplayHost::beep() {
  event("beep");
}

void ReplayHost::tone(int hz, int ticks) {
  event("tone " + std::to_string(hz) + " " + std::to_string(ticks));
}

void ReplayHost::dateChanged(int year, int month, int day) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "date %04d-%02d-%02d", year, month, day);
  event(text.data());
}

int ReplayHost::printerStatus(int) {
  return printerStatus_;
}

// Passes on as many bytes as the limit allows and reports an error if that was not all. With 10
// left and 25 to write, the first 10 go out, the limit drops to 0 and the result is
// DEVICE_IO_ERROR; the next write that isn't empty passes on nothing and fails as well.
int ReplayHost::writePrinter(std::span<const std::uint8_t> bytes) {
  std::size_t accepted = bytes.size();
  if (printerBytesLeft_ && static_cast<long>(accepted) > *printerBytesLeft_) {
    accepted = static_cast<std::size_t>(*printerBytesLeft_);
  }
  if (settings_.printerFile && accepted > 0) {
    // Opened at the first byte to be written, so a run that prints nothing leaves no file behind.
    if (!printerOut_) {
      printerOut_.emplace(*settings_.printerFile, std::ios::binary | std::ios::app);
      // Said once; from then on the program sees a printer with a device error.
      if (!*printerOut_)
        std::cerr << "zpa-replay: die Druckerdatei „" << settings_.printerFile->string()
                  << "“ lässt sich nicht schreiben\n";
    }
    if (!*printerOut_) return dos::DEVICE_IO_ERROR;
    printerOut_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(accepted));
    if (!*printerOut_) return dos::DEVICE_IO_ERROR;
  }
  if (destination_ && accepted > 0) {
    // On an error the limit stays as it was, since these bytes did not get through.
    if (int code = destination_->write(bytes.first(accepted)); code != dos::OK) return code;
  }
  if (printerBytesLeft_) *printerBytesLeft_ -= static_cast<long>(accepted);
  return accepted < bytes.size() ? dos::DEVICE_IO_ERROR : dos::OK;
}

int ReplayHost::openPrinter(PrinterJob job, std::string_view jobName) {
  return destination_ ? destination_->open(jobName, job) : dos::OK;
}

// Empty when there is no destination or it has no delivery to report; otherwise the notice is
// converted to code page 437 for the program's screen.
std::string ReplayHost::printoutDelivered(int width) {
  const auto delivery = destination_ ? destination_->takeDelivery() : std::nullopt;
  return delivery ? cp437(printoutNotice(*delivery, width)) : std::string();
}

int ReplayHost::closePrinter() {
  return destination_ ? destination_->close() : dos::OK;
}

}  // namespace zpa::replay
