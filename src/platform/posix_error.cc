// ErrorFromErrno: the one table from errno values to the program's error numbers.
#include "platform/posix_error.h"

#include <cerrno>

#include "platform/error_table.h"

namespace frq {

// The switch settles the causes that mean the same in any operation, so EACCES on a write is
// access denied, not a disk error; `kind` decides only what it leaves over.
int ErrorFromErrno(int err, FileOp kind) {
  switch (err) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case EXDEV:
      return kErrorAcrossDrives;
    case EROFS:
      return kErrorWriteProtected;
    default:
      break;
  }
  if (kind == FileOp::kRead) return kErrorDiskRead;
  if (kind == FileOp::kWrite) return kErrorDiskWrite;
  // Only kOpen and kOther get here: a create that finds the disk full still reports a write error.
  if (err == ENOSPC || err == EIO || err == EFBIG || err == EDQUOT) return kErrorDiskWrite;
  // EINVAL (22) from a rename gives kErrorUnlistedBase + 22, which keeps the errno value readable.
  return kErrorUnlistedBase + err;
}

}  // namespace frq
