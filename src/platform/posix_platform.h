// PosixPlatform: the platform services on Linux. The only place that talks to the operating
// system directly; errno values become the program's error numbers in ErrorFromErrno.
#ifndef FRQTALLY_PLATFORM_POSIX_PLATFORM_H_
#define FRQTALLY_PLATFORM_POSIX_PLATFORM_H_

#include <string>

#include "platform/platform.h"

namespace frq {

// The error number of the program's table for a failed operation. `kind` tells a read from a
// write for the failures that only differ by what was being done.
enum class FileOp { kOpen, kRead, kWrite, kOther };
int ErrorFromErrno(int err, FileOp kind);

class PosixPlatform : public Platform {
 public:
  // Installs the keyboard break handlers (SIGINT, SIGTERM) and ignores SIGPIPE, so that a
  // closed console shows as a failed write.
  static void InstallSignalHandlers();

  bool ConsoleIsTerminal() override;
  bool ConsoleIsRead() override;
  int ConsoleWrite(std::string_view bytes) override;
  int ConsoleFlush() override;
  void ConsoleClear() override;
  void ConsoleMoveTo(int column, int row) override;
  void ErrorWrite(std::string_view text) override;
  bool ErrorOutputIsConsole() override;

  LocalTime Now() override;
  int64_t MonotonicMs() override;
  void Pause(int milliseconds) override;
  const volatile std::sig_atomic_t* BreakFlag() override;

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

 private:
  std::string console_buffer_;  // console output not yet written
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POSIX_PLATFORM_H_
