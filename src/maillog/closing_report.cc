// The summary, the lists not updated, the session left, and the closing line.
#include "maillog/closing_report.h"

#include <string>

#include "filelist/owed_counts.h"

namespace frq {
namespace {

// The blanks behind the texts of the status rows, which wipe out the longer texts written on
// the same row before them.
constexpr int kSummaryCover = 38;
constexpr int kNoNewFilesCover = 35;

}  // namespace

void ReportClosing(RunContext& ctx, const CommitResult& commit,
                   const std::vector<std::string>& logs_left) {
  if (ctx.freqed_total > 0) {
    // Where the last pass's rows left the cursor, or on the progress row.
    std::string summary = "Summary: " + std::to_string(ctx.freqed_total) + " freqed files";
    ctx.console.WriteStatus(summary + ".", kSummaryCover);
    ctx.log.Line(summary);
    ReportCountsKept(ctx, commit.NotUpdatedCount());
  } else {
    const std::string text = "No new files have been freqed.";
    ctx.console.ShowStatus(StatusRow::kDirectory, text, kNoNewFilesCover);
    ctx.log.Line(text);
  }
  for (const std::string& log : logs_left) {
    const std::string text = "Session still in progress at the end of " +
                             (ctx.settings.log_files.size() > 1 ? log : "the log") +
                             ": left for the next run";
    ctx.console.WriteStatus(text, 0);
    ctx.log.Line(text);
  }
  ctx.console.LineEnd();
  ctx.console.Write("Done processing log. Have a good freqers !");
  ctx.console.LineEnd();
}

}  // namespace frq
