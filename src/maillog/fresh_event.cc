// The circle of the year for the fresh-event rule, and the search that applies the rule.
#include "maillog/fresh_event.h"

#include "maillog/resume_hint.h"

namespace frq {
namespace {

// The blanks behind the texts of the status row, which wipe out the longer texts written on it
// before them.
constexpr int kSearchCover = 5;
constexpr int kNoNewEventsCover = 28;

constexpr int64_t kDay = 86400;
constexpr int64_t kYear = 366 * kDay;
constexpr int64_t kHalfYear = 183 * kDay;

// The first second of a date on the circle of the year, or -1 when it is no real date.
int64_t DaySecond(int32_t date) {
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date < 0) return -1;
  int month = date / 100, day = date % 100;
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return -1;
  int64_t days = day - 1;
  for (int m = 0; m < month - 1; ++m) days += kDays[m];
  return days * kDay;
}

// The second of the day, or -1 when it is no real time.
int64_t TimeSecond(int32_t time) {
  if (time < 0) return -1;
  int hours = time / 10000, minutes = time / 100 % 100, seconds = time % 100;
  if (hours > 23 || minutes > 59 || seconds > 59) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace

YearCircle::YearCircle(const EventKeys& stored)
    : stored_(stored),
      stored_day_(DaySecond(stored.date)),
      stored_second_(TimeSecond(stored.time)) {}

YearCircle::Verdict YearCircle::VerdictFor(int32_t date) const {
  int64_t day = DaySecond(date);
  if (day < 0 || stored_day_ < 0 || stored_second_ < 0) return kByTime;
  int64_t ahead = ((day - stored_day_) % kYear + kYear) % kYear;
  // A whole day ahead and a whole day within the half year: later at any time of either day.
  if (ahead >= kDay && ahead + kDay <= kHalfYear) return kLater;
  if (ahead > kHalfYear + kDay) return kNotLater;
  return kByTime;
}

bool YearCircle::LaterByTime(const EventKeys& line) {
  if (!cached_ || line.date != cached_date_) {
    cached_ = true;
    cached_date_ = line.date;
    cached_verdict_ = VerdictFor(line.date);
  }
  if (cached_verdict_ != kByTime) return cached_verdict_ == kLater;
  int64_t day = DaySecond(line.date), second = TimeSecond(line.time);
  if (day < 0 || second < 0 || stored_day_ < 0 || stored_second_ < 0) {
    return IsLater(line, stored_);
  }
  int64_t ahead = ((day + second - stored_day_ - stored_second_) % kYear + kYear) % kYear;
  return ahead > 0 && ahead <= kHalfYear;
}

bool IsLaterOnYearCircle(const EventKeys& line, const EventKeys& stored) {
  return YearCircle(stored).Later(line);
}

namespace {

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

FreshSearch SearchFreshEvent(RunContext& ctx, LogCursor& log, const StoredEvent& stored,
                             const std::string& hint_path) {
  ctx.log.Line("Searching T-Mail`s log for a fresh event");
  ctx.console.StartProgress(
      StatusRow::kProgress,
      "Searching " + SafeText(ctx.settings.log_file) + " for a fresh event. Processing ", " line.",
      kSearchCover, true);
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

void ReportNoNewEvents(RunContext& ctx) {
  std::string text = "No new events were found in " + ctx.settings.log_file;
  ctx.console.ShowStatus(StatusRow::kProgress, text + ".", kNoNewEventsCover);
  ctx.log.Line(text);
}

}  // namespace frq
