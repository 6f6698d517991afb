// ErrorFromErrno: how the POSIX implementations (posix_platform.h, posix_console.h) turn the
// system's errno values into the error numbers of the program's table (error_table.h).
#ifndef FRQTALLY_PLATFORM_POSIX_ERROR_H_
#define FRQTALLY_PLATFORM_POSIX_ERROR_H_

namespace frq {

// What a failed operation was doing, for the failures that only differ by that.
enum class FileOp { kOpen, kRead, kWrite, kOther };

// The error number of the program's table for a failed operation: `err` is its errno value,
// `kind` tells a read from a write. Never fails.
int ErrorFromErrno(int err, FileOp kind);

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POSIX_ERROR_H_
