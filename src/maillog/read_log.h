// ReadLog: the mailer log reader. It opens the T-Mail logs (one for each LOGFILE line), reads
// the stored last event of each from the event info file, searches each log for the first fresh
// event, scans the sessions from there on, counting every requested file that was sent, has
// FILES.BBS updated with the counts, stores the last events for the next run, and reports the
// summary.
#ifndef FRQTALLY_MAILLOG_READ_LOG_H_
#define FRQTALLY_MAILLOG_READ_LOG_H_

#include "context/run_context.h"

namespace frq {

// Ends the run with exit code 3 when a mailer log cannot be opened.
void ReadLog(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_READ_LOG_H_
