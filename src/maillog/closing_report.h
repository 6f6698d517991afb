// The closing report of the mailer log's reading, made once the run's changes are committed,
// from what the commit did: the summary of the run's freqed files (and of the lists that could
// not take them, which keep their counts for the next run) or the notice that nothing was freqed,
// the notice of each session left for the next run, and the closing line.
#ifndef FRQTALLY_MAILLOG_CLOSING_REPORT_H_
#define FRQTALLY_MAILLOG_CLOSING_REPORT_H_

#include <string>
#include <vector>

#include "context/run_context.h"
#include "filelist/commit_result.h"

namespace frq {

// Reports the end of the reading on the console and in the activity log: the summary when the
// run counted freqed files (ctx.freqed_total), with `commit`'s lists not updated, else that none
// were freqed; then for each of `logs_left`, the logs (as LOGFILE names them) that ended inside
// a session, that it is left for the next run ("at the end of the log" on a node of one log).
void ReportClosing(RunContext& ctx, const CommitResult& commit,
                   const std::vector<std::string>& logs_left);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_CLOSING_REPORT_H_
