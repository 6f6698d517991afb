// The fresh-event search, which applies the fresh-event rule to the mailer log.
#include "maillog/fresh_event.h"

#include "maillog/resume_hint.h"

namespace frq {
namespace {

// The blanks behind the texts of the status row, which wipe out the longer texts written on it
// before them.
constexpr int kSearchCover = 5;
constexpr int kNoNewEventsCover = 28;

// Moves `log` behind the stored event where the resume hint `hint` says it stands, and has
// `rule` take that line; false, with the log at its start, without a hint.
bool Resume(LogCursor& log, const std::optional<ResumeHint>& hint, const StoredEvent& stored,
            FreshEventRule& rule) {
  if (!hint) {
    log.Restart();  // the checks of a hint may have read from the log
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

FreshSearch SearchFreshEvent(RunContext& ctx, LogCursor& log, const std::string& shown,
                             const StoredEvent& stored, const std::optional<ResumeHint>& hint) {
  ctx.log.Line("Searching T-Mail`s log for a fresh event");
  ctx.console.StartProgress(StatusRow::kProgress,
                            "Searching " + SafeText(shown) + " for a fresh event. Processing ",
                            " line.", kSearchCover, true);
  FreshEventRule rule(stored);
  // A search resumed behind the stored event shows the line number it starts from, as a search
  // from the start of the log would have shown it on reaching that line.
  if (Resume(log, hint, stored, rule)) ctx.console.UpdateProgress(log.number());
  // Most lines leave the rule as it is: they are counted and passed over a block at a time.
  auto passes = [&rule](std::string_view line) { return rule.Passes(line); };
  for (uint64_t passed = log.PassPlain(passes);; passed = log.PassPlain(passes)) {
    if (!log.Next()) {
      if (passed > 0) ctx.console.UpdateProgress(log.number(), passed);
      break;
    }
    ctx.console.UpdateProgress(log.number(), passed);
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
