// The log writer: lines as a reader sees them, the size limit, and the event to store.
#include "testdata/log_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "testdata/memory_log.h"

namespace frq::testdata {
namespace {

// A session at 12/07 14:23 that requests a mask for A.ZIP and is sent it; then a statistics
// block, whose head and undated lines are no events.
void Session(LogWriter& log, int minute) {
  log.clock().Set(LogClock::At(12, 7, 14, minute, 0));
  log.Line("Incoming call");
  log.RequestLine("a*.*", "A.ZIP");
  log.TransferLine({.protocol = Protocol::kJanus, .name = "A.ZIP", .size = 77, .result = "9 cps"});
  log.TransferLine({.name = "B.ZIP", .ok = false, .result = "aborted"});
  log.SessionEndLine(" End of call");
  log.clock().Advance(kMsPerSecond);
  log.StatisticsHeadLine();
  log.UndatedLine("OK");
}

TEST(LogWriterTest, WritesLinesAsTheMailerDoesAndCountsWhatAReaderCounts) {
  const std::string text = ScriptedLog([](LogWriter& log) {
    Session(log, 23);
    EXPECT_EQ(log.counts().lines, 7u);
    EXPECT_EQ(log.counts().requests, 1u);
    EXPECT_EQ(log.counts().statistics_blocks, 1u);
    EXPECT_EQ(log.deliveries().counted(), (Deliveries{{"A.ZIP", 1}}));
    ASSERT_TRUE(log.EventToStore());
    // The last event is the session end line, not the statistics block after it.
    EXPECT_EQ(log.EventToStore()->date_key, 712);
    EXPECT_EQ(log.EventToStore()->time_key, 142300);
  });
  EXPECT_EQ(text,
            "12/07 14:23:00 Incoming call\r\n"
            "12/07 14:23:00 Requesting a*.*\r\n"
            "12/07 14:23:00 JS A.ZIP 77 OK: 9 cps\r\n"
            "12/07 14:23:00 ZS B.ZIP 1000 aborted\r\n"
            "12/07 14:23:00 \xFE End of call\r\n"
            "12/07 14:23:01 Modem statistics:\r\n"
            "OK\r\n");
}

// Hydra's tags, and the session mark of a log kept as UTF-8, which ends the session all the same.
TEST(LogWriterTest, WritesHydraTagsAndTheUtf8Mark) {
  StringSink sink;
  LogWriter log(sink, {.session_mark = kUtf8Mark});
  log.clock().Set(LogClock::At(16, 12, 2, 32, 3));
  log.RequestLine("error.txt");
  log.TransferLine({.protocol = Protocol::kHydra,
                    .direction = Direction::kReceive,
                    .name = "error.txt",
                    .size = 9,
                    .result = "0:01"});
  log.TransferLine(
      {.protocol = Protocol::kHydra, .name = "error.txt", .size = 250, .result = "0:01, 250 cps"});
  log.SessionEndLine(" Done");
  log.Flush();
  EXPECT_EQ(sink.text(),
            "16/12 02:32:03 Requesting error.txt\r\n"
            "16/12 02:32:03 HR-16 error.txt 9 OK: 0:01\r\n"
            "16/12 02:32:03 HS-16 error.txt 250 OK: 0:01, 250 cps\r\n"
            "16/12 02:32:03 \xE2\x96\xA0 Done\r\n");
  EXPECT_EQ(log.deliveries().counted(), (Deliveries{{"ERROR.TXT", 1}}));
}

TEST(LogWriterTest, EndsTheLogAtTheFirstLineEndPastItsSize) {
  for (uint64_t limit : {0, 1, 29, 30, 31, 99, 100, 101, 250}) {
    SCOPED_TRACE(limit);
    StringSink sink;
    LogWriter log(sink, {.size_limit = limit});
    for (int minute = 0; minute < 3; ++minute) Session(log, minute);
    log.Flush();
    const uint64_t size = sink.text().size();
    EXPECT_EQ(size, log.counts().bytes);
    // The log holds whole lines only: it stops at the first line end at or past the limit.
    EXPECT_TRUE(size == 0 || sink.text().ends_with("\r\n"));
    EXPECT_GE(size, limit);
    const size_t last_line = sink.text().rfind("\r\n", size < 2 ? 0 : size - 3);
    EXPECT_TRUE(size == 0 || last_line == std::string::npos || last_line + 2 < limit);
    // Dropped lines count for nothing: the first delivery is the third line, which ends at 100.
    EXPECT_EQ(log.deliveries().pending() + log.deliveries().total(), size >= 100 ? 1u : 0u);
  }
}

TEST(LogWriterTest, RefusesALineLongerThanALogLine) {
  StringSink sink;
  LogWriter log(sink);
  log.Begin();
  log.Str(std::string(LogWriter::kMaxLine, 'x'));
  EXPECT_THROW(log.End(), std::length_error);
}

// The event to store for a tail: the last event line before it, named in its row, so that a run
// takes all of the tail and nothing before it.
TEST(LogWriterTest, StoresTheLastEventBeforeTheNewTail) {
  struct Case {
    const char* why;
    uint64_t tail;
    bool stored;
    int time_key;
    int in_row = 1;
  };
  // Three sessions at 14:00, 14:01 and 14:02, of 206 bytes each; the last one's event lines
  // end at bytes 442, 474, 512, 550 and 580.
  const Case cases[] = {
      {"no tail: the log's last event, the fifth of its second", 0, true, 140200, 5},
      {"the last statistics block: the last event before it", 38, true, 140200, 5},
      {"the last session: the event before it", 206, true, 140100, 5},
      {"inside the last session: the second line of its second", 144, true, 140200, 2},
      {"the whole log", 618, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StringSink sink;
    LogWriter log(sink, {.size_limit = 618, .new_tail = c.tail});
    for (int minute = 0; minute < 3; ++minute) Session(log, minute);
    ASSERT_EQ(log.counts().bytes, 618u);
    ASSERT_EQ(log.EventToStore().has_value(), c.stored);
    if (c.stored) {
      EXPECT_EQ(log.EventToStore()->date_key, 712);
      EXPECT_EQ(log.EventToStore()->time_key, c.time_key);
      EXPECT_EQ(log.EventToStore()->in_row, c.in_row);
    }
  }
}

}  // namespace
}  // namespace frq::testdata
