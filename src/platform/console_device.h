// The console boundary: what the program needs of the machine besides its files, in the
// program's own terms: the raw console (bytes, screen clearing, cursor placement, the error
// output), the clocks that pace it, the pauses that give a reader time, and the keyboard break.
// PosixConsole (posix_console.h) implements it for Linux; FakeConsole (fake_console.h) is the
// test double, a recorded screen with a settable clock. The files are Platform's
// (platform.h), so that the layers that stand in front of the files never see the console.
#ifndef FRQTALLY_PLATFORM_CONSOLE_DEVICE_H_
#define FRQTALLY_PLATFORM_CONSOLE_DEVICE_H_

#include <csignal>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frq {

// The local date and time of the system clock.
struct LocalTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

// The clocks: what a part that only stamps or paces its output (the activity log) needs.
class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time now.
  virtual LocalTime Now() = 0;
  // Milliseconds from some fixed moment, never going back.
  virtual int64_t MonotonicMs() = 0;
};

// A text that begins at the first column of a screen row (ConsoleDevice::WriteRows).
struct RowText {
  int row;
  std::string_view text;
};

class ConsoleDevice : public Clock {
 public:
  // Whether clearing and cursor placement mean anything: a terminal that is not a dumb one.
  virtual bool IsTerminal() = 0;
  // Whether the console is a terminal at all, whatever kind (a dumb one too): someone may be
  // reading it, so pauses after warnings are worth making.
  virtual bool IsRead() = 0;
  // Raw bytes; they may be held back until Flush. Returns the error number of the program's
  // table (error_table.h) of a failed write, or 0.
  virtual int Write(std::string_view bytes) = 0;
  // Writes out what is held back; returns the error number of a failed write, or 0.
  virtual int Flush() = 0;
  virtual void Clear() = 0;
  // Places the cursor at `column` and `row`, both from 1.
  virtual void MoveTo(int column, int row) = 0;
  // Each text at the start of its row, in turn: what MoveTo(1, row) and Write(text) make of
  // them one after the other, handed over at once. Returns the error number of a failed write,
  // or 0.
  virtual int WriteRows(const std::vector<RowText>& texts) {
    int error = 0;
    for (const RowText& text : texts) {
      MoveTo(1, text.row);
      if (int failed = Write(text.text); failed != 0 && error == 0) error = failed;
    }
    return error;
  }
  // The error output (standard error), for messages about the command line: written at once;
  // a failure is not reported, there being nowhere left to report it.
  virtual void ErrorWrite(std::string_view text) = 0;
  // Whether the error output is the console output itself (2>&1, a journal that takes both):
  // a message written to both would be seen twice.
  virtual bool ErrorOutputIsConsole() = 0;

  // Sleeps for `milliseconds`; a keyboard break cuts the pause short.
  virtual void Pause(int milliseconds) = 0;

  // The keyboard break flag, set asynchronously; the console turns it into the end of the run.
  virtual const volatile std::sig_atomic_t* BreakFlag() = 0;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_CONSOLE_DEVICE_H_
