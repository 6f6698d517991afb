// ReadLog: the mailer log reader. It opens the T-Mail log, reads the stored last event from
// the event info file, searches the log for the first fresh event, scans the sessions from
// there on, counting every requested file that was sent, has FILES.BBS updated with the counts,
// stores the last event for the next run, and reports the summary.
#ifndef FRQTALLY_MAILLOG_READ_LOG_H_
#define FRQTALLY_MAILLOG_READ_LOG_H_

#include "context/run_context.h"

namespace frq {

// Ends the run with exit code 3 when the mailer log cannot be opened.
void ReadLog(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_READ_LOG_H_
