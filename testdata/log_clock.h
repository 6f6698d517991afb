// LogClock: the mailer's clock as its log shows it. The clock counts milliseconds from 01/01
// 00:00:00 of a year of 365 days; a mailer-log line carries no year, so a clock that runs into
// the next year (or is set back before the start) shows its date as that year's date again:
// the date key of the log turns back to 101 at New Year.
#ifndef FRQTALLY_TESTDATA_LOG_CLOCK_H_
#define FRQTALLY_TESTDATA_LOG_CLOCK_H_

#include <cstdint>
#include <string_view>

namespace frq::testdata {

inline constexpr int64_t kMsPerSecond = 1000;
inline constexpr int64_t kSecondsPerDay = 86'400;
inline constexpr int64_t kMsPerDay = kSecondsPerDay * kMsPerSecond;
inline constexpr int64_t kDaysPerYear = 365;

class LogClock {
 public:
  // The milliseconds from 01/01 00:00:00 to `day`/`month` at `hour`:`minute`:`second` of the
  // clock's first year; `month` from 1 to 12 and `day` from 1.
  static int64_t At(int day, int month, int hour, int minute, int second);

  int64_t now_ms() const { return now_ms_; }
  void Set(int64_t ms) { now_ms_ = ms; }
  void Advance(int64_t ms) { now_ms_ += ms; }

  // What a dated line of the current second shows: its first 15 characters
  // ("DD/MM HH:MM:SS "), and the date key (month * 100 + day) and time key (hours * 10000 +
  // minutes * 100 + seconds) that a reader takes from them.
  struct Shown {
    char stamp[15];
    int date_key;
    int time_key;
    int64_t second;  // the clock's second, counted from the start
    std::string_view text() const { return {stamp, sizeof stamp}; }
  };
  const Shown& Show() {
    // Most lines share the second of the line before: the date is worked out anew only when
    // the second changes. (The second that holds a millisecond before the start is negative.)
    const int64_t second =
        now_ms_ >= 0 ? now_ms_ / kMsPerSecond : -((kMsPerSecond - 1 - now_ms_) / kMsPerSecond);
    if (second != shown_second_ || !shown_any_) ShowSecond(second);
    return shown_;
  }

 private:
  void ShowSecond(int64_t second);

  int64_t now_ms_ = 0;
  bool shown_any_ = false;
  int64_t shown_second_ = 0;
  Shown shown_ = {};
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_LOG_CLOCK_H_
