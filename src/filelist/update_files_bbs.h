// UpdateFilesBBS: writes the counts of FreqTally into the list of every directory named in
// the file-request directory list, then empties the tally. Each pass writes a directory's new
// list, when it changes the list, to the run's pending file beside it (transaction.h); FILES.BBS
// itself is replaced only by the run's commit, which keeps the old list as FILES.BAK unless a
// pass of the run could not update the directory before. The new list keeps the permission
// bits, owner, group and line-end style of FILES.BBS.
#ifndef FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
#define FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_

#include <functional>
#include <string>

#include "context/run_context.h"
#include "filelist/freq_tally.h"
#include "filelist/list_rewrite.h"
#include "filelist/transaction.h"

namespace frq {

// One pass over all listed directories with the entries of `tally`, which it then empties,
// adding their number to ctx.freqed_total; the pass becomes part of `transaction`. A list that
// cannot be opened, may not be written, or whose new list cannot be created, is reported and
// passed over in this pass, which the transaction notes (its counts are owed); a missing one is
// only reported. Ends the run with exit code 2 when the directory list cannot be opened, and with a
// run-time error when a directory cannot be entered (3, or 15 for a drive without a mapping)
// or a file operation fails.
void UpdateFilesBBS(RunContext& ctx, FreqTally& tally, Transaction& transaction);

// What a pass made of the list of a listed directory.
enum class PassOnList {
  kDone,     // its pending list holds the pass, or the pass leaves it as it is
  kMissing,  // it has no FILES.BBS (reported), which is owed nothing
  kFailed,   // the list cannot be opened or replaced, or its new list not made (reported)
};

// Makes the transaction's current pass with `tally` on the list of the one listed directory
// `listed`, as UpdateFilesBBS does for each; the caller notes a failure. A failed file operation
// ends the run.
PassOnList UpdateListedDirectory(RunContext& ctx, const FreqTally& tally, Transaction& transaction,
                                 const std::string& shown, Directory& listed);

// What ForEachListedDirectory calls for each listed directory: the directory as listed (with
// its final separator), and the directory itself, open (its path the Linux path).
using ListedDirectoryVisit = std::function<void(const std::string& shown, Directory& listed)>;

// Goes through the directory list in its order, enters (opens) every listed directory, shows it
// on the directory row and calls `visit`; a directory reached again (under another spelling,
// say) is passed over. Calls `opened` once the list is open. Ends the run as UpdateFilesBBS does.
void ForEachListedDirectory(RunContext& ctx, const ListedDirectoryVisit& visit,
                            const std::function<void()>& opened = nullptr);

// What AddPendingList made of a listed directory.
enum class AddedList {
  kTaken,      // a pending list of the run, made from FILES.BBS through the edit
  kUnchanged,  // nothing: the edit leaves the list as it is (or another listed directory that
               // leads to the same list has it), so nothing of the run's own is made there
  kMissing,    // nothing: there is no FILES.BBS (reported)
  kFailed,     // nothing: FILES.BBS cannot be opened or replaced (its permission bits, a file
               // system mounted read-only), or the new list cannot be created (reported)
};

// Takes the listed directory `listed` into `transaction` with a first pending list made from
// its FILES.BBS through `edit`, unless that leaves the list as it is; *directory is then that
// directory's. That FILES.BBS becomes FILES.BAK at the commit unless a pass of the run could not
// update the directory before.
AddedList AddPendingList(RunContext& ctx, Transaction& transaction, const std::string& shown,
                         Directory& listed, const LineEdit& edit, PendingDirectory** directory);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
