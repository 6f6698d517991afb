// PayOwedCounts: the first step of a run that reads the mailer log: the counts that lists could
// not take in earlier runs (owed_counts.h) are applied to each list that can take them now, in
// a commit of their own, with FILES.BAK kept as in a run, which stores what is still owed.
#ifndef FRQTALLY_FILELIST_PAY_OWED_H_
#define FRQTALLY_FILELIST_PAY_OWED_H_

#include "context/run_context.h"

namespace frq {

// The CurrentProcName of the step.
inline constexpr char kPayOwedStep[] = "UpdateFilesBBS - counts owed";

// Applies the node's owed counts, if it owes any, each list's in a pass of its own on that list
// alone; a list that cannot take them now (reported) keeps them, and the run will end with exit
// code 1. A list without FILES.BBS is owed nothing any more, and one whose directory the
// directory list no longer names has its counts dropped (reported). A dry run shows what the
// commit would change and changes nothing. Ends the run as UpdateFilesBBS does (exit code 2
// without a directory list), and with run-time error 106 when the file of owed counts is
// damaged.
void PayOwedCounts(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_PAY_OWED_H_
