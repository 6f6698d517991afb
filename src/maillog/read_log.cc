// ReadLog: the mailer log's reading as the sequence of its phases, each handing the next a value.
// The fresh-event search (fresh_event.h) gives where the fresh event stands; the session scan
// (session_scan.h) gives each whole session's deliveries, which fill the tally, written out in a
// pass whenever it fills; its end gives the event to store for the next run (next_run.h), which
// the commit stores with the lists; the commit's result makes the closing report
// (closing_report.h). A node of several logs has each read so, in the order LOGFILE gives them,
// from its own stored event, into the one tally and the one commit.
#include "maillog/read_log.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
#include "maillog/rotated_log.h"
#include "maillog/session_scan.h"
#include "platform/run_end.h"

namespace frq {
namespace {

constexpr char kReadLogStep[] = "ReadLog";
// The step from the storing of the event for the next run to the end of the commit, which
// stores it; also that of a failure to make the records kept beside the event info file.
constexpr char kStoringStep[] = "ReadLog - Last log event infofile processing";

// A mailer log of the node as the run reads it, from its opening to the commit, which stores
// its resume hint: the log, and the rotated remainder read before it, if any.
struct OpenLog {
  std::string path;  // on Linux
  std::unique_ptr<InputFile> file;
  std::unique_ptr<LogCursor> cursor;
  std::optional<RotatedRemainder> remainder;
  std::unique_ptr<LogCursor> remainder_cursor;
};

// The mailer log `setting`, open; ends the run with exit code 3 when it cannot be opened.
OpenLog OpenMailerLog(RunContext& ctx, const std::string& setting) {
  OpenLog log;
  ResolvedPath path = ctx.paths.Resolve(setting);
  int error = path.error != 0 ? path.error : ctx.platform.OpenRead(path.path, &log.file);
  if (error != 0) {
    std::string text = "Cannot open T-Mail`s log: " + setting;
    ReportFailure(ctx, text + " !", text);
    ReportPathProblem(ctx, error, setting, PathKind::kFile, SettingPlace("LOGFILE"));
    EndRun(3);
  }
  log.path = path.path;
  log.cursor = std::make_unique<LogCursor>(*log.file);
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

// Whether the line `line` of the open `file` is the very line `hint` points at in `other`.
bool SameLine(InputFile& file, const LinePlace& line, InputFile& other, const ResumeHint& hint) {
  std::optional<std::string> text = TextAt(file, line.start, line.after);
  return text && text == TextAt(other, hint.line_start, hint.line_after);
}

// The fresh-event search of `log` for the stored event of `next`, resumed behind it when the
// resume hint at `hint_path` fits the log. When the stored event is no longer in the log (the
// log holds no line with its keys in its place, or another one than the hinted line) but the
// hint's file is beside it, rotated away, the search goes on in the rest of that file, which the
// scan reads first: the files to scan go to `next`, the fresh event's place is in the first.
// Whether the log holds anything new goes to *nothing_new.
FreshSearch SearchLog(RunContext& ctx, OpenLog& log, LogForNextRun& next,
                      const std::string& hint_path, bool* nothing_new) {
  next.parts = {log.cursor.get()};
  *nothing_new = false;
  if (!next.stored) return FreshSearch{};
  std::optional<ResumeHint> hint = ReadResumeHint(ctx.platform, hint_path, next.stored->keys);
  const bool fits = hint && HintFits(*hint, *log.file, true);
  FreshSearch search =
      SearchFreshEvent(ctx, *log.cursor, next.setting, *next.stored, fits ? hint : std::nullopt);
  *nothing_new = !search.fresh && search.lines > 0;
  if (fits || !hint) return search;
  log.remainder = FindRotatedRemainder(ctx, next.setting, log.path, *hint);
  // A log edited by hand, or cut short at its start, still holds the stored event itself; the
  // mailer's new log may only hold another line of its second.
  if (log.remainder && search.last_stored &&
      SameLine(*log.file, *search.last_stored, *log.remainder->file, *hint)) {
    log.remainder.reset();
  }
  if (!log.remainder) return search;
  ctx.log.Line("Reading the rest of " + log.remainder->shown + ", rotated since the last run");
  log.remainder_cursor = std::make_unique<LogCursor>(*log.remainder->file);
  next.parts.insert(next.parts.begin(), log.remainder_cursor.get());
  // Every line of the log is new, so only a log without any holds nothing new.
  const uint64_t log_lines = search.lines;
  search = SearchFreshEvent(ctx, *log.remainder_cursor, log.remainder->shown, *next.stored, hint);
  *nothing_new = !search.fresh && log_lines == 0;
  return search;
}

// What the reading of one log came to.
struct LogRead {
  bool scanned = false;       // its session scan ran
  bool session_left = false;  // it ended inside a session
};

// Reads `log` for `next` (its setting, its stored event) from its stored event on: its
// fresh-event search, then its session scan, whose sessions' deliveries go into the tally, or
// the report that it holds nothing new. What it leaves for the next run goes to `next`.
LogRead ReadMailerLog(RunContext& ctx, const std::string& hint_path, OpenLog& log,
                      LogForNextRun& next, FreqTally& tally, Transaction& transaction) {
  bool nothing_new = false;
  FreshSearch search = SearchLog(ctx, log, next, hint_path, &nothing_new);
  if (nothing_new) {
    // The event info file keeps its event, and the hint points at it.
    ReportNoNewEvents(ctx, next.setting);
    next.next = ForNextRun(std::nullopt, search.last_stored);
    return LogRead{};
  }
  std::vector<LogPart> parts;
  for (LogCursor* part : next.parts) parts.push_back(LogPart{part, next.setting});
  if (log.remainder) parts.front().shown = log.remainder->shown;
  std::optional<LinePlace> fresh;
  if (search.fresh && parts.front().cursor->GoBackTo(*search.fresh)) fresh = search.fresh;
  SessionScan scan(ctx, next.setting, std::move(parts), fresh);
  SessionDeliveries session;
  while (scan.NextSession(&session)) CountDeliveries(ctx, session, tally, transaction);
  const ScanEnd end = scan.End();
  next.next = ForNextRun(end.last_event, search.last_stored);
  return LogRead{true, end.session_left};
}

// The storing of the events for the next run, the last pass with what is left in the tally, and
// the commit, which stores the events with the lists.
CommitResult StoreAndCommit(RunContext& ctx, const std::vector<LogForNextRun>& next,
                            const ResolvedPath& info_path, FreqTally& tally,
                            Transaction& transaction) {
  ctx.console.GotoRow(StatusRow::kProgress);
  RunStep step(ctx, kStoringStep);
  ShowStoring(ctx);
  StoreForNextRun(ctx, transaction, next, info_path, kStoringStep);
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
  const std::vector<std::string>& settings = ctx.settings.log_files;
  // Every log opens before anything is read, so that a missing one ends the run at once. Each
  // stays open, as far as it was read, for its resume hint.
  std::vector<OpenLog> logs;
  for (const std::string& setting : settings) logs.push_back(OpenMailerLog(ctx, setting));
  // The run's changes to the lists and the event info file, made at once by the commit.
  Transaction transaction(ctx, kStoringStep);
  // What lists still owe goes on, with what the lists of this run cannot take.
  transaction.KeepOwedCounts(ReadOwedCounts(ctx, NodeFilesFor(ctx)).value_or(OwedCounts{}), false);
  const ResolvedPath info_path = ctx.paths.Resolve(ctx.settings.event_info_file);
  std::vector<std::optional<StoredEvent>> stored(settings.size());
  if (info_path.error == 0) {
    if (std::optional<std::vector<EventInfoLine>> lines = LoadEventInfo(ctx, info_path.path)) {
      stored = EventsOfLogs(*lines, settings);
    }
  }
  // Each log from its own stored event, into one tally and one commit.
  FreqTally tally;
  std::vector<LogForNextRun> next;
  std::vector<std::string> logs_left;
  bool scanned = false;
  for (size_t i = 0; i < settings.size(); ++i) {
    next.push_back(LogForNextRun{settings[i], stored[i], {}, {}});
    LogRead read = ReadMailerLog(ctx, HintPathFor(info_path.path, i), logs[i], next.back(), tally,
                                 transaction);
    scanned = scanned || read.scanned;
    if (read.session_left) logs_left.push_back(settings[i]);
  }
  if (!scanned) {
    // Nothing new in any log: the event info file keeps its events, the hints point at them.
    StoreForNextRun(ctx, transaction, next, info_path, kReadLogStep);
    ReportClosing(ctx, transaction.Commit(), {});
    return;
  }
  const CommitResult commit = StoreAndCommit(ctx, next, info_path, tally, transaction);
  ReportClosing(ctx, commit, logs_left);
}

}  // namespace frq
