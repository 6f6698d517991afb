// ApplyList: the one step that changes a file area's list, once the commit record is in place:
// FILES.BAK kept, the run's new list renamed over FILES.BBS, and the lines that another program
// added meanwhile carried over. Every file is reached by name through its directory.
#ifndef FRQTALLY_FILELIST_LIST_APPLY_H_
#define FRQTALLY_FILELIST_LIST_APPLY_H_

#include "context/run_context.h"
#include "filelist/run_record.h"
#include "platform/platform.h"

namespace frq {

enum class ApplyResult { kDone, kChanged };

// Puts the new list of `commit` in place in `home`, the directory of commit.list and of its new
// list: gives the old list the run's name commit.kept as well, keeps it as FILES.BAK when asked,
// a copy of the very file checked (synced before anything else changes), renames the new list
// over FILES.BBS, syncs the directory, carries over lines that another program added meanwhile,
// and removes the kept name. A new list that is no longer there, or no longer the file made, has
// been put in place before (kDone): what the old list, still kept, got added that the new list
// does not hold yet is carried over then. A FILES.BBS that another program changed otherwise
// since it was checked, or put a symbolic link in place of, is left alone (kChanged). A failure
// ends the run.
ApplyResult ApplyList(RunContext& ctx, const ListCommit& commit, Directory& home);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_LIST_APPLY_H_
