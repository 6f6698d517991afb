// UpdateFilesBBS: writes the counts of FreqTally into the list of every directory named in
// the file-request directory list, then empties the tally. Each pass writes a directory's new
// list to the run's pending file there (transaction.h); FILES.BBS itself is replaced only by
// the run's commit, which keeps the old list as FILES.BAK when the run's first pass reached the
// directory. The new list keeps the permission bits, owner, group and line-end style of
// FILES.BBS.
#ifndef FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
#define FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_

#include "context/run_context.h"
#include "filelist/freq_tally.h"
#include "filelist/transaction.h"

namespace frq {

// One pass over all listed directories with the entries of `tally`, which it then empties,
// adding their number to ctx.freqed_total; the pass becomes part of `transaction`. A list that
// cannot be opened, or whose new list cannot be created, is reported and passed over in this
// pass. Ends the run with exit code 2 when the directory list cannot be opened, and with a
// run-time error when a directory cannot be entered (3, or 15 for a drive without a mapping)
// or a file operation fails.
void UpdateFilesBBS(RunContext& ctx, FreqTally& tally, Transaction& transaction);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
