// The recovery of an interrupted run: its commit finished, or what it left removed.
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "context/run_step.h"
#include "filelist/list_apply.h"
#include "filelist/list_file.h"
#include "filelist/list_rewrite.h"
#include "filelist/stored_file.h"
#include "filelist/transaction.h"
#include "platform/atomic_file.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// Stops the run, before anything is counted, at a record that cannot be read whole: the next
// step is the sysop's.
[[noreturn]] void StopAtDamagedRecord(RunContext& ctx, const std::string& path) {
  const std::string text =
      path + " is damaged: restore it, or remove it to count the interrupted run again";
  ReportFailure(ctx, text, text);
  throw RunTimeError{kErrorDiskRead};
}

// Reads the record `path` whole into *text; false when there is none. One that is not a
// regular file (a link, too: the program makes none) or cannot be read stops the run.
bool ReadRecord(RunContext& ctx, const std::string& path, std::string* text) {
  FileInfo info;
  const int error = ctx.platform.StatLink(path, &info);
  if (error == kErrorFileNotFound || error == kErrorPathNotFound) return false;
  if (error != 0 || info.is_link || !info.is_regular ||
      ReadWholeFile(ctx.platform, path, text) != 0) {
    StopAtDamagedRecord(ctx, path);
  }
  return true;
}

// How often a list that another program keeps changing is caught up with, as at the commit.
constexpr int kReplayTries = 3;

// Writes the commit record anew, synced, with what it holds now.
void RewriteCommitRecord(RunContext& ctx, const NodeFiles& node, const CommitRecord& record) {
  AtomicFile file;
  ThrowIfError(file.Create(ctx.platform, node.commit_record,
                           node.OwnName(DirectoryOf(node.commit_record), "CMT"), kDefaultFileMode));
  file.writer().Write(FormatCommitRecord(record));
  file.Commit();
}

// Makes the interrupted run's passes again, as its commit does, on a list that another
// program (another node) changed since: from the list as it stands into a new list beside it,
// synced, which the list's part of the commit then names. The new list takes the other of the
// run's two names for the list (BBS, NEW), so that the one the commit record names stays as it
// is until the record names the new one. False when that cannot be done: a list of
// --add-counters (no passes), passes the run record does not hold, or a list that cannot be
// opened or rewritten (reported).
bool ReplayPasses(RunContext& ctx, const NodeFiles& node, const RunRecord& run, ListCommit& list,
                  Directory& home) {
  std::vector<const FreqTally*> passes;
  for (int pass : list.passes) {
    auto found = run.passes.find(pass);
    if (found == run.passes.end()) return false;
    passes.push_back(&found->second);
  }
  if (passes.empty()) return false;
  std::unique_ptr<InputFile> now;
  if (OpenList(ctx.platform, home, ListPlace{list.list, list.owner}, &now) != 0) {
    ReportListFailure(ctx, RewriteResult::kCannotOpen, list.shown);
    return false;
  }
  std::string made = node.OwnNameFor(list.list, "NEW");
  if (made == list.pending) made = node.OwnNameFor(list.list, "BBS");
  ReadList read;
  RewriteResult result = RewriteList(ctx, *now, home, NameOf(made), NameOf(made),
                                     PassesEdit(ctx, passes), now->Info(), &read);
  if (result != RewriteResult::kDone) {
    ReportListFailure(ctx, result, list.shown);
    return false;
  }
  std::unique_ptr<OutputFile> pending;
  ThrowIfError(AppendOwn(ctx.platform, home, NameOf(made), read.made, &pending));
  ThrowIfError(pending->Sync());
  list.made = IdentityOf(pending->Info());
  ThrowIfError(pending->Close());
  ThrowIfError(ctx.platform.SyncDirectory(home));
  list.kept = list.pending;
  list.pending = made;
  list.base = IdentityOf(read.info);
  list.base_hash = read.hash;
  return true;
}

// Puts the list `index` of the record in place; one that another program changed since gets the
// run's passes again. The record is written anew before a list made again is put in place, so
// that a run stopped in between finds the list it names.
void FinishList(RunContext& ctx, const NodeFiles& node, const RunRecord& run, CommitRecord& record,
                size_t index, Directory& home) {
  ListCommit& list = record.lists[index];
  for (int tries = 0;; ++tries) {
    if (ApplyList(ctx, list, home) == ApplyResult::kDone) return;
    if (tries == kReplayTries) {
      ReportNotUpdated(ctx, list.shown, "Another program kept changing it");
      return;
    }
    if (!ReplayPasses(ctx, node, run, list, home)) {
      ReportNotUpdated(ctx, list.shown, "Another program changed it after an interrupted run");
      return;
    }
    RewriteCommitRecord(ctx, node, record);
  }
}

void FinishCommit(RunContext& ctx, const NodeFiles& node, const RunRecord& run,
                  CommitRecord& record) {
  // The directory of each list, open; nullptr for one that is gone.
  std::vector<std::unique_ptr<Directory>> homes(record.lists.size());
  std::vector<Directory*> open;
  for (size_t i = 0; i < record.lists.size(); ++i) {
    if (ctx.platform.OpenDirectory(DirectoryOf(record.lists[i].list), &homes[i]) == 0) {
      open.push_back(homes[i].get());
    }
  }
  std::vector<std::unique_ptr<FileLock>> locks = LockDirectories(ctx.platform, open);
  RunStep step(ctx, "UpdateFilesBBS");
  for (size_t i = 0; i < record.lists.size(); ++i) {
    if (homes[i] == nullptr) {
      ReportNotUpdated(ctx, record.lists[i].shown,
                       "Its directory is gone since an interrupted run");
      continue;
    }
    try {
      FinishList(ctx, node, run, record, i, *homes[i]);
    } catch (const RunTimeError&) {
      // A directory removed or made read-only since: its part is dropped, so that it does not
      // block every later run.
      ReportNotUpdated(ctx, record.lists[i].shown,
                       "The interrupted run's counts for it are dropped");
    }
  }
  for (size_t i = 0; i < record.files.size(); ++i) {
    StoreFile(ctx, node, record.files[i], i, nullptr);
  }
  const std::string text = "Finished the file list update of an interrupted run";
  ctx.console.Write(text);
  ctx.console.LineEnd();
  ctx.log.Line(text);
}

}  // namespace

bool InterruptedRunLeft(RunContext& ctx) {
  NodeFiles node = NodeFilesFor(ctx);
  FileInfo info;
  return ctx.platform.Stat(node.commit_record, &info) == 0 ||
         ctx.platform.Stat(node.run_record, &info) == 0;
}

void FinishInterruptedRun(RunContext& ctx) {
  NodeFiles node = NodeFilesFor(ctx);
  // Both records are read and checked before either is acted on.
  std::string text;
  std::optional<CommitRecord> record;
  if (ReadRecord(ctx, node.commit_record, &text) && !(record = ParseCommitRecord(text))) {
    StopAtDamagedRecord(ctx, node.commit_record);
  }
  // The passes of the run, for a list another program changed since.
  std::set<int> passes;
  for (const ListCommit& list : record ? record->lists : std::vector<ListCommit>{}) {
    passes.insert(list.passes.begin(), list.passes.end());
  }
  std::optional<RunRecord> run;
  if (ReadRecord(ctx, node.run_record, &text)) {
    run = ParseRunRecord(text, passes);
    // Only the node's own files are ever removed.
    if (run->damaged ||
        !std::all_of(run->owned.begin(), run->owned.end(),
                     [&](const std::string& path) { return node.IsOwnFile(path); })) {
      StopAtDamagedRecord(ctx, node.run_record);
    }
  }
  if (record) {
    FinishCommit(ctx, node, run.value_or(RunRecord{}), *record);
    ctx.platform.Remove(node.commit_record);
  }
  if (run) RemoveOwnedFiles(ctx.platform, node, run->owned);
}

}  // namespace frq
