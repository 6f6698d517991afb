// A generated log in memory: its lines, parts of its text, and lines repeated.
#include "testdata/memory_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq::testdata {
namespace {

// A shape that writes one numbered line a piece.
class Numbered : public LogShape {
 public:
  void WriteNext(LogWriter& log) override { log.UndatedLine("line " + std::to_string(next_++)); }

 private:
  int next_ = 0;
};

TEST(MemoryLogTest, RepeatsLinesAsTheyStandAndGivesPartsOfItsText) {
  MemoryLog log;
  Numbered shape;
  for (int i = 0; i < 3; ++i) log.Add(shape);
  // Many lines again, so that the lines move in memory while they are copied.
  for (int i = 0; i < 6; ++i) log.Repeat(0, log.lines().size());
  log.Add(shape);
  ASSERT_EQ(log.lines().size(), 3u * 64 + 1);
  EXPECT_EQ(log.lines()[3 * 63 + 2], "line 2");
  EXPECT_EQ(log.lines().back(), "line 3");
  EXPECT_EQ(log.Text(2, 4), "line 2\r\nline 0\r\n");
  EXPECT_EQ(log.Text().size(), 3u * 64 * 8 + 8);
}

}  // namespace
}  // namespace frq::testdata
