// The fresh-event search, which applies the fresh-event rule to the mailer log.
#include "maillog/fresh_event.h"

#include "maillog/resume_hint.h"

namespace frq {
namespace {

// The blanks behind the texts of the status row, which wipe out the longer texts written on it
// before them.
constexpr int kSearchCover = 5;
constexpr int kNoNewEventsCover = 28;

// Moves `log` behind the stored event where the resume hint at `hint_path` says it stands, and
// has `rule` take that line; false, with the log at its start, without a good hint.
bool Resume(RunContext& ctx, LogCursor& log, const std::string& hint_path,
            const StoredEvent& stored, FreshEventRule& rule) {
  std::optional<ResumeHint> hint =
      UsableResumeHint(ctx.platform, hint_path, log.file(), stored.keys);
  if (!hint) {
    log.Restart();  // the checks may have read from the log
    return false;
  }
  // The hinted line carries the stored keys, and the search goes on to the end of the log under
  // the same rule: a later row with the stored keys is found behind it all the same.
  const LinePlace place{stored.keys, hint->line_start, hint->line_after, hint->line_number};
  log.ResumeBehind(place);
  rule.TakeStored(place);
  return true;
}

}  // namespace

FreshSearch SearchFreshEvent(RunContext& ctx, LogCursor& log, const std::string& setting,
                             const StoredEvent& stored, const std::string& hint_path) {
  ctx.log.Line("Searching T-Mail`s log for a fresh event");
  ctx.console.StartProgress(StatusRow::kProgress,
                            "Searching " + SafeText(setting) + " for a fresh event. Processing ",
                            " line.", kSearchCover, true);
  FreshEventRule rule(stored);
  // A search resumed behind the stored event shows the line number it starts from, as a search
  // from the start of the log would have shown it on reaching that line.
  if (Resume(ctx, log, hint_path, stored, rule)) ctx.console.UpdateProgress(log.number());
  while (log.Next()) {
    ctx.console.UpdateProgress(log.number());
    if (log.event_line()) rule.Take(KeysOf(log.line()), [&log] { return log.Place(); });
  }
  // The screen reads as if the search had stopped at the fresh line.
  if (rule.Fresh()) ctx.console.UpdateProgress(rule.Fresh()->number);
  return FreshSearch{rule.Fresh(), rule.LastStored(), log.number()};
}

void ReportNoNewEvents(RunContext& ctx, const std::string& setting) {
  std::string text = "No new events were found in " + setting;
  ctx.console.ShowStatus(StatusRow::kProgress, text + ".", kNoNewEventsCover);
  ctx.log.Line(text);
}

}  // namespace frq
