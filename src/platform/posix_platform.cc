// PosixPlatform: files and directories on Linux, by path. Every path goes through AtPath, so
// that a path longer than the system takes in one call works all the same.
#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/error_table.h"
#include "platform/posix_console.h"
#include "platform/posix_files.h"

namespace frq {
namespace {

// The parent directory of `path`, for telling a missing file from a missing directory.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// ENOENT means "path not found" when the directory part is missing too.
int OpenError(int err, const std::string& path) {
  if (err == ENOENT) {
    AtPath parent(ParentOf(path));
    struct stat st;
    if (parent.error() != 0 || fstatat(parent.dir(), parent.name(), &st, 0) != 0 ||
        !S_ISDIR(st.st_mode)) {
      return kErrorPathNotFound;
    }
  }
  return ErrorFromErrno(err, FileOp::kOpen);
}

// Opens `path` with `flags` (the mode for a file it creates); a descriptor, or -1 with errno.
int OpenPath(const std::string& path, int flags) {
  AtPath at(path);
  if (at.error() != 0) {
    errno = at.error();
    return -1;
  }
  return openat(at.dir(), at.name(), flags, 0666);
}

class PosixFileLock : public FileLock {
 public:
  PosixFileLock(int fd, bool owned) : fd_(fd), owned_(owned) {}
  // Closing the descriptor releases the lock; one of a directory stays open.
  ~PosixFileLock() override {
    if (owned_) {
      close(fd_);
    } else {
      flock(fd_, LOCK_UN);
    }
  }

 private:
  int fd_;
  bool owned_;
};

int OpenForWriting(const std::string& path, int flags, uint32_t mode,
                   std::unique_ptr<OutputFile>* file) {
  // O_NONBLOCK keeps a FIFO in place of the file from blocking the open (ENXIO without a
  // reader); like a directory, anything but a regular file is refused with access denied.
  int fd = OpenPath(path, flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENXIO ? kErrorAccessDenied : OpenError(errno, path);
  return TakeOutputFile(fd, mode, false, file);
}

}  // namespace

void PosixPlatform::RaiseOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

int PosixPlatform::OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) {
  // O_NONBLOCK keeps a FIFO in place of a file from blocking the open; such a file is refused.
  int fd = OpenPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenError(errno, path);
  return TakeInputFile(fd, file);
}

int PosixPlatform::Create(const std::string& path, uint32_t mode,
                          std::unique_ptr<OutputFile>* file) {
  return OpenForWriting(path, O_CREAT | O_TRUNC | O_NOFOLLOW, mode, file);
}

int PosixPlatform::OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) {
  // One open that never empties an existing log, whatever fails.
  return OpenForWriting(path, O_CREAT | O_APPEND, kDefaultFileMode, file);
}

int PosixPlatform::Remove(const std::string& path) {
  AtPath at(path);
  if (at.error() != 0 || unlinkat(at.dir(), at.name(), 0) != 0) {
    return OpenError(at.error() != 0 ? at.error() : errno, path);
  }
  return 0;
}

int PosixPlatform::Link(const std::string& from, const std::string& to) {
  AtPath old_name(from), new_name(to);
  int err = old_name.error() != 0 ? old_name.error() : new_name.error();
  if (err == 0 && linkat(old_name.dir(), old_name.name(), new_name.dir(), new_name.name(),
                         AT_SYMLINK_FOLLOW) != 0) {
    err = errno;
  }
  return err == 0 ? 0 : ErrorFromErrno(err, FileOp::kOther);
}

int PosixPlatform::Stat(const std::string& path, FileInfo* info) {
  AtPath at(path);
  struct stat st;
  if (at.error() != 0 || fstatat(at.dir(), at.name(), &st, 0) != 0) {
    return OpenError(at.error() != 0 ? at.error() : errno, path);
  }
  *info = InfoFromStat(st);
  return 0;
}

int PosixPlatform::StatLink(const std::string& path, FileInfo* info) {
  AtPath at(path);
  struct stat st;
  if (at.error() != 0 || fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return OpenError(at.error() != 0 ? at.error() : errno, path);
  }
  *info = InfoFromStat(st);
  return 0;
}

bool PosixPlatform::IsSuperUser() { return geteuid() == 0; }

std::string PosixPlatform::CurrentDirectory() {
  // Of any length: the C library finds a path longer than PATH_MAX a component at a time.
  char* path = getcwd(nullptr, 0);
  if (path == nullptr) return ".";
  std::string current(path);
  std::free(path);
  return current;
}

int PosixPlatform::Access(const std::string& path, bool for_writing) {
  // A directory is written by making files in it, which also needs the right to search it.
  FileInfo info;
  int mode = for_writing ? W_OK : R_OK;
  if (for_writing && Stat(path, &info) == 0 && info.is_directory) mode |= X_OK;
  AtPath at(path);
  if (at.error() == 0 && faccessat(at.dir(), at.name(), mode, 0) == 0) return 0;
  return OpenError(at.error() != 0 ? at.error() : errno, path);
}

int PosixPlatform::ListDirectory(const std::string& path, bool with_details,
                                 std::vector<DirEntry>* entries) {
  int fd = OpenPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    int err = errno;
    if (fd >= 0) close(fd);
    return OpenError(err, path);
  }
  entries->clear();
  while (struct dirent* found = readdir(dir)) {
    DirEntry entry;
    entry.name = found->d_name;
    if (!with_details && found->d_type != DT_UNKNOWN && found->d_type != DT_LNK) {
      entry.is_directory = found->d_type == DT_DIR;
      entry.is_regular = found->d_type == DT_REG;
      entries->push_back(std::move(entry));
      continue;
    }
    struct stat st;
    if (fstatat(dirfd(dir), found->d_name, &st, 0) == 0 ||
        fstatat(dirfd(dir), found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry = DirEntryOf(std::move(entry.name), InfoFromStat(st));
    }
    entries->push_back(std::move(entry));
  }
  closedir(dir);
  return 0;
}

std::string PosixPlatform::ReadLink(const std::string& path) {
  AtPath at(path);
  char target[4096];
  ssize_t n = at.error() != 0 ? -1 : readlinkat(at.dir(), at.name(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string PosixPlatform::ChangeDirectory(const std::string& path) {
  int fd = OpenPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err = fd < 0 || fchdir(fd) != 0 ? errno : 0;
  if (fd >= 0) close(fd);
  return err == 0 ? "" : std::strerror(err);
}

std::unique_ptr<FileLock> PosixPlatform::LockFile(const std::string& path, bool wait, bool* busy) {
  *busy = false;
  int fd = OpenPath(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  return LockDescriptor(fd, true, wait, busy);
}

std::unique_ptr<FileLock> PosixPlatform::LockDescriptor(int fd, bool owned, bool wait, bool* busy) {
  *busy = false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    if (owned) close(fd);
    return nullptr;
  }
  // The break handlers do not restart calls, so a break ends the wait.
  while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK && !wait) *busy = true;
    if (errno != EINTR || *PosixConsole::ProcessBreakFlag()) {
      if (owned) close(fd);
      return nullptr;
    }
  }
  return std::make_unique<PosixFileLock>(fd, owned);
}

}  // namespace frq
