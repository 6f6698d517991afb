// PosixPlatform: files and directories on Linux.
#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_table.h"
#include "platform/posix_console.h"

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
    struct stat st;
    if (stat(ParentOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return kErrorPathNotFound;
    }
  }
  return ErrorFromErrno(err, FileOp::kOpen);
}

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_regular = S_ISREG(st.st_mode);
  info.size = st.st_size;
  info.mtime_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  info.mode = st.st_mode & 07777;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.owner = st.st_uid;
  info.group = st.st_gid;
  return info;
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const FileInfo& info) : fd_(fd), info_(info) {}
  ~PosixInputFile() override { close(fd_); }

  long Read(char* buffer, size_t size, int* error) override {
    for (;;) {
      ssize_t n = read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      *error = ErrorFromErrno(errno, FileOp::kRead);
      return -1;
    }
  }
  FileInfo Info() const override { return info_; }
  int InfoNow(FileInfo* info) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return ErrorFromErrno(errno, FileOp::kRead);
    *info = InfoFromStat(st);
    return 0;
  }
  int Seek(uint64_t offset) override {
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0
               ? ErrorFromErrno(errno, FileOp::kRead)
               : 0;
  }

 private:
  int fd_;
  FileInfo info_;
};

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) close(fd_);
  }

  int Write(std::string_view data) override {
    while (!data.empty()) {
      ssize_t n = write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrorFromErrno(errno, FileOp::kWrite);
      data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
  }
  int Sync() override {
    if (fsync(fd_) != 0) return ErrorFromErrno(errno, FileOp::kWrite);
    return 0;
  }
  int Close() override {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? 0 : ErrorFromErrno(errno, FileOp::kWrite);
  }
  int SetOwner(uint32_t owner, uint32_t group) override {
    if (fchown(fd_, owner, group) == 0 || fchown(fd_, static_cast<uid_t>(-1), group) == 0) {
      return 0;
    }
    return ErrorFromErrno(errno, FileOp::kOther);
  }

 private:
  int fd_;
};

class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { close(fd_); }  // closing the descriptor releases the lock

 private:
  int fd_;
};

int OpenForWriting(const std::string& path, int flags, uint32_t mode,
                   std::unique_ptr<OutputFile>* file) {
  // O_NONBLOCK keeps a FIFO in place of the file from blocking the open (ENXIO without a
  // reader); like a directory, anything but a regular file is refused with access denied.
  int fd = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return errno == ENXIO ? kErrorAccessDenied : OpenError(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kErrorAccessDenied;
  }
  // O_NONBLOCK stays: it means nothing for a regular file.
  // An explicit mode is applied as it is, whatever the umask says.
  if (mode != kDefaultFileMode && fchmod(fd, mode) != 0) {
    int err = errno;
    close(fd);
    return ErrorFromErrno(err, FileOp::kOther);
  }
  *file = std::make_unique<PosixOutputFile>(fd);
  return 0;
}

}  // namespace

int PosixPlatform::OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) {
  // O_NONBLOCK keeps a FIFO in place of a file from blocking the open; such a file is refused.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenError(errno, path);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return ErrorFromErrno(err, FileOp::kOpen);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? kErrorAccessDenied : kErrorFileNotFound;
  }
  // O_NONBLOCK stays: it means nothing for a regular file, and clearing it costs two calls on
  // every open (the wildcard expansion opens the directory list for every request).
  *file = std::make_unique<PosixInputFile>(fd, InfoFromStat(st));
  return 0;
}

int PosixPlatform::Create(const std::string& path, uint32_t mode,
                          std::unique_ptr<OutputFile>* file) {
  return OpenForWriting(path, O_CREAT | O_TRUNC | O_NOFOLLOW, mode, file);
}

int PosixPlatform::OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) {
  // One open that never empties an existing log, whatever fails.
  return OpenForWriting(path, O_CREAT | O_APPEND, kDefaultFileMode, file);
}

int PosixPlatform::Rename(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return OpenError(errno, to);
  return 0;
}

int PosixPlatform::Remove(const std::string& path) {
  if (unlink(path.c_str()) != 0) return OpenError(errno, path);
  return 0;
}

int PosixPlatform::Link(const std::string& from, const std::string& to) {
  if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return ErrorFromErrno(errno, FileOp::kOther);
  }
  return 0;
}

int PosixPlatform::Stat(const std::string& path, FileInfo* info) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return OpenError(errno, path);
  *info = InfoFromStat(st);
  return 0;
}

int PosixPlatform::StatLink(const std::string& path, FileInfo* info) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return OpenError(errno, path);
  *info = InfoFromStat(st);
  return 0;
}

bool PosixPlatform::IsSuperUser() { return geteuid() == 0; }

std::string PosixPlatform::CurrentDirectory() {
  char path[4096];
  return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

int PosixPlatform::Access(const std::string& path, bool for_writing) {
  // A directory is written by making files in it, which also needs the right to search it.
  FileInfo info;
  int mode = for_writing ? W_OK : R_OK;
  if (for_writing && Stat(path, &info) == 0 && info.is_directory) mode |= X_OK;
  if (access(path.c_str(), mode) == 0) return 0;
  return OpenError(errno, path);
}

int PosixPlatform::SyncDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OpenError(errno, path);
  int result = fsync(fd) == 0 ? 0 : ErrorFromErrno(errno, FileOp::kWrite);
  close(fd);
  return result;
}

int PosixPlatform::ListDirectory(const std::string& path, bool with_details,
                                 std::vector<DirEntry>* entries) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return OpenError(errno, path);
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
  char target[4096];
  ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string PosixPlatform::ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) == 0) return "";
  return std::strerror(errno);
}

std::unique_ptr<FileLock> PosixPlatform::LockFile(const std::string& path, bool wait, bool* busy) {
  *busy = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    close(fd);
    return nullptr;
  }
  // The break handlers do not restart calls, so a break ends the wait.
  while (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK && !wait) *busy = true;
    if (errno != EINTR || *PosixConsole::ProcessBreakFlag()) {
      close(fd);
      return nullptr;
    }
  }
  return std::make_unique<PosixFileLock>(fd);
}

}  // namespace frq
