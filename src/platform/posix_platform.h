// PosixPlatform: the files and directories on Linux. With PosixConsole (posix_console.h) the
// only place that talks to the operating system directly (posix_platform.cc by path,
// posix_directory.cc by directory, posix_files.h what both share); errno values become the
// program's error numbers in ErrorFromErrno (posix_error.h).
#ifndef FRQTALLY_PLATFORM_POSIX_PLATFORM_H_
#define FRQTALLY_PLATFORM_POSIX_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_error.h"

namespace frq {

class PosixPlatform : public Platform {
 public:
  // Raises the process's limit of open files to its hard limit, so that a commit can hold a
  // lock on every directory whose list it changes. Nothing when it cannot.
  static void RaiseOpenFileLimit();

  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override;
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override;
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override;
  int Remove(const std::string& path) override;
  int Link(const std::string& from, const std::string& to) override;
  int Stat(const std::string& path, FileInfo* info) override;
  int StatLink(const std::string& path, FileInfo* info) override;
  bool IsSuperUser() override;
  int Access(const std::string& path, bool for_writing) override;
  std::string CurrentDirectory() override;
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override;
  std::string ReadLink(const std::string& path) override;
  std::string ChangeDirectory(const std::string& path) override;
  // An exclusive flock(2) lock, released when its descriptor is closed (or the process ends).
  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override;

  // The directories and files by name: posix_directory.cc.
  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override;
  int StatAt(Directory& dir, const std::string& name, FileInfo* info) override;
  std::string ReadLinkAt(Directory& dir, const std::string& name) override;
  int OpenReadAt(Directory& dir, const std::string& name,
                 std::unique_ptr<InputFile>* file) override;
  int CreateAt(Directory& dir, const std::string& name, uint32_t mode,
               std::unique_ptr<OutputFile>* file) override;
  int AppendAt(Directory& dir, const std::string& name, std::unique_ptr<OutputFile>* file) override;
  int RenameAt(Directory& dir, const std::string& from, const std::string& to) override;
  int LinkAt(Directory& dir, const std::string& from, const std::string& to) override;
  int UnlinkAt(Directory& dir, const std::string& name) override;
  int SyncDirectory(Directory& dir) override;
  std::unique_ptr<FileLock> LockDirectory(Directory& dir, bool wait, bool* busy) override;

 private:
  // The lock of the open file `fd`; with `owned`, the lock owns the descriptor (closed when
  // nothing is locked, and with the lock), else it only takes and releases the lock on it.
  static std::unique_ptr<FileLock> LockDescriptor(int fd, bool owned, bool wait, bool* busy);
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POSIX_PLATFORM_H_
