// FakePlatform: the test double of the platform. Files are the real files of a test's
// temporary directory, reached through the POSIX platform behind a FaultInjectingPlatform, so
// that any file or directory call can be made to fail; the console is a recorded 80x25 screen
// (and a transcript of every byte written), the clocks are set by the test, pauses are recorded
// instead of slept, and the break flag is the test's.
#ifndef FRQTALLY_PLATFORM_FAKE_PLATFORM_H_
#define FRQTALLY_PLATFORM_FAKE_PLATFORM_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/fault_injecting_platform.h"
#include "platform/posix_platform.h"

namespace frq {

// The real file system behind the fake: a base of FakePlatform, so that it is made before the
// fault layer that stands in front of it.
struct RealFiles {
  PosixPlatform posix;
};

class FakePlatform : private RealFiles, public FaultInjectingPlatform {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  FakePlatform();

  // The console.
  bool terminal = true;
  bool dumb_terminal = false;  // a terminal without cursor placement: plain output, pauses kept
  std::string transcript;      // every byte written to the console, in order
  std::string error_output;    // every byte written to the error output
  bool error_output_is_console = false;
  int bells = 0;
  // Row `row` (from 1) of the screen, without its trailing blanks.
  std::string Row(int row) const;

  // Clocks, pauses and the break.
  LocalTime now{1995, 8, 3, 9, 5, 7};
  int64_t monotonic_ms = 0;
  std::vector<int> pauses;
  volatile std::sig_atomic_t break_flag = 0;
  // Called at every console write, to act in the middle of a run (raise a break, say).
  std::function<void()> on_console_write;

  // The locks (real ones): every path locked, and whether the first lock, the run's, is held
  // now.
  std::vector<std::string> locked_paths;
  bool lock_held = false;

  bool ConsoleIsTerminal() override { return terminal; }
  bool ConsoleIsRead() override { return terminal || dumb_terminal; }
  int ConsoleWrite(std::string_view bytes) override;
  int ConsoleFlush() override { return 0; }
  void ConsoleClear() override;
  void ConsoleMoveTo(int column, int row) override;
  void ErrorWrite(std::string_view text) override { error_output.append(text); }
  bool ErrorOutputIsConsole() override { return error_output_is_console; }
  LocalTime Now() override { return now; }
  int64_t MonotonicMs() override { return monotonic_ms; }
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  const volatile std::sig_atomic_t* BreakFlag() override { return &break_flag; }
  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override;

 private:
  void Put(char c);

  std::vector<std::string> screen_;
  int column_ = 1, row_ = 1;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_FAKE_PLATFORM_H_
