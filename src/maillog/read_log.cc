// ReadLog: the mailer log's reading as the sequence of its phases, each handing the next a value.
// The fresh-event search (fresh_event.h) gives where the fresh event stands; the session scan
// (session_scan.h) gives each whole session's deliveries, which fill the tally, written out in a
// pass whenever it fills; its end gives the event to store for the next run (next_run.h), which
// the commit stores with the lists; the commit's result makes the closing report
// (closing_report.h).
#include "maillog/read_log.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "context/path_problem.h"
#include "context/run_step.h"
#include "filelist/freq_tally.h"
#include "filelist/transaction.h"
#include "filelist/update_files_bbs.h"
#include "maillog/closing_report.h"
#include "maillog/event_info.h"
#include "maillog/fresh_event.h"
#include "maillog/next_run.h"
#include "maillog/resume_hint.h"
#include "maillog/session_scan.h"
#include "platform/run_end.h"

namespace frq {
namespace {

constexpr char kReadLogStep[] = "ReadLog";
// The step from the storing of the event for the next run to the end of the commit, which
// stores it; also that of a failure to make the records kept beside the event info file.
constexpr char kStoringStep[] = "ReadLog - Last log event infofile processing";

// The mailer log, open; ends the run with exit code 3 when it cannot be opened.
std::unique_ptr<InputFile> OpenMailerLog(RunContext& ctx) {
  std::unique_ptr<InputFile> log;
  ResolvedPath path = ctx.paths.Resolve(ctx.settings.log_file);
  int error = path.error != 0 ? path.error : ctx.platform.OpenRead(path.path, &log);
  if (error != 0) {
    std::string text = "Cannot open T-Mail`s log: " + ctx.settings.log_file;
    ReportFailure(ctx, text + " !", text);
    ReportPathProblem(ctx, error, ctx.settings.log_file, PathKind::kFile, SettingPlace("LOGFILE"));
    EndRun(3);
  }
  return log;
}

// Counts a whole session's deliveries in the tally; a tally that fills on the way is written
// out at once, so that a pass falls between sessions.
void CountDeliveries(RunContext& ctx, const SessionDeliveries& session, FreqTally& tally,
                     Transaction& transaction) {
  for (const SessionDeliveries::Run& run : session.runs) {
    for (uint32_t i = 0; i < run.count; ++i) {
      if (tally.Count(session.requests[run.request])) UpdateFilesBBS(ctx, tally, transaction);
    }
  }
}

// The storing of the event for the next run, the last pass with what is left in the tally, and
// the commit, which stores the event with the lists.
CommitResult StoreAndCommit(RunContext& ctx, const NextRunEvent& next,
                            const ResolvedPath& info_path, LogCursor& log, FreqTally& tally,
                            Transaction& transaction) {
  ctx.console.GotoRow(StatusRow::kProgress);
  RunStep step(ctx, kStoringStep);
  ShowStoring(ctx);
  StoreForNextRun(ctx, transaction, next, info_path, log, kStoringStep);
  if (!tally.empty() || ctx.freqed_total > 0) {
    // The summary follows the last pass's own rows when there is one more to make.
    ctx.console.GotoRow(StatusRow::kProgress);
    if (!tally.empty()) UpdateFilesBBS(ctx, tally, transaction);
  }
  return transaction.Commit();
}

}  // namespace

void ReadLog(RunContext& ctx) {
  RunStep step(ctx, kReadLogStep, "Main");
  std::unique_ptr<InputFile> file = OpenMailerLog(ctx);
  // The run's changes to the lists and the event info file, made at once by the commit.
  Transaction transaction(ctx, kStoringStep);
  const ResolvedPath info_path = ctx.paths.Resolve(ctx.settings.event_info_file);
  std::optional<StoredEvent> stored;
  if (info_path.error == 0) stored = LoadEventInfo(ctx, info_path.path);
  LogCursor log(*file);
  FreshSearch search;
  if (stored) search = SearchFreshEvent(ctx, log, *stored, HintPathFor(info_path.path));
  if (stored && !search.fresh && search.lines > 0) {
    // Nothing new: the event info file keeps its event, and the hint points at it.
    ReportNoNewEvents(ctx);
    StoreForNextRun(ctx, transaction, ForNextRun(std::nullopt, search.last_stored), info_path, log,
                    kReadLogStep);
    ReportClosing(ctx, transaction.Commit(), false);
    return;
  }
  std::optional<LinePlace> fresh;
  if (search.fresh && log.GoBackTo(*search.fresh)) fresh = search.fresh;
  SessionScan scan(ctx, log, fresh);
  FreqTally tally;
  SessionDeliveries session;
  while (scan.NextSession(&session)) CountDeliveries(ctx, session, tally, transaction);
  const ScanEnd end = scan.End();
  const CommitResult commit = StoreAndCommit(ctx, ForNextRun(end.last_event, search.last_stored),
                                             info_path, log, tally, transaction);
  ReportClosing(ctx, commit, end.session_left);
}

}  // namespace frq
