// Console: the program's screen output on top of the raw console of a ConsoleDevice.
//
// On a terminal the screen is cleared and texts are placed on their fixed rows. In plain mode
// (cron, a pipe, a file) there are no escape sequences: every message stands on its own line
// and the blanks that only cover older screen text are left out. A progress text that changes
// with every line read is drawn at most about ten times a second on a terminal, and in plain
// mode once, in its final state. Pauses that give a person time to read a warning are only
// made on a terminal. Every output first checks the keyboard break flag and ends the
// run when it is set; text that comes from files is shown with its control characters as "?".
//
// A failure message is a text that begins with a BEL, or one marked as such, up to its line end.
// Without a terminal of any kind it goes to the error output as well (without the BEL), so that
// a cron job that throws the output away keeps it; in quiet mode it is all that is shown.
#ifndef FRQTALLY_PLATFORM_CONSOLE_H_
#define FRQTALLY_PLATFORM_CONSOLE_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"
#include "platform/run_end.h"

namespace frq {

// `text` with every control character (codes 0 to 31, 127 and 128 to 159) replaced by "?".
std::string SafeText(std::string_view text);

// The screen rows on which the steps of a run show how far they are. A step's newer text on a
// row covers the older one: it is followed by blanks enough to wipe out the longest text
// written there before it (its cover, which is left out in plain mode).
enum class StatusRow { kControlFile = 5, kProgress = 6, kDirectory = 7 };

// Status texts that a step shows one right after the other, gathered so that the console
// writes them at once (Console::ShowStatuses). Cleared and filled again, it keeps its room.
class StatusBlock {
 public:
  // A new text of `row`, made of `parts` (control characters shown as "?"), followed by
  // `cover` blanks.
  void Add(StatusRow row, std::initializer_list<std::string_view> parts, int cover);
  bool empty() const { return entries_.empty(); }
  void clear() {
    texts_.clear();
    entries_.clear();
  }

 private:
  friend class Console;
  struct Entry {
    int row;
    size_t end;  // the text runs from the end of the one before
    int cover;
  };
  std::string texts_;
  std::vector<Entry> entries_;
};

class Console {
 public:
  // Writes to `device`, which must outlive it.
  explicit Console(ConsoleDevice& device);

  void Clear();
  void GotoXY(int column, int row);
  // The program's own text, written as it is (a BEL sounds the bell).
  void Write(std::string_view text);
  // Text from a file or a setting: control characters are shown as "?".
  void WriteText(std::string_view text) { Write(SafeText(text)); }
  void LineEnd();
  // Blanks that only wipe out older text on the same row; left out in plain mode.
  void Cover(int blanks);

  // Moves to `column` of a status row.
  void GotoRow(StatusRow row, int column = 1) { GotoXY(column, static_cast<int>(row)); }
  // A status text where the cursor stands: `text` (control characters shown as "?"), `cover`
  // blanks and the line end.
  void WriteStatus(std::string_view text, int cover);
  // A new text of a status row: GotoRow and WriteStatus.
  void ShowStatus(StatusRow row, std::string_view text, int cover) {
    GotoRow(row);
    WriteStatus(text, cover);
  }
  // The texts of `block` in turn, each as ShowStatus shows it, byte for byte, written to the
  // device at once: the break, the progress text and the clock are looked at once for all.
  void ShowStatuses(const StatusBlock& block);

  // A progress text on `row`: prefix, a number, suffix and `cover` blanks, with a line end
  // when `line_end`. The texts are shown as given, so they must already be safe.
  void StartProgress(StatusRow row, std::string prefix, std::string suffix, int cover,
                     bool line_end);
  // Sets the progress number; cheap enough to call for every line read.
  void UpdateProgress(uint64_t number) {
    if (*break_flag_ && !ending_) throw BreakSignal{};
    progress_number_ = number;
    progress_dirty_ = true;
    if (--countdown_ == 0) ProgressTick();
  }
  // The same after `passed` more lines went by without an update of their own: the clock is
  // looked at as often as if each of them had had one.
  void UpdateProgress(uint64_t number, uint64_t passed) {
    countdown_ = passed < countdown_ ? countdown_ - static_cast<uint32_t>(passed) : 1;
    UpdateProgress(number);
  }
  // Draws the progress text in its latest state, if it changed, and ends it.
  void EndProgress();
  // Takes up again the progress text that other output ended, at `number`: on a terminal it is
  // redrawn on its row as it changes, in plain mode it gets a line of its own in its final state.
  // Does nothing when that progress is still running or none was started.
  void ResumeProgress(uint64_t number);

  // Shows what was written so far, then pauses; without a terminal (cron, a pipe, a file)
  // nobody reads the screen, so there it does not pause.
  void Pause(int milliseconds);
  // Shows what was written so far.
  void Flush();

  // From now on output never throws: the exit report is running.
  void SetEnding() { ending_ = true; }

  // Quiet mode: nothing but the failure messages is shown, in plain mode, without pauses.
  // Set before any output.
  void SetQuiet();
  // The text written from here up to the next line end is a failure message, although it
  // does not begin with a BEL (a line that explains the failure before or after it).
  void MarkFailure() { failing_ = true; }

  // Called whenever the console looks at the clock (with false and the time it read, as
  // MonotonicMs), and before a pause and at every flush (with true), so that output held
  // elsewhere can follow the console's pace without a look at the clock of its own.
  void SetClockHook(std::function<void(bool now, int64_t time_ms)> hook) {
    clock_hook_ = std::move(hook);
  }

 private:
  void Emit(std::string_view bytes);
  // After output: writes out what the device holds when it is due, and lets the clock hook
  // follow.
  void Tick();
  void FlushConsole();
  // At a line end or a move: a failure message ends, and goes to the error output when it is
  // copied.
  void EndFailure();
  void CheckBreak();
  void ProgressTick();
  void DrawProgress();

  ConsoleDevice& device_;
  const volatile std::sig_atomic_t* break_flag_;
  bool terminal_;
  bool read_;  // a terminal of any kind: pauses are made
  bool ending_ = false;
  bool at_line_start_ = true;   // plain mode: nothing written yet on the current line
  bool skip_line_end_ = false;  // plain mode: a move to a new row has just started a new line
  bool quiet_ = false;
  bool failing_ = false;      // a failure message is being written
  bool copy_failures_;        // failure messages go to the error output as well
  std::string failure_copy_;  // the failure message so far, for the error output

  bool progress_active_ = false;
  bool progress_dirty_ = false;
  int progress_row_ = 0;
  std::string progress_prefix_;
  std::string progress_suffix_;
  int progress_cover_ = 0;
  bool progress_line_end_ = false;
  uint64_t progress_number_ = 0;
  std::string progress_text_;  // the progress text as last drawn
  uint32_t countdown_ = 1;
  int64_t last_draw_ms_ = 0;
  int64_t last_flush_ms_ = 0;
  std::function<void(bool now, int64_t time_ms)> clock_hook_;
  std::string block_bytes_;          // ShowStatuses: the bytes of a block, room kept
  std::vector<RowText> block_rows_;  // and on a terminal the rows they start
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_CONSOLE_H_
