// The rotated remainder of a mailer log. When the stored event is no longer in the log, the log
// was rotated since the last run: moved away (to t-mail.log.1, say) with the mailer starting a
// new one, or copied and emptied (copytruncate). The sessions written after the last run and
// before the rotation stand in that other file, behind the stored event: the resume hint tells
// the file by its size, the fingerprint of its start and the stored event's place, and it is
// looked for beside the log, among the files whose names begin with the log's (in any letter
// case). A compressed file is never read: its start is not the log's.
#ifndef FRQTALLY_MAILLOG_ROTATED_LOG_H_
#define FRQTALLY_MAILLOG_ROTATED_LOG_H_

#include <memory>
#include <optional>
#include <string>

#include "context/run_context.h"
#include "maillog/resume_hint.h"

namespace frq {

struct RotatedRemainder {
  // As the run names it: the log's setting with the rest of the file's name, upper-cased
  // ("T-MAIL.LOG.1" for a log that LOGFILE names T-MAIL.LOG, found as t-mail.log.1).
  std::string shown;
  std::unique_ptr<InputFile> file;  // open
};

// The remainder of the log at `log_path`, which LOGFILE names `setting`, that `hint` was made
// for: a file beside it that fits the hint (HintFits); the file that was the log itself (the
// hint's device and inode) before the others, which are tried in the order of their names.
// Nothing when there is none. Never ends the run: a file that cannot be read is passed over.
std::optional<RotatedRemainder> FindRotatedRemainder(RunContext& ctx, const std::string& setting,
                                                     const std::string& log_path,
                                                     const ResumeHint& hint);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_ROTATED_LOG_H_
