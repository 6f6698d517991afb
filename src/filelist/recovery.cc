// The recovery of an interrupted run: its commit finished, or what it left removed.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/run_step.h"
#include "filelist/list_apply.h"
#include "filelist/stored_file.h"
#include "filelist/transaction.h"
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

void FinishCommit(RunContext& ctx, const NodeFiles& node, const CommitRecord& record) {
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
    const ListCommit& list = record.lists[i];
    if (homes[i] == nullptr) {
      ReportNotUpdated(ctx, list.shown, "Its directory is gone since an interrupted run");
      continue;
    }
    try {
      if (ApplyList(ctx, list, *homes[i]) == ApplyResult::kChanged) {
        ReportNotUpdated(ctx, list.shown, "Another program changed it after an interrupted run");
      }
    } catch (const RunTimeError&) {
      // A directory removed or made read-only since: its part is dropped, so that it does not
      // block every later run.
      ReportNotUpdated(ctx, list.shown, "The interrupted run's counts for it are dropped");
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
  std::optional<RunRecord> run;
  if (ReadRecord(ctx, node.run_record, &text)) {
    run = ParseRunRecord(text);
    // Only the node's own files are ever removed.
    if (run->damaged ||
        !std::all_of(run->owned.begin(), run->owned.end(),
                     [&](const std::string& path) { return node.IsOwnFile(path); })) {
      StopAtDamagedRecord(ctx, node.run_record);
    }
  }
  if (record) {
    FinishCommit(ctx, node, *record);
    ctx.platform.Remove(node.commit_record);
  }
  if (run) RemoveOwnedFiles(ctx.platform, node, run->owned);
}

}  // namespace frq
