// What a run stores for the next one: the event info file with the last event the session scan
// handled, and the resume hint beside it, which tells the next search where that event stands
// in the mailer log. Both are stored by the run's commit, together with the lists.
#ifndef FRQTALLY_MAILLOG_NEXT_RUN_H_
#define FRQTALLY_MAILLOG_NEXT_RUN_H_

#include <optional>
#include <string>

#include "context/run_context.h"
#include "filelist/transaction.h"
#include "maillog/log_line.h"
#include "maillog/search_lines.h"
#include "platform/dos_path.h"

namespace frq {

// What a run leaves for the next one.
struct NextRunEvent {
  std::optional<LinePlace> event;  // for the event info file; nothing: it keeps the event it held
  std::optional<LinePlace> hint;   // the line the resume hint points at; nothing: no new hint
};

// The event to store, as the scan gives it (nothing when the log had no event line, or when a
// session left for the next run is all that followed the stored event), and the hint: at the
// event stored, or without one at `last_stored`, the last line with the keys the event info
// file keeps, where the next search may resume.
inline NextRunEvent ForNextRun(const std::optional<LinePlace>& event,
                               const std::optional<LinePlace>& last_stored) {
  return NextRunEvent{event, event ? event : last_stored};
}

// Shows and logs that the last event is being stored.
void ShowStoring(RunContext& ctx);

// Has `transaction` store `next` in the step `step`: the event info file at `info_path` (a path
// that does not work ends the run) and the resume hint beside it, for the mailer log `log` as
// far as it has been read (a hint that cannot be made is left out).
void StoreForNextRun(RunContext& ctx, Transaction& transaction, const NextRunEvent& next,
                     const ResolvedPath& info_path, LogCursor& log, const std::string& step);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_NEXT_RUN_H_
