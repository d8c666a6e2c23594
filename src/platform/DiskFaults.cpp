/*
 * Puts injected faults in front of the plain FileSystem. Each call that changes the disk first
 * passes through step(), which numbers it and decides its fate; the base class does the work only
 * when that returns OK, except that a close goes through regardless. Directory reads have their
 * own lasting fault and take no step number. The space budget is separate again, answered by
 * room() and charged by take().
 */
#include "platform/DiskFaults.h"

#include <algorithm>
#include <csignal>

namespace zpa {

void DiskFaults::failStep(std::optional<long> step, int code) {
  failAt_ = step;
  failCode_ = code;
}

int DiskFaults::step(DiskStep kind) {
  if (trace_ != nullptr) trace_->push_back(kind);
  // The number is taken before counting, so the first step after a reset is 0. A failing step is
  // counted too.
  const long number = steps_++;
  if (killAt_ && *killAt_ == number) ::raise(SIGKILL);
  if (failAt_ && *failAt_ == number) {
    // Disarmed before returning, so the caller's clean-up steps go through: with 2 armed, steps 0
    // and 1 pass, 2 fails, 3 passes.
    failAt_.reset();
    return failCode_;
  }
  return dos::OK;
}

int DiskFaults::create(const std::filesystem::path& path, int flags, PosixFile& file, mode_t mode) {
  if (const int fault = step(DiskStep::CREATE); fault != dos::OK) return fault;
  return FileSystem::create(path, flags, file, mode);
}

int DiskFaults::openForWriting(const std::filesystem::path& path, int flags, PosixFile& file) {
  if (const int fault = step(DiskStep::WRITE); fault != dos::OK) return fault;
  return FileSystem::openForWriting(path, flags, file);
}

int DiskFaults::write(const PosixFile& file, std::string_view bytes) {
  if (const int fault = step(DiskStep::WRITE); fault != dos::OK) return fault;
  return FileSystem::write(file, bytes);
}

int DiskFaults::writeAt(const PosixFile& file, std::string_view bytes, off_t offset) {
  if (const int fault = step(DiskStep::WRITE); fault != dos::OK) return fault;
  return FileSystem::writeAt(file, bytes, offset);
}

int DiskFaults::truncate(const PosixFile& file, off_t length) {
  if (const int fault = step(DiskStep::TRUNCATE); fault != dos::OK) return fault;
  return FileSystem::truncate(file, length);
}

int DiskFaults::sync(const PosixFile& file) {
  if (const int fault = step(DiskStep::SYNC); fault != dos::OK) return fault;
  return FileSystem::sync(file);
}

int DiskFaults::syncDirectory(const std::filesystem::path& directory) {
  if (const int fault = step(DiskStep::SYNC_DIRECTORY); fault != dos::OK) return fault;
  return FileSystem::syncDirectory(directory);
}

int DiskFaults::close(PosixFile& file) {
  // The descriptor goes whatever the fault: a failing close still ends it.
  const int fault = step(DiskStep::CLOSE);
  const int error = FileSystem::close(file);
  // A real close error outranks the injected one.
  return error != dos::OK ? error : fault;
}

int DiskFaults::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int fault = step(DiskStep::RENAME); fault != dos::OK) return fault;
  return FileSystem::rename(from, to);
}

int DiskFaults::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (const int fault = step(DiskStep::RENAME); fault != dos::OK) return fault;
  return FileSystem::renameNoReplace(from, to);
}

int DiskFaults::remove(const std::filesystem::path& path) {
  if (const int fault = step(DiskStep::REMOVE); fault != dos::OK) return fault;
  return FileSystem::remove(path);
}

int DiskFaults::readDirectory(const std::filesystem::path& directory, const Visit& visit) {
  if (directoryReadFault_) return *directoryReadFault_;
  return FileSystem::readDirectory(directory, visit);
}

std::size_t DiskFaults::room(std::size_t bytes) const {
  if (!fullAfter_) return bytes;
  // A negative budget counts as 0; cast unclamped, it would become a huge size.
  return std::min(bytes, static_cast<std::size_t>(std::max(0L, *fullAfter_)));
}

int DiskFaults::take(std::size_t bytes) {
  if (!fullAfter_) return dos::OK;
  // All or nothing: with 100 left, take(60) leaves 40, then take(50) fails and sets 0, so even
  // take(1) fails afterwards, while take(0) still succeeds.
  if (bytes > static_cast<std::size_t>(std::max(0L, *fullAfter_))) {
    // Once full, the disk stays full until the budget is set again.
    *fullAfter_ = 0;
    return dos::DISK_FULL;
  }
  *fullAfter_ -= static_cast<long>(bytes);
  return dos::OK;
}

}  // namespace zpa
