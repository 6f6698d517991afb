// The fresh-event rule: which line of the mailer log begins its new part, given the stored
// event. The date and time keys carry no year, so only a line's place in the log tells old from
// new:
// - When the log holds rows of event lines with the stored keys (a row: event lines in a row
//   with the same keys) that reach the line of its row that the event info file names, that
//   line of the last of them is the stored event: no line before it is fresh, and the fresh
//   event is the event line right after it, whatever its keys (the same second, a new year, a
//   clock set back).
// - When it holds none (a new log after rotation, an event info file edited by hand), the first
//   event line that is later than the stored event on the circle of the year is fresh.
// "Event lines" are those the search compares (SearchLines), in log order.
//
// Also the fresh-event search, the first phase of the mailer log's reading, which reads the log
// under that rule (from behind the stored event when the resume hint says where it stands) and
// hands on where the fresh event stands, and the report the run makes when there is none.
#ifndef FRQTALLY_MAILLOG_FRESH_EVENT_H_
#define FRQTALLY_MAILLOG_FRESH_EVENT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "context/run_context.h"
#include "maillog/event_info.h"
#include "maillog/log_line.h"
#include "maillog/resume_hint.h"
#include "maillog/search_lines.h"
#include "maillog/year_circle.h"

namespace frq {

class FreshEventRule {
 public:
  explicit FreshEventRule(const StoredEvent& stored)
      : stored_(stored), stored_date_(stored.keys.date), circle_(stored.keys) {}

  // Whether taking `line` (whole, from its first character) would leave the rule as it is, so
  // that the search may pass over it: no event line; or one whose keys are not the stored ones
  // (told by its date's text alone, where the date columns are digits; by its time as well, for
  // a line of the stored date), while the rule waits for no line after a line of them, and knows
  // of a later line already or that none of the line's date is later. Its keys are decoded only
  // where the rule needs them.
  bool Passes(std::string_view line) {
    if (line.size() < 14 || !IsEventLine(line)) return true;
    if (stored_row_ != 0 || (last_stored_ && !after_stored_)) return false;
    // Behind the stored event (a search resumed from the hint, above all) most lines of its
    // date are of other seconds.
    if (stored_date_.Same(line)) return first_later_ && KeysOf(line) != stored_.keys;
    if (!DateColumns::Digits(line)) return false;
    return first_later_ || circle_.NeverLaterOn(KeysOf(line).date);
  }

  // Takes the next event line of the log, with these keys; `place` gives where it stands and
  // is called only when the line is kept.
  template <typename PlaceOf>
  void Take(const EventKeys& keys, PlaceOf place) {
    if (keys == stored_.keys) {
      if (++stored_row_ == stored_.in_row) {
        TakeStored(place());
        return;
      }
    } else {
      stored_row_ = 0;
    }
    if (last_stored_ && !after_stored_) {
      after_stored_ = place();
      after_stored_->in_row = stored_row_ > 0 ? stored_row_ : 1;
    }
    // The first later line is the first of its row: the lines before it in the row were as late.
    if (!first_later_ && circle_.Later(keys)) first_later_ = place();
  }
  // Takes the stored event itself, where the resume hint says it stands.
  void TakeStored(LinePlace line) {
    line.in_row = stored_row_ = stored_.in_row;
    last_stored_ = line;
    after_stored_.reset();
  }

  // The fresh event among the lines taken so far, or nothing.
  const std::optional<LinePlace>& Fresh() const {
    return last_stored_ ? after_stored_ : first_later_;
  }

  // The stored event: the named line of the last row with the stored keys that reaches it, or
  // nothing.
  const std::optional<LinePlace>& LastStored() const { return last_stored_; }

 private:
  StoredEvent stored_;
  DateColumns stored_date_;
  YearCircle circle_;
  uint32_t stored_row_ = 0;  // the line in its row of the last line taken, while it has the keys
  std::optional<LinePlace> last_stored_;
  std::optional<LinePlace> after_stored_;  // the event line right after last_stored_
  std::optional<LinePlace> first_later_;
};

// What the fresh-event search found in the log.
struct FreshSearch {
  std::optional<LinePlace> fresh;        // the fresh event, or nothing
  std::optional<LinePlace> last_stored;  // the stored event, or nothing
  uint64_t lines = 0;                    // the number of the last line the search came to
};

// Searches `log` to its end for the fresh event after the `stored` event, showing its progress
// under the name `shown` (the log as LOGFILE gives it, say); with `hint`, a resume hint that
// fits the log (HintFits), from behind the stored event it points at, else from the log's start.
// A failed read of the log ends the run.
FreshSearch SearchFreshEvent(RunContext& ctx, LogCursor& log, const std::string& shown,
                             const StoredEvent& stored, const std::optional<ResumeHint>& hint);

// Tells the console and the activity log that the search found no new event in the log
// `setting`.
void ReportNoNewEvents(RunContext& ctx, const std::string& setting);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_FRESH_EVENT_H_
