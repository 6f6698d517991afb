// What the POSIX platform's files and directories share (posix_platform.cc, posix_directory.cc):
// the open files, the file information from stat(2), and paths of any length, which the system's
// calls take only up to PATH_MAX in one piece.
#ifndef FRQTALLY_PLATFORM_POSIX_FILES_H_
#define FRQTALLY_PLATFORM_POSIX_FILES_H_

#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/posix_error.h"

namespace frq {

FileInfo InfoFromStat(const struct stat& st);

// A file open for reading, closed when the object goes.
std::unique_ptr<InputFile> PosixInputFileOf(int fd, const FileInfo& info);

// A file open for writing, closed when the object goes; `made` when the open created it, which
// alone lets SetOwner give it an owner.
std::unique_ptr<OutputFile> PosixOutputFileOf(int fd, const FileInfo& info, bool made);

// Checks the descriptor that an open for writing gave: a regular file (else access denied),
// given the permission bits `mode` unless that is kDefaultFileMode. Closes it and returns an
// error number on failure, else makes *file of it.
int TakeOutputFile(int fd, uint32_t mode, bool made, std::unique_ptr<OutputFile>* file);

// Checks the descriptor that an open for reading gave: a regular file. Closes it and returns an
// error number on failure (5 for a directory, 2 for anything else), else makes *file of it.
int TakeInputFile(int fd, std::unique_ptr<InputFile>* file);

// A path as the system's *at calls take it: a directory and a name in it. A path short enough
// for one call stays whole, taken from the current directory; of a longer one, the directory
// part is opened component by component (symbolic links followed), and only the last component
// is left as the name.
class AtPath {
 public:
  explicit AtPath(const std::string& path);
  ~AtPath();
  AtPath(const AtPath&) = delete;
  AtPath& operator=(const AtPath&) = delete;

  // The errno value of opening the directory part, or 0.
  int error() const { return error_; }
  int dir() const { return dir_; }
  const char* name() const { return name_.c_str(); }

 private:
  int dir_;
  std::string name_;
  int error_ = 0;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POSIX_FILES_H_
