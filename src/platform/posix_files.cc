// The POSIX platform's open files, and paths of any length.
#include "platform/posix_files.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_table.h"

namespace frq {
namespace {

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
  PosixOutputFile(int fd, const FileInfo& info, bool made) : fd_(fd), info_(info), made_(made) {}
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
    // A file the program opened but did not make may be anybody's: its owner stays.
    if (!made_) return kErrorAccessDenied;
    if (fchown(fd_, owner, group) == 0 || fchown(fd_, static_cast<uid_t>(-1), group) == 0) {
      return 0;
    }
    return ErrorFromErrno(errno, FileOp::kOther);
  }
  FileInfo Info() const override { return info_; }

 private:
  int fd_;
  FileInfo info_;
  bool made_;
};

// Paths up to this length go to the system whole; PATH_MAX counts the final NUL.
constexpr size_t kWholePathMax = PATH_MAX - 1;

}  // namespace

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_regular = S_ISREG(st.st_mode);
  info.is_link = S_ISLNK(st.st_mode);
  info.size = st.st_size;
  info.mtime_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  info.mode = st.st_mode & 07777;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.owner = st.st_uid;
  info.group = st.st_gid;
  info.links = st.st_nlink;
  return info;
}

std::unique_ptr<InputFile> PosixInputFileOf(int fd, const FileInfo& info) {
  return std::make_unique<PosixInputFile>(fd, info);
}

std::unique_ptr<OutputFile> PosixOutputFileOf(int fd, const FileInfo& info, bool made) {
  return std::make_unique<PosixOutputFile>(fd, info, made);
}

int TakeOutputFile(int fd, uint32_t mode, bool made, std::unique_ptr<OutputFile>* file) {
  // Like a directory, anything but a regular file is refused with access denied. O_NONBLOCK,
  // which kept a FIFO from blocking the open, stays: it means nothing for a regular file.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kErrorAccessDenied;
  }
  // An explicit mode is applied as it is, whatever the umask says.
  if (mode != kDefaultFileMode && fchmod(fd, mode) != 0) {
    int err = errno;
    close(fd);
    return ErrorFromErrno(err, FileOp::kOther);
  }
  FileInfo info = InfoFromStat(st);
  if (mode != kDefaultFileMode) info.mode = mode;
  *file = PosixOutputFileOf(fd, info, made);
  return 0;
}

int TakeInputFile(int fd, std::unique_ptr<InputFile>* file) {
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
  *file = PosixInputFileOf(fd, InfoFromStat(st));
  return 0;
}

AtPath::AtPath(const std::string& path) : dir_(AT_FDCWD) {
  if (path.size() <= kWholePathMax) {
    name_ = path;
    return;
  }
  size_t start = 0;
  if (path[0] == '/') {
    dir_ = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) error_ = errno;
    start = 1;
  }
  const size_t last = path.find_last_of('/');
  for (size_t end; error_ == 0 && start < last; start = end + 1) {
    end = path.find('/', start);
    if (end == start) continue;  // a doubled separator
    int next =
        openat(dir_, path.substr(start, end - start).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) error_ = errno;
    if (dir_ != AT_FDCWD) close(dir_);
    dir_ = next < 0 ? AT_FDCWD : next;
  }
  name_ = last + 1 < path.size() ? path.substr(last + 1) : std::string(".");
}

AtPath::~AtPath() {
  if (dir_ != AT_FDCWD) close(dir_);
}

}  // namespace frq
