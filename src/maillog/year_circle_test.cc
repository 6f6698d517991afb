// The circle of the year: when a line is later than the stored event, and when a session has
// gone on for more than a day.
#include "maillog/year_circle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

struct CircleCase {
  EventKeys line;
  EventKeys stored;
  bool later;
};

TEST(YearCircleTest, LaterMeansWithinTheHalfYearAfterOnTheCircleOfTheYear) {
  const std::vector<CircleCase> cases = {
      {{712, 142340}, {712, 142310}, true},
      {{712, 142310}, {712, 142310}, false},
      {{712, 142300}, {712, 142310}, false},
      {{101, 0}, {1231, 235959}, true},  // one second after, in the next year
      {{1231, 235959}, {101, 0}, false},
      // 183 days after 01/01 00:00:00 (29/02 counted) is 02/07 00:00:00.
      {{702, 0}, {101, 0}, true},
      {{702, 1}, {101, 0}, false},
      {{1231, 235959}, {702, 1}, true},
      {{1231, 235959}, {701, 0}, false},
      {{101, 0}, {702, 1}, true},
      {{229, 120000}, {228, 120000}, true},
      // Keys that are no date or time are compared as they stand.
      {{1305, 0}, {712, 0}, true},
      {{101, 5}, {0, 0}, true},
      {{712, 0}, {1305, 0}, false},
      {{712, 246000}, {712, 235959}, true},
      {{-5, 0}, {0, 0}, false},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.line.date) + " " + std::to_string(c.line.time) + " against " +
                 std::to_string(c.stored.date) + " " + std::to_string(c.stored.time));
    EXPECT_EQ(IsLaterOnYearCircle(c.line, c.stored), c.later);
  }
}

struct AgeCase {
  EventKeys start;
  EventKeys line;
  bool over;
};

TEST(YearCircleTest, ASessionIsOverMoreThanADayAfterItsStartWithinTheHalfYear) {
  const std::vector<AgeCase> cases = {
      {{1216, 23203}, {1216, 235959}, false},
      {{1216, 23203}, {1217, 23203}, false},  // exactly a day
      {{1216, 23203}, {1217, 23204}, true},
      {{1216, 23203}, {1217, 0}, false},
      {{1216, 23203}, {1218, 0}, true},
      {{1231, 230000}, {101, 230000}, false},  // over New Year
      {{1231, 230000}, {101, 230001}, true},
      {{1231, 230000}, {102, 0}, true},
      // 29/02 is taken as 28/02: in a year without it, 28/02 and 01/03 are a day apart.
      {{228, 120000}, {301, 110000}, false},
      {{228, 120000}, {301, 120001}, true},
      {{228, 120000}, {229, 235959}, false},
      {{229, 120000}, {301, 120001}, true},
      // Before the start (a clock set back), or more than half a year after it.
      {{1216, 23203}, {1215, 0}, false},
      {{1216, 23203}, {1210, 0}, false},
      {{101, 0}, {702, 0}, true},  // 182 days
      {{101, 0}, {703, 0}, true},  // 183 days to the second: half of 365 days and more
      {{101, 0}, {703, 1}, false},
      {{101, 0}, {1001, 0}, false},
      // Keys that are no date or time.
      {{1305, 0}, {1307, 0}, false},
      {{1216, 23203}, {1332, 0}, false},
      {{1216, 23203}, {1217, 246000}, false},
      {{1216, 246000}, {1218, 0}, false},
  };
  for (const AgeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.line.date) + " " + std::to_string(c.line.time) + " after " +
                 std::to_string(c.start.date) + " " + std::to_string(c.start.time));
    EXPECT_EQ(SessionAge(c.start).Over(c.line), c.over);
    // The same verdict on a line after others of other dates (the cache of the date's verdict).
    SessionAge age(c.start);
    age.Over({c.line.date, 0});
    age.Over({1, 0});
    EXPECT_EQ(age.Over(c.line), c.over);
  }
}

}  // namespace
}  // namespace frq
