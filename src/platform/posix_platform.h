// PosixPlatform: the files and directories on Linux. With PosixConsole (posix_console.h) the
// only place that talks to the operating system directly; errno values become the program's
// error numbers in ErrorFromErrno (posix_error.h).
#ifndef FRQTALLY_PLATFORM_POSIX_PLATFORM_H_
#define FRQTALLY_PLATFORM_POSIX_PLATFORM_H_

#include <string>

#include "platform/platform.h"
#include "platform/posix_error.h"

namespace frq {

class PosixPlatform : public Platform {
 public:
  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override;
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override;
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int Link(const std::string& from, const std::string& to) override;
  int Stat(const std::string& path, FileInfo* info) override;
  int StatLink(const std::string& path, FileInfo* info) override;
  bool IsSuperUser() override;
  int Access(const std::string& path, bool for_writing) override;
  std::string CurrentDirectory() override;
  int SyncDirectory(const std::string& path) override;
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override;
  std::string ReadLink(const std::string& path) override;
  std::string ChangeDirectory(const std::string& path) override;
  // An exclusive flock(2) lock, released when its descriptor is closed (or the process ends).
  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POSIX_PLATFORM_H_
