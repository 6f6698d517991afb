// The recovery of an interrupted run: its commit finished, or what it left removed.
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

void RemoveRecordedOwned(Platform& platform, const NodeFiles& node) {
  std::string text;
  if (ReadWholeFile(platform, node.run_record, &text) != 0) return;
  RemoveOwnedFiles(platform, node, ParseRunRecord(text).owned);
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
  std::string text;
  if (ReadWholeFile(ctx.platform, node.commit_record, &text) == 0) {
    std::optional<CommitRecord> record = ParseCommitRecord(text);
    if (record) FinishCommit(ctx, node, *record);
    ctx.platform.Remove(node.commit_record);
  }
  RemoveRecordedOwned(ctx.platform, node);
}

}  // namespace frq
