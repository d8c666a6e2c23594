#pragma once
// Failures of file and device operations are reported as the DOS error codes
// of the error handler's code table; 0 is success.

namespace zpa::dos {
inline constexpr int OK = 0;
inline constexpr int DEVICE_TIMEOUT = 24;
inline constexpr int BAD_FILE_NUMBER = 52;  // a handle that is not open
inline constexpr int BAD_FILE_MODE = 54;    // an operation the open mode does not allow
inline constexpr int FILE_ALREADY_OPEN = 55;
inline constexpr int FILE_NOT_FOUND = 53;
inline constexpr int DEVICE_IO_ERROR = 57;
inline constexpr int FILE_EXISTS = 58;
inline constexpr int DISK_FULL = 61;
inline constexpr int INPUT_PAST_END = 62;
inline constexpr int BAD_RECORD_NUMBER = 63;
inline constexpr int BAD_FILE_NAME = 64;
inline constexpr int TOO_MANY_FILES = 67;
inline constexpr int WRITE_PROTECTED = 70;
inline constexpr int DRIVE_NOT_READY = 71;
inline constexpr int PATH_ACCESS_ERROR = 75;
// Not a regular file (FIFO, device, socket, directory) or a link that may not be
// followed: refused before anything is opened. The DOS table has no code for
// it; this one lies beyond the table, and the error handler says it in words.
inline constexpr int NOT_A_FILE = 100;
// A record file opened all the same beside a journal that could not be used:
// not applied, set aside (Disk::setAsideJournal() says under which name). Said
// in words too.
inline constexpr int JOURNAL_SET_ASIDE = 102;  // 101 is the record files' own (RecordFile.h)
inline constexpr int PATH_NOT_FOUND = 76;
}  // namespace zpa::dos
