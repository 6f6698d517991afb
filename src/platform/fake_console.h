// FakeConsole: the test double of the console device. The console is a recorded 80x25 screen
// (and a transcript of every byte written), the clocks are set by the test, pauses are
// recorded instead of slept, and the break flag is the test's.
#ifndef FRQTALLY_PLATFORM_FAKE_CONSOLE_H_
#define FRQTALLY_PLATFORM_FAKE_CONSOLE_H_

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"

namespace frq {

class FakeConsole : public ConsoleDevice {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  FakeConsole();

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

  bool IsTerminal() override { return terminal; }
  bool IsRead() override { return terminal || dumb_terminal; }
  // Never fails.
  int Write(std::string_view bytes) override;
  int Flush() override { return 0; }
  void Clear() override;
  void MoveTo(int column, int row) override;
  // One console write: on_console_write is called once, after all of it.
  int WriteRows(const std::vector<RowText>& texts) override;
  void ErrorWrite(std::string_view text) override { error_output.append(text); }
  bool ErrorOutputIsConsole() override { return error_output_is_console; }
  LocalTime Now() override { return now; }
  int64_t MonotonicMs() override { return monotonic_ms; }
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  const volatile std::sig_atomic_t* BreakFlag() override { return &break_flag; }

 private:
  void Put(char c);

  std::vector<std::string> screen_;
  int column_ = 1, row_ = 1;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_FAKE_CONSOLE_H_
