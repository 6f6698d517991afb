// UpdateFilesBBS: writes the counts of FreqTally into the FILES.BBS list of every directory
// named in the file-request directory list, then empties the tally. The first pass of a run
// keeps each old list as FILES.BAK. A list is replaced safely: the new one is written to
// FRQTY$!$.TMP beside it, flushed to disk and renamed over FILES.BBS, so FILES.BBS is complete
// at every moment, and keeps its permission bits and its line-end style. A list that another
// program changes while it is rewritten is read and rewritten again (three tries, then it is
// left as the other program made it, with a message), so that no line of the other program is
// lost.
#ifndef FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
#define FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_

#include "filelist/freq_tally.h"
#include "context/run_context.h"

namespace frq {

// One pass over all listed directories with the entries of `tally`, which it then empties,
// adding their number to ctx.freqed_total. *first_update_pass tells the run's first pass and
// is No afterwards. Ends the run with exit code 2 when the directory list cannot be opened,
// and with a run-time error when a directory cannot be entered (3, or 15 for a drive without
// a mapping) or a file operation fails.
void UpdateFilesBBS(RunContext& ctx, FreqTally& tally, bool* first_update_pass);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
