// The mailer's clock: the stamp and keys of an instant, over New Year and before the start.
#include "testdata/log_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace frq::testdata {
namespace {

TEST(LogClockTest, ShowsTheStampAndKeysOfTheDayOfItsYear) {
  constexpr int64_t kYear = kDaysPerYear * kMsPerDay;
  struct Case {
    const char* why;
    int64_t ms;
    const char* stamp;
    int date_key;
    int time_key;
  };
  const Case cases[] = {
      {"the start", 0, "01/01 00:00:00 ", 101, 0},
      {"a millisecond before the next second", 999, "01/01 00:00:00 ", 101, 0},
      {"a day in July", LogClock::At(12, 7, 14, 23, 10), "12/07 14:23:10 ", 712, 142310},
      {"the end of February", LogClock::At(28, 2, 23, 59, 59), "28/02 23:59:59 ", 228, 235959},
      {"the first of March", LogClock::At(1, 3, 0, 0, 0), "01/03 00:00:00 ", 301, 0},
      {"the year's last second", kYear - kMsPerSecond, "31/12 23:59:59 ", 1231, 235959},
      {"New Year: the date turns back", kYear + 5 * kMsPerSecond, "01/01 00:00:05 ", 101, 5},
      {"years later", 3 * kYear + LogClock::At(12, 7, 8, 0, 0), "12/07 08:00:00 ", 712, 80000},
      {"a millisecond before the start", -1, "31/12 23:59:59 ", 1231, 235959},
      {"a day before the start", -kMsPerDay, "31/12 00:00:00 ", 1231, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LogClock clock;
    // Shown once at another second first, so that the cached stamp must follow the clock.
    clock.Set(c.ms + 7 * kMsPerSecond);
    clock.Show();
    clock.Set(c.ms);
    const LogClock::Shown& shown = clock.Show();
    EXPECT_EQ(std::string(shown.text()), c.stamp);
    EXPECT_EQ(shown.date_key, c.date_key);
    EXPECT_EQ(shown.time_key, c.time_key);
  }
}

}  // namespace
}  // namespace frq::testdata
