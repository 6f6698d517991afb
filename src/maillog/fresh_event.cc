// The circle of the year for the fresh-event rule.
#include "maillog/fresh_event.h"

namespace frq {
namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kYear = 366 * kDay;
constexpr int64_t kHalfYear = 183 * kDay;

// Seconds from 01/01 00:00:00 on the circle of the year, or nothing for keys that are no real
// date and time.
std::optional<int64_t> YearSecond(const EventKeys& keys) {
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (keys.date < 0 || keys.time < 0) return std::nullopt;
  int month = keys.date / 100, day = keys.date % 100;
  int hours = keys.time / 10000, minutes = keys.time / 100 % 100, seconds = keys.time % 100;
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hours > 23 ||
      minutes > 59 || seconds > 59) {
    return std::nullopt;
  }
  int64_t days = day - 1;
  for (int m = 0; m < month - 1; ++m) days += kDays[m];
  return days * kDay + hours * 3600 + minutes * 60 + seconds;
}

}  // namespace

bool IsLaterOnYearCircle(const EventKeys& line, const EventKeys& stored) {
  std::optional<int64_t> at = YearSecond(line), from = YearSecond(stored);
  if (!at || !from) return IsLater(line, stored);
  int64_t ahead = ((*at - *from) % kYear + kYear) % kYear;
  return ahead > 0 && ahead <= kHalfYear;
}

}  // namespace frq
