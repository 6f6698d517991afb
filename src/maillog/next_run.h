// What a run stores for the next one: the event info file with the last event the session scan
// handled in each mailer log, and a resume hint beside it for each log, which tells the next
// search where that event stands in it. All are stored by the run's commit, with the lists.
#ifndef FRQTALLY_MAILLOG_NEXT_RUN_H_
#define FRQTALLY_MAILLOG_NEXT_RUN_H_

#include <optional>
#include <string>
#include <vector>

#include "context/run_context.h"
#include "filelist/transaction.h"
#include "maillog/event_info.h"
#include "maillog/log_line.h"
#include "maillog/search_lines.h"
#include "platform/dos_path.h"

namespace frq {

// What a run leaves for the next one of a log.
struct NextRunEvent {
  std::optional<LinePlace> event;  // for the event info file; nothing: it keeps the event it held
  std::optional<LinePlace> hint;   // the line the resume hint points at; nothing: no new hint
};

// The event to store, as the scan gives it (nothing when the log had no event line, or when a
// session left for the next run is all that followed the stored event), and the hint: at the
// event stored, or without one at `last_stored`, the stored event the event info file keeps,
// where the next search may resume.
inline NextRunEvent ForNextRun(const std::optional<LinePlace>& event,
                               const std::optional<LinePlace>& last_stored) {
  return NextRunEvent{event, event ? event : last_stored};
}

// What the run stores of one mailer log.
struct LogForNextRun {
  std::string setting;                // the log, as LOGFILE names it
  std::optional<StoredEvent> stored;  // the event the event info file held for it
  NextRunEvent next;
  // The files of the log as far as they have been read, for its resume hint: the log, or the
  // rest of a rotated remainder and then the log (LinePlace::part).
  std::vector<LogCursor*> parts;
};

// Shows and logs that the last event is being stored.
void ShowStoring(RunContext& ctx);

// Has `transaction` store, in the step `step`, the event info file at `info_path` when a log has
// a new event (a line for each log with an event, new or kept; a path that does not work ends
// the run), and the resume hint of each log that has one beside it, where HintPathFor says (a
// hint that cannot be made is left out).
void StoreForNextRun(RunContext& ctx, Transaction& transaction,
                     const std::vector<LogForNextRun>& logs, const ResolvedPath& info_path,
                     const std::string& step);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_NEXT_RUN_H_
