// The circle of the year, for the fresh-event rule and for the age of a session.
#include "maillog/year_circle.h"

namespace frq {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kYear = 366 * kDay;
constexpr int64_t kHalfYear = 183 * kDay;
constexpr int64_t kShortYear = 365 * kDay;

constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The day of the year of a date, from 0, or -1 when it is no real date; with `leap_day`,
// 29/02 is a day of its own, else it is taken as 28/02.
int64_t DayOf(int32_t date, bool leap_day) {
  if (date < 0) return -1;
  int month = date / 100, day = date % 100;
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return -1;
  int64_t days = day - 1;
  for (int m = 0; m < month - 1; ++m) days += kDays[m];
  if (!leap_day && month > 2) --days;
  if (!leap_day && month == 2 && day == 29) --days;
  return days;
}

// The first second of a date on the circle of the year, or -1 when it is no real date.
int64_t DaySecond(int32_t date) {
  int64_t day = DayOf(date, true);
  return day < 0 ? -1 : day * kDay;
}

// The second of the day, or -1 when it is no real time.
int64_t TimeSecond(int32_t time) {
  if (time < 0) return -1;
  int hours = time / 10000, minutes = time / 100 % 100, seconds = time % 100;
  if (hours > 23 || minutes > 59 || seconds > 59) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

// How far `to` lies after `from` on a circle of `year` seconds: from 0 to year - 1.
int64_t Ahead(int64_t from, int64_t to, int64_t year) { return ((to - from) % year + year) % year; }

}  // namespace

YearCircle::YearCircle(const EventKeys& stored)
    : stored_(stored),
      stored_day_(DaySecond(stored.date)),
      stored_second_(TimeSecond(stored.time)) {}

YearCircle::Verdict YearCircle::VerdictFor(int32_t date) const {
  int64_t day = DaySecond(date);
  if (day < 0 || stored_day_ < 0 || stored_second_ < 0) return kByTime;
  int64_t ahead = Ahead(stored_day_, day, kYear);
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
  int64_t ahead = Ahead(stored_day_ + stored_second_, day + second, kYear);
  return ahead > 0 && ahead <= kHalfYear;
}

bool IsLaterOnYearCircle(const EventKeys& line, const EventKeys& stored) {
  return YearCircle(stored).Later(line);
}

SessionAge::SessionAge(const EventKeys& start) : cached_date_(start.date) {
  int64_t day = DayOf(start.date, false);
  int64_t second = TimeSecond(start.time);
  if (day >= 0 && second >= 0) {
    start_day_ = day * kDay;
    start_second_ = second;
  }
  // The start's own date: within the day, whatever the time.
}

bool SessionAge::OverByTime(const EventKeys& line) {
  if (line.date != cached_date_) {
    cached_date_ = line.date;
    int64_t day = DayOf(line.date, false);
    cached_day_ = day < 0 ? -1 : day * kDay;
    int64_t days_ahead = Ahead(start_day_, cached_day_, kShortYear) / kDay;
    // Two days ahead up to a day before the half year's end: over at any time of either day.
    cached_verdict_ = cached_day_ < 0 || start_day_ < 0      ? kNotOver
                      : days_ahead >= 2 && days_ahead <= 182 ? kOver
                      : days_ahead == 1 || days_ahead == 183 ? kByTime
                                                             : kNotOver;
    if (cached_verdict_ != kByTime) return cached_verdict_ == kOver;
  }
  int64_t second = TimeSecond(line.time);
  if (second < 0) return false;
  int64_t ahead = Ahead(start_day_ + start_second_, cached_day_ + second, kShortYear);
  return ahead > kDay && ahead <= kHalfYear;
}

}  // namespace frq
