// PayOwedCounts: the owed counts applied in a commit of their own.
#include "filelist/pay_owed.h"

#include <optional>
#include <set>
#include <string>

#include "context/run_step.h"
#include "filelist/owed_counts.h"
#include "filelist/transaction.h"
#include "filelist/update_files_bbs.h"

namespace frq {
namespace {

// Tells of the lists that took what they were owed.
void ReportPaid(RunContext& ctx, size_t lists) {
  if (lists == 0 || ctx.dry_run) return;
  const std::string text = "Applied the counts kept for " + std::to_string(lists) +
                           (lists == 1 ? " list" : " lists") + " by an earlier run";
  ctx.console.Write(text);
  ctx.console.LineEnd();
  ctx.log.Line(text);
}

}  // namespace

void PayOwedCounts(RunContext& ctx) {
  const NodeFiles node = NodeFilesFor(ctx);
  std::optional<OwedCounts> owed;
  try {
    owed = ReadOwedCounts(ctx, node);
  } catch (const RunTimeError& error) {
    // A file that was cut or edited: nothing is counted until the sysop has looked at it.
    if (error.number == kErrorBadNumber) {
      const std::string text = OwedCountsDamagedText(ctx.settings.event_info_file + ".owed");
      ReportFailure(ctx, text, text);
    }
    throw;
  }
  if (!owed) return;
  RunStep step(ctx, kPayOwedStep);
  if (owed->empty()) {
    // Left by a commit that paid everything, stopped before it removed the file.
    if (!ctx.dry_run) ctx.platform.Remove(node.owed_counts);
    return;
  }
  ctx.log.Line("Updating FILES.BBS with the counts kept by an earlier run");
  ctx.log.Flush();
  // Everything owed now is paid or dropped by this commit; only what fails again is owed anew.
  Transaction transaction(ctx, kPayOwedStep, kPayOwedStep);
  transaction.KeepOwedCounts(OwedCounts{}, true);
  std::set<std::string> visited;
  ForEachListedDirectory(ctx, [&](const std::string& shown, Directory& listed) {
    const FreqTally tally = owed->TallyOf(shown);
    if (tally.empty()) return;
    visited.insert(shown);
    transaction.BeginPass(tally);
    if (UpdateListedDirectory(ctx, tally, transaction, shown, listed) == PassOnList::kFailed) {
      transaction.NotePassFailed({shown, listed.info().device, listed.info().inode});
    }
  });
  for (const auto& [shown, counts] : owed->lists()) {
    if (visited.contains(shown)) continue;
    ReportNotUpdated(ctx, shown,
                     "It is no longer in the directory list: its kept counts are dropped");
  }
  const CommitResult result = transaction.Commit();
  ReportPaid(ctx, visited.size() - result.NotUpdatedCount());
  ReportCountsKept(ctx, result.NotUpdatedCount());
}

}  // namespace frq
