// FakePlatform: the test double of the platform. Files are the real files of a test's
// temporary directory; the console is a recorded 80x25 screen (and a transcript of every byte
// written), the clocks are set by the test, pauses are recorded instead of slept, the break
// flag is the test's, and any file operation can be made to fail.
#ifndef FRQTALLY_PLATFORM_FAKE_PLATFORM_H_
#define FRQTALLY_PLATFORM_FAKE_PLATFORM_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/posix_platform.h"

namespace frq {

// The kinds of file operation that can be made to fail.
enum class FakeOp { kOpen, kCreate, kRead, kWrite, kRename, kDelete, kClose, kSync, kLink };

class FakePlatform : public PosixPlatform {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  FakePlatform();

  // The console.
  bool terminal = true;
  std::string transcript;  // every byte written to the console, in order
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

  // Fault injection: the `nth` file operation from now on (counted from 1, all kinds
  // together) fails with the program's error number for `err` (an errno value).
  void FailNth(int nth, int err);
  // Every operation of `op` on a path that contains `path_part` fails.
  void FailOn(FakeOp op, std::string path_part, int err);
  int operations() const { return operations_; }

  // The locks (real ones): every path locked, and whether the first lock, the run's, is held
  // now.
  std::vector<std::string> locked_paths;
  bool lock_held = false;
  // Called at every file operation that counts above, before it is done or made to fail, with
  // its kind and the path it works on (for a rename the new name, for a link the new name).
  std::function<void(FakeOp op, const std::string& path)> on_operation;

  bool ConsoleIsTerminal() override { return terminal; }
  int ConsoleWrite(std::string_view bytes) override;
  int ConsoleFlush() override { return 0; }
  void ConsoleClear() override;
  void ConsoleMoveTo(int column, int row) override;
  LocalTime Now() override { return now; }
  int64_t MonotonicMs() override { return monotonic_ms; }
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  const volatile std::sig_atomic_t* BreakFlag() override { return &break_flag; }

  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override;
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override;
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int Link(const std::string& from, const std::string& to) override;
  // Counted as an fsync (kSync) on the directory.
  int SyncDirectory(const std::string& path) override;
  std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) override;

  // Counts one operation and returns the error number it must fail with, or 0.
  int Injected(FakeOp op, const std::string& path);

 private:
  void Put(char c);

  std::vector<std::string> screen_;
  int column_ = 1, row_ = 1;
  int operations_ = 0;
  int fail_nth_ = 0;
  int fail_nth_errno_ = 0;
  struct PathFault {
    FakeOp op;
    std::string path_part;
    int err;
  };
  std::vector<PathFault> path_faults_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_FAKE_PLATFORM_H_
