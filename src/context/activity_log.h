// ActivityLog: the program's own record of what it does, FRQTALLY.LOG in the directory that
// is current when the run starts. Every line is LogStamp, the text and CR LF; nothing is
// written while Logging is off. The log only grows at its end, except that LOGGING NO in the
// control file deletes it whole.
//
// A line that comes after a quiet spell of 50 ms is written at once; the lines that follow it
// closely are held in memory and written out together: once the oldest of them is 50 ms old
// (as far as the run looks at the clock: at every line and whenever the console does), before
// every pause, at every FILES.BBS pass, and when the log is closed or the object goes. A run
// that is killed loses at most the lines of its last 50 ms.
#ifndef FRQTALLY_CONTEXT_ACTIVITY_LOG_H_
#define FRQTALLY_CONTEXT_ACTIVITY_LOG_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"
#include "platform/platform.h"

namespace frq {

inline constexpr char kActivityLogName[] = "FRQTALLY.LOG";

// The 18-character stamp of an activity-log line: "DD/MM/YY hh:mm:ss " (the year's last two
// digits, every field two digits wide).
std::string LogStamp(const LocalTime& time);

class ActivityLog {
 public:
  // Writes through `platform` and stamps and paces its lines by `clock`; both must outlive it.
  ActivityLog(Platform& platform, Clock& clock) : platform_(platform), clock_(clock) {}
  ~ActivityLog();

  // Opens (or creates) the log at `path` for appending. Returns false when it cannot, leaving
  // Logging off.
  bool Open(const std::string& path);

  bool logging() const { return file_ != nullptr; }

  // Holds the stamped line for writing when Logging is on. A failed write ends the run
  // (error 101) when the lines are written out.
  void Line(std::string_view text);
  // Holds the lines of `texts` together, as lines written in the same moment: one reading of
  // the clock stamps them all.
  void Lines(std::span<const std::string> texts);
  // Writes out the lines held, `now` or once the oldest of them is due by `time_ms`, a reading
  // of the clock (MonotonicMs) that the caller made: the console's, so that a console write
  // looks at the clock once for both.
  void FlushWhenDue(bool now, int64_t time_ms);
  void Flush() { FlushWhenDue(true, 0); }
  // The line that separates runs: no stamp.
  void EmptyLine();
  // Closes the log at the end of the run; Logging goes off.
  void Close();
  // LOGGING NO: closes the log and deletes its file with everything in it.
  void CloseAndDelete();

  // From now on failures are ignored: the exit report is running.
  void SetEnding() { ending_ = true; }

 private:
  // Adds a line to those held, writing them out when due.
  void Hold(std::string_view line);
  // After lines were added to those held: writes them out when due.
  void HeldGrew(int64_t now, bool was_empty);
  void Put(std::string_view bytes);
  void Fail(int error);
  // The stamp of the time now: made again only when the second has changed.
  const std::string& StampNow();

  Platform& platform_;
  Clock& clock_;
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  std::string held_;   // lines not written out yet
  LocalTime stamped_;  // the time of the last stamp, and the stamp
  std::string stamp_;
  int64_t held_since_ms_ = 0;           // when the oldest of them came
  int64_t written_ms_ = INT64_MIN / 2;  // when lines were last written out by the clock
  bool ending_ = false;
};

}  // namespace frq

#endif  // FRQTALLY_CONTEXT_ACTIVITY_LOG_H_
