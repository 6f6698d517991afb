// The busy node's log keeps the mix of lines the benchmarks are measured on, and its date and
// time never go back, at any size.
#include "testdata/traffic_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testdata/log_sink.h"
#include "testdata/mail_shape.h"

namespace frq::testdata {
namespace {

struct Written {
  std::string text;
  LogCounts counts;
};

template <typename Shape = TrafficShape>
Written TrafficLog(uint64_t size) {
  const std::vector<Area> areas = {{240, 40}, {240, 40}};
  Shape shape(1, size, areas);
  StringSink sink;
  LogWriter log(sink, {.size_limit = size});
  WriteUntilFull(shape, log);
  return {sink.Take(), log.counts()};
}

TEST(TrafficShapeTest, KeepsTheMixOfLinesOfTheBenchmarks) {
  const Written log = TrafficLog(4 << 20);
  const double lines = static_cast<double>(log.counts.lines);
  EXPECT_NEAR(static_cast<double>(log.counts.bytes) / lines, 54.8, 1.0);
  EXPECT_NEAR(static_cast<double>(log.counts.requests) / lines, 1.0 / 30, 0.006);
  EXPECT_NEAR(1000 * static_cast<double>(log.counts.statistics_blocks) / lines, 2.4, 0.5);
  size_t wildcards = 0;
  for (size_t at = log.text.find("Requesting "); at != std::string::npos;
       at = log.text.find("Requesting ", at + 1)) {
    const size_t end = log.text.find('\r', at);
    wildcards += log.text.find_first_of("*?", at) < end;
  }
  EXPECT_NEAR(static_cast<double>(wildcards) / static_cast<double>(log.counts.requests), 0.1, 0.03);
}

// The benchmarks' second log: a tenth of the requests of the busy node's and six times its
// statistics blocks, in sessions of some fifty lines.
TEST(TrafficShapeTest, TheMailNodeHasLongSessionsFewRequestsAndManyStatisticsBlocks) {
  const Written log = TrafficLog<MailShape>(4 << 20);
  const double lines = static_cast<double>(log.counts.lines);
  EXPECT_NEAR(static_cast<double>(log.counts.requests) / lines, 1.0 / 450, 0.001);
  EXPECT_NEAR(1000 * static_cast<double>(log.counts.statistics_blocks) / lines, 14.7, 2.0);
  EXPECT_NEAR(lines / static_cast<double>(log.counts.sessions), 58, 8);
}

TEST(TrafficShapeTest, ItsDateAndTimeNeverGoBackWithinTheYear) {
  for (uint64_t size : {uint64_t{16} << 10, uint64_t{8} << 20}) {
    SCOPED_TRACE(size);
    const Written log = TrafficLog(size);
    std::string_view text = log.text;
    std::string last = "01/01 00:00:00";
    auto key = [](std::string_view stamp) {  // MM/DD hh:mm:ss, which sorts as the keys do
      return std::string(stamp.substr(3, 2)) + std::string(stamp.substr(0, 2)) +
             std::string(stamp.substr(6, 8));
    };
    size_t dated = 0;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      std::string_view line = text.substr(start, end - start);
      start = end + 2;
      if (line.size() < 15 || line[2] != '/') continue;
      ++dated;
      ASSERT_GE(key(line.substr(0, 14)), key(last)) << line;
      last = line.substr(0, 14);
    }
    EXPECT_GT(dated, log.counts.lines * 9 / 10);
    // The log is spread over the year: it ends in its last weeks.
    EXPECT_GE(key(last), key("01/12 00:00:00")) << last;
  }
}

}  // namespace
}  // namespace frq::testdata
