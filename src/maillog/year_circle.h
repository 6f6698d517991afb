// The circle of the year: the mailer log's dates carry no year, so how far one event line lies
// after another is told on a circle of one year. YearCircle tells whether a line is later than
// the stored event (the fresh-event rule, fresh_event.h); SessionAge whether a session without
// its end line has gone on for more than a day, so that no mailer is still in it.
#ifndef FRQTALLY_MAILLOG_YEAR_CIRCLE_H_
#define FRQTALLY_MAILLOG_YEAR_CIRCLE_H_

#include <cstdint>

#include "maillog/log_line.h"

namespace frq {

// Whether `line` lies within the half year after `stored` on the circle of the year (a year of
// 366 days, 29/02 included): a date more than half a year before the stored one by its keys
// belongs to the next year, one more than half a year after it to the year before. Keys that are
// no real date and time are compared as they stand (a greater date, or the same date and a
// greater time), as are all dates within half a year of each other.
bool IsLaterOnYearCircle(const EventKeys& line, const EventKeys& stored);

// IsLaterOnYearCircle against one stored event, cheap for the many lines of one date in a row.
class YearCircle {
 public:
  explicit YearCircle(const EventKeys& stored);
  bool Later(const EventKeys& line) {
    if (cached_ && line.date == cached_date_ && cached_verdict_ != kByTime) {
      return cached_verdict_ == kLater;
    }
    return LaterByTime(line);
  }
  // Whether Later has already told that no line of `date` is later, whatever its time.
  bool NeverLaterOn(int32_t date) const {
    return cached_ && date == cached_date_ && cached_verdict_ == kNotLater;
  }

 private:
  bool LaterByTime(const EventKeys& line);
  // What the date of a line alone tells.
  enum Verdict { kLater, kNotLater, kByTime };
  Verdict VerdictFor(int32_t date) const;

  EventKeys stored_;
  int64_t stored_day_ = -1;     // the stored date's first second on the circle, or -1
  int64_t stored_second_ = -1;  // the stored second of the day, or -1
  int32_t cached_date_ = 0;     // the date of the line before, and its verdict
  Verdict cached_verdict_ = kByTime;
  bool cached_ = false;
};

// The age of a session, from the keys of its first request line: whether a later event line
// lies more than 24 hours after them, within the half year after them on the circle of the year.
// The circle here is one of 365 days, 29/02 taken as 28/02, so that no day is counted that a
// year may lack: a session is never taken as over too early. Keys that are no real date and time
// never make a session over. Cheap for the many lines of one date in a row.
class SessionAge {
 public:
  explicit SessionAge(const EventKeys& start);
  bool Over(const EventKeys& line) {
    if (line.date == cached_date_ && cached_verdict_ != kByTime) return cached_verdict_ == kOver;
    return OverByTime(line);
  }

 private:
  enum Verdict { kOver, kNotOver, kByTime };
  bool OverByTime(const EventKeys& line);

  int64_t start_day_ = -1;     // the first second of the start's day on the circle, or -1
  int64_t start_second_ = -1;  // the start's second of the day, or -1
  int32_t cached_date_;        // a date, its first second on the circle, and what it alone tells
  int64_t cached_day_ = -1;
  Verdict cached_verdict_ = kNotOver;
};

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_YEAR_CIRCLE_H_
