// The small files of the node that a commit stores (StoredFile, run_record.h): the event info
// file, which must be stored, and the resume hint, which only saves time.
#ifndef FRQTALLY_FILELIST_STORED_FILE_H_
#define FRQTALLY_FILELIST_STORED_FILE_H_

#include <memory>
#include <string>

#include "context/run_context.h"
#include "filelist/node_files.h"
#include "filelist/run_record.h"
#include "platform/atomic_file.h"

namespace frq {

// The new file of the `index`-th stored file of a commit, beside `target`.
std::string StoreTemp(const NodeFiles& node, const std::string& target, size_t index);

// Where a required stored file goes, links followed; refuses anything but a regular file with
// run-time error 5.
std::string RequiredTarget(RunContext& ctx, const StoredFile& file);

// Writes and syncs a required stored file to `temp`, beside its `target`, with the old file's
// mode, owner and group; the rename is left to the caller. A failure ends the run.
std::unique_ptr<AtomicFile> PrepareStored(RunContext& ctx, const std::string& target,
                                          const std::string& temp, const StoredFile& file);

// Stores one file of a commit, in the file's own step; `prepared` holds it already written, or
// is nullptr. A failure ends the run for a required file, and only removes an optional one.
void StoreFile(RunContext& ctx, const NodeFiles& node, const StoredFile& file, size_t index,
               AtomicFile* prepared);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_STORED_FILE_H_
