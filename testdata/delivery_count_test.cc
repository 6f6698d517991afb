// What a reader counts of a log's requests, transfers and session ends.
#include "testdata/delivery_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq::testdata {
namespace {

// Feeds `lines` to a count: "R NAME" a request, "S NAME" a send with "OK:", "F NAME" a failed
// send, "V NAME" a receive with "OK:", "H NAME" a Hydra send with "OK:", "X NAME" a send with
// an unknown tag, "E" a session end.
DeliveryCount Counted(const std::vector<std::string>& lines) {
  DeliveryCount count;
  for (const std::string& line : lines) {
    const std::string name = line.size() > 2 ? line.substr(2) : "";
    switch (line[0]) {
      case 'R':
        count.Request(name);
        break;
      case 'S':
      case 'F':
        count.Transfer(Protocol::kZmodem, Direction::kSend, name, line[0] == 'S');
        break;
      case 'V':
        count.Transfer(Protocol::kJanus, Direction::kReceive, name, true);
        break;
      case 'H':
        count.Transfer(Protocol::kHydra, Direction::kSend, name, true);
        break;
      case 'X':
        count.Transfer(static_cast<Protocol>('X'), Direction::kSend, name, true);
        break;
      default:
        count.SessionEnd();
    }
  }
  return count;
}

TEST(DeliveryCountTest, CountsTheRequestedDeliveriesOfEndedSessions) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    Deliveries counted;
    size_t pending;
  };
  const Case cases[] = {
      {"a delivery of a requested file", {"R A.ZIP", "S A.ZIP", "E"}, {{"A.ZIP", 1}}, 0},
      {"names compared in upper case", {"R files.zip", "S Files.Zip", "E"}, {{"FILES.ZIP", 1}}, 0},
      {"not requested, failed, or delivered twice",
       {"R A.ZIP", "R B.ZIP", "S C.ZIP", "F B.ZIP", "S A.ZIP", "S A.ZIP", "E"},
       {{"A.ZIP", 2}},
       0},
      {"requested twice, delivered once",
       {"R A.ZIP", "R A.ZIP", "S A.ZIP", "E"},
       {{"A.ZIP", 1}},
       0},
      {"a receive and a send of another tag end no request part",
       {"R A.ZIP", "V A.ZIP", "X A.ZIP", "R B.ZIP", "S B.ZIP", "E"},
       {{"B.ZIP", 1}},
       0},
      {"a Hydra send is a send", {"R A.ZIP", "H A.ZIP", "R B.ZIP", "E"}, {{"A.ZIP", 1}}, 0},
      {"a request after the first send is not collected",
       {"R A.ZIP", "S A.ZIP", "R B.ZIP", "S B.ZIP", "E"},
       {{"A.ZIP", 1}},
       0},
      {"a session that ends before any send takes its requests with it",
       {"R A.ZIP", "E", "S A.ZIP", "E", "R B.ZIP", "S A.ZIP", "E"},
       {},
       0},
      {"a session cut off runs on into the next one, whose requests are not collected",
       {"R A.ZIP", "S A.ZIP", "R B.ZIP", "S B.ZIP", "S A.ZIP", "E"},
       {{"A.ZIP", 2}},
       0},
      {"sends before any request", {"S A.ZIP", "E", "R A.ZIP", "E"}, {}, 0},
      {"a session still going at the end of the log",
       {"R A.ZIP", "S A.ZIP", "E", "R B.ZIP", "S B.ZIP"},
       {{"A.ZIP", 1}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const DeliveryCount count = Counted(c.lines);
    EXPECT_EQ(count.counted(), c.counted);
    EXPECT_EQ(count.pending(), c.pending);
    uint64_t total = 0;
    for (const auto& [name, times] : c.counted) total += static_cast<uint64_t>(times);
    EXPECT_EQ(count.total(), total);
  }
}

// A session without its end line ends before a dated line more than a day after its first
// request, within the half year after it; the deliveries so far are counted.
TEST(DeliveryCountTest, ASessionWithoutItsEndLineEndsADayAfterItsFirstRequest) {
  constexpr int64_t kDay = 86400;
  struct Case {
    const char* why;
    int64_t later;  // the second of the dated line after the session's delivery
    size_t counted;
  };
  const Case cases[] = {
      {"a day after", 1000 + kDay, 0},
      {"more than a day after", 1001 + kDay, 1},
      {"before the start (a clock set back)", 500, 0},
      {"more than half a year after", 1000 + 200 * kDay, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DeliveryCount count;
    count.Dated(1000);
    count.Request("A.ZIP");
    count.Dated(1001);
    count.Transfer(Protocol::kHydra, Direction::kSend, "A.ZIP", true);
    count.Dated(c.later);
    EXPECT_EQ(count.total(), c.counted);
    EXPECT_EQ(count.pending(), 1 - c.counted);
  }
}

}  // namespace
}  // namespace frq::testdata
