// The mailer's clock: dates of a year of 365 days.
#include "testdata/log_clock.h"

#include <cstring>

namespace frq::testdata {
namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// For 12/07 14:23:10 the days are 11 plus the 181 of January to June, 192 in all, which gives
// 16640590000 ms. No field is checked against its range; an hour of 24 carries into the next day.
int64_t LogClock::At(int day, int month, int hour, int minute, int second) {
  int64_t days = day - 1;
  for (int m = 1; m < month; ++m) days += kMonthDays[m - 1];
  return ((days * 24 + hour) * 60 + minute) * 60 * kMsPerSecond + second * kMsPerSecond;
}

void LogClock::ShowSecond(int64_t second) {
  // Second 0 equals the initial shown_second_, so this flag is what makes a first Show() at the
  // start fill in the stamp.
  shown_any_ = true;
  shown_second_ = second;
  constexpr int64_t kYear = kDaysPerYear * kSecondsPerDay;
  // The second within its year, for a clock set back before its start as well.
  const int64_t in_year = (second % kYear + kYear) % kYear;
  int day = static_cast<int>(in_year / kSecondsPerDay);
  const int in_day = static_cast<int>(in_year % kSecondsPerDay);
  // Month and day count from 0 here: day 59 loses 31, then 28, leaving month 2 and day 0, which is
  // 1 March.
  int month = 0;
  while (month < 11 && day >= kMonthDays[month]) day -= kMonthDays[month++];
  const int hh = in_day / 3600;
  const int mm = in_day / 60 % 60;
  const int ss = in_day % 60;
  const int fields[5] = {day + 1, month + 1, hh, mm, ss};
  static constexpr int kAt[5] = {0, 3, 6, 9, 12};
  char* stamp = shown_.stamp;
  // Exactly 15 bytes are copied, so the stamp has no closing zero and text() reads it by its size.
  std::memcpy(stamp, "DD/MM HH:MM:SS ", sizeof shown_.stamp);
  for (int i = 0; i < 5; ++i) {
    stamp[kAt[i]] = static_cast<char>('0' + fields[i] / 10);
    stamp[kAt[i] + 1] = static_cast<char>('0' + fields[i] % 10);
  }
  shown_.date_key = (month + 1) * 100 + day + 1;
  shown_.time_key = hh * 10000 + mm * 100 + ss;
  shown_.second = second;
}

}  // namespace frq::testdata
