// PosixPlatform: directories opened once, and the files in them reached by name through the
// directory's descriptor (the *at calls), never through a symbolic link of their own name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_table.h"
#include "platform/posix_files.h"
#include "platform/posix_platform.h"

namespace frq {
namespace {

class PosixDirectory : public Directory {
 public:
  PosixDirectory(int fd, std::string path, const FileInfo& info)
      : Directory(std::move(path), info), fd_(fd) {}
  ~PosixDirectory() override { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

int FdOf(Directory& dir) { return static_cast<PosixDirectory&>(dir).fd(); }

// A name of one component: no separator, and not the directory's parent.
bool IsName(const std::string& name) {
  return !name.empty() && name != ".." && name.find('/') == std::string::npos;
}

// The error number of a failed call on a name in an open directory: a name that is missing
// is a file not found; a symbolic link that an open refused to follow, and a name taken that a
// create refused to write into, are access denied.
int AtError(int err, FileOp kind) {
  return err == ELOOP || err == EEXIST ? kErrorAccessDenied : ErrorFromErrno(err, kind);
}

}  // namespace

int PosixPlatform::OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) {
  AtPath at(path);
  int fd = at.error() != 0 ? -1 : openat(at.dir(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    int err = at.error() != 0 ? at.error() : errno;
    return err == ENOENT ? kErrorPathNotFound : ErrorFromErrno(err, FileOp::kOpen);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return ErrorFromErrno(err, FileOp::kOpen);
  }
  *dir = std::make_unique<PosixDirectory>(fd, path, InfoFromStat(st));
  return 0;
}

int PosixPlatform::StatAt(Directory& dir, const std::string& name, FileInfo* info) {
  if (!IsName(name)) return kErrorAccessDenied;
  struct stat st;
  if (fstatat(FdOf(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return AtError(errno, FileOp::kOpen);
  }
  *info = InfoFromStat(st);
  return 0;
}

std::string PosixPlatform::ReadLinkAt(Directory& dir, const std::string& name) {
  if (!IsName(name)) return std::string();
  char target[4096];
  ssize_t n = readlinkat(FdOf(dir), name.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

int PosixPlatform::OpenReadAt(Directory& dir, const std::string& name,
                              std::unique_ptr<InputFile>* file) {
  if (!IsName(name)) return kErrorAccessDenied;
  int fd = openat(FdOf(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) return AtError(errno, FileOp::kOpen);
  return TakeInputFile(fd, file);
}

int PosixPlatform::CreateAt(Directory& dir, const std::string& name, uint32_t mode,
                            std::unique_ptr<OutputFile>* file) {
  if (!IsName(name)) return kErrorAccessDenied;
  // O_EXCL also refuses a symbolic link of that name, wherever it leads.
  int fd = openat(FdOf(dir), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return AtError(errno, FileOp::kOpen);
  return TakeOutputFile(fd, mode, true, file);
}

int PosixPlatform::AppendAt(Directory& dir, const std::string& name,
                            std::unique_ptr<OutputFile>* file) {
  if (!IsName(name)) return kErrorAccessDenied;
  int fd =
      openat(FdOf(dir), name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) return errno == ENXIO ? kErrorAccessDenied : AtError(errno, FileOp::kOpen);
  return TakeOutputFile(fd, kDefaultFileMode, false, file);
}

int PosixPlatform::RenameAt(Directory& dir, const std::string& from, const std::string& to) {
  if (!IsName(from) || !IsName(to)) return kErrorAccessDenied;
  if (renameat(FdOf(dir), from.c_str(), FdOf(dir), to.c_str()) != 0) {
    return ErrorFromErrno(errno, FileOp::kOther);
  }
  return 0;
}

int PosixPlatform::LinkAt(Directory& dir, const std::string& from, const std::string& to) {
  if (!IsName(from) || !IsName(to)) return kErrorAccessDenied;
  if (linkat(FdOf(dir), from.c_str(), FdOf(dir), to.c_str(), 0) != 0) {
    return errno == EEXIST ? kErrorAccessDenied : ErrorFromErrno(errno, FileOp::kOther);
  }
  return 0;
}

int PosixPlatform::UnlinkAt(Directory& dir, const std::string& name) {
  if (!IsName(name)) return kErrorAccessDenied;
  if (unlinkat(FdOf(dir), name.c_str(), 0) != 0) return ErrorFromErrno(errno, FileOp::kOther);
  return 0;
}

int PosixPlatform::SyncDirectory(Directory& dir) {
  return fsync(FdOf(dir)) == 0 ? 0 : ErrorFromErrno(errno, FileOp::kWrite);
}

std::unique_ptr<FileLock> PosixPlatform::LockDirectory(Directory& dir, bool wait, bool* busy) {
  // On the directory's own descriptor: a commit holds one descriptor for each directory whose
  // list it changes, not two.
  return LockDescriptor(FdOf(dir), false, wait, busy);
}

}  // namespace frq
