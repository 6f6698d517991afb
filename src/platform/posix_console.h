// PosixConsole: the console, the clocks, the pauses and the keyboard break on Linux. The
// console is the standard output, written in blocks; the break flag is the process's own, set
// by the signal handlers that InstallSignalHandlers installs.
#ifndef FRQTALLY_PLATFORM_POSIX_CONSOLE_H_
#define FRQTALLY_PLATFORM_POSIX_CONSOLE_H_

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"

namespace frq {

class PosixConsole : public ConsoleDevice {
 public:
  // Installs the keyboard break handlers (SIGINT, SIGTERM) and ignores SIGPIPE, so that a
  // closed console shows as a failed write.
  static void InstallSignalHandlers();
  // The process's keyboard break flag, which those handlers set (a wait for a lock ends on it
  // too).
  static const volatile std::sig_atomic_t* ProcessBreakFlag();

  // A terminal is the standard output on a tty whose TERM is set and not "dumb".
  bool IsTerminal() override;
  bool IsRead() override;
  // Holds the bytes back until 16 KiB are held, or until Flush.
  int Write(std::string_view bytes) override;
  int Flush() override;
  // ANSI escape sequences.
  void Clear() override;
  void MoveTo(int column, int row) override;
  // The cursor moves and the texts go into the held bytes together.
  int WriteRows(const std::vector<RowText>& texts) override;
  void ErrorWrite(std::string_view text) override;
  bool ErrorOutputIsConsole() override;

  LocalTime Now() override;
  int64_t MonotonicMs() override;
  void Pause(int milliseconds) override;
  const volatile std::sig_atomic_t* BreakFlag() override { return ProcessBreakFlag(); }

 private:
  std::string buffer_;    // output not yet written
  int64_t local_at_ = 0;  // the second (of the system clock) that local_ tells
  LocalTime local_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POSIX_CONSOLE_H_
