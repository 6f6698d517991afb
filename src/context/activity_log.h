// ActivityLog: the program's own record of what it does, FRQTALLY.LOG in the directory that
// is current when the run starts. Every line is LogStamp, the text and CR LF; nothing is
// written while Logging is off. The log only grows at its end, except that LOGGING NO in the
// control file deletes it whole.
#ifndef FRQTALLY_CONTEXT_ACTIVITY_LOG_H_
#define FRQTALLY_CONTEXT_ACTIVITY_LOG_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace frq {

inline constexpr char kActivityLogName[] = "FRQTALLY.LOG";

// The 18-character stamp of an activity-log line: "DD/MM/YY hh:mm:ss " (the year's last two
// digits, every field two digits wide).
std::string LogStamp(const LocalTime& time);

class ActivityLog {
 public:
  explicit ActivityLog(Platform& platform) : platform_(platform) {}

  // Opens (or creates) the log at `path` for appending. Returns false when it cannot, leaving
  // Logging off.
  bool Open(const std::string& path);

  bool logging() const { return file_ != nullptr; }

  // Writes the stamped line when Logging is on; a failed write ends the run (error 101).
  void Line(std::string_view text);
  // The line that separates runs: no stamp.
  void EmptyLine();
  // Closes the log at the end of the run; Logging goes off.
  void Close();
  // LOGGING NO: closes the log and deletes its file with everything in it.
  void CloseAndDelete();

  // From now on failures are ignored: the exit report is running.
  void SetEnding() { ending_ = true; }

 private:
  void Put(std::string_view bytes);
  void Fail(int error);

  Platform& platform_;
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  bool ending_ = false;
};

}  // namespace frq

#endif  // FRQTALLY_CONTEXT_ACTIVITY_LOG_H_
