// Tests of the event info file: what its text reads as, and what the stored keys read back as.
#include "maillog/event_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

struct ParseCase {
  std::string content;
  EventKeys keys;
  uint32_t in_row = 1;
};

TEST(ParseEventInfoTest, ReadsTwoSignedKeysAndTheLineInTheirRow) {
  const std::vector<ParseCase> cases = {
      {"712 142310", {712, 142310}},
      {"", {0, 0}},
      {"   \r\n\r\n", {0, 0}},
      {"712", {712, 0}},
      {"712 ", {712, 0}},
      {"  712\r\n\r\n  142310\r\n", {712, 142310}},
      {"712\t142310", {712, 142310}},
      // After the second key the rest of its line and every later line are ignored.
      {"712 142310 last call from 2:5020/1\r\nanything, even x y\r\n", {712, 142310}},
      {"+712 -5", {712, -5}},
      {"0712 000005", {712, 5}},
      {"-2147483648 2147483647", {-2147483647 - 1, 2147483647}},
      // A Ctrl-Z ends the file.
      {"712\x1A 142310", {712, 0}},
      // The third number: a word of digits, from 1 up, on the line of the second key.
      {"1216 23203 2", {1216, 23203}, 2},
      {"1216 23203\t 12 remark\r\n", {1216, 23203}, 12},
      {"1216\r\n23203 4294967295", {1216, 23203}, 4294967295u},
      {"1216 23203 1", {1216, 23203}, 1},
      {"1216 23203 0", {1216, 23203}, 1},
      {"1216 23203 4294967296", {1216, 23203}, 1},
      {"1216 23203 +2", {1216, 23203}, 1},
      {"1216 23203 -2", {1216, 23203}, 1},
      {"1216 23203 2x", {1216, 23203}, 1},
      {"1216 23203\r\n2", {1216, 23203}, 1},
      {"1216 23203 \x1A"
       "2",
       {1216, 23203},
       1},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("content \"" + c.content + "\"");
    StoredEvent event = ParseEventInfo(c.content)[0].event;
    EXPECT_EQ(event.keys, c.keys);
    EXPECT_EQ(event.in_row, c.in_row);
  }
}

// The lines of a node of several logs: each names its log; the first one is read as above.
TEST(ParseEventInfoTest, ReadsTheLineOfEachLog) {
  struct Case {
    std::string content;
    std::vector<EventInfoLine> lines;
  };
  const Case cases[] = {
      {"712 142310", {{{{712, 142310}, 1}, ""}}},
      {"712 142310 T-MAIL.LOG\r\n1216 23203 2 LINE2\\T-MAIL.LOG\r\n",
       {{{{712, 142310}, 1}, "T-MAIL.LOG"}, {{{1216, 23203}, 2}, "LINE2\\T-MAIL.LOG"}}},
      // A log named by digits follows the line in its row.
      {"712 142310 1 2\r\n", {{{{712, 142310}, 1}, "2"}}},
      // A later line that does not begin with two keys is passed over, and raises no error.
      {"712 142310 A.LOG\r\nx y\r\n\r\n 101\t5 B.LOG\n713 x C.LOG\r\n101",
       {{{{712, 142310}, 1}, "A.LOG"}, {{{101, 5}, 1}, "B.LOG"}}},
      // A remark on the first line reads as the log it names.
      {"712 142310  last call \r\nanything, even x y\r\n", {{{{712, 142310}, 1}, "last call"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("content \"" + c.content + "\"");
    EXPECT_EQ(ParseEventInfo(c.content), c.lines);
  }
}

TEST(EventsOfLogsTest, EachLogTakesItsLineAndTheFirstOneALineThatNamesNoLog) {
  const StoredEvent a{{712, 142310}, 1}, b{{1216, 23203}, 2}, other{{101, 5}, 1};
  struct Case {
    const char* why;
    std::vector<EventInfoLine> lines;
    std::vector<std::string> logs;
    std::vector<std::optional<StoredEvent>> events;
  };
  const Case cases[] = {
      {"a node of one log", {{a, ""}}, {"T-MAIL.LOG"}, {a}},
      {"a second log added", {{a, ""}}, {"T-MAIL.LOG", "LINE2.LOG"}, {a, std::nullopt}},
      {"two logs, in any order and letter case",
       {{a, "A.LOG"}, {b, "b.log"}},
       {"B.LOG", "A.LOG"},
       {b, a}},
      {"a log removed: its line is dropped", {{a, "A.LOG"}, {b, "B.LOG"}}, {"B.LOG"}, {b}},
      {"the first log renamed takes the first line, which names no log given",
       {{a, "OLD.LOG"}, {b, "B.LOG"}},
       {"NEW.LOG", "B.LOG"},
       {a, b}},
      {"the first line's log given later: the first log has none",
       {{a, "A.LOG"}, {other, "C.LOG"}},
       {"NEW.LOG", "A.LOG"},
       {std::nullopt, a}},
      {"a remark on a one-log node's line", {{a, "last"}}, {"T-MAIL.LOG"}, {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EventsOfLogs(c.lines, c.logs), c.events);
  }
}

TEST(ParseEventInfoTest, ANonNumberIsRunTimeError106) {
  const std::vector<std::string> contents = {
      "abc 142310",    "712,142310",      "712, 142310", "712 x",  "712 142310x", "7l2 142310",
      "+ 712 5",       "- 712 5",         "+",           "-",      "++712 5",     "+-712 5",
      "-+712 5",       "--712 5",         "712 +-5",     "0x1F 5", "$1F 5",       "2147483648 0",
      "-2147483649 0", "712 99999999999",
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE("content \"" + content + "\"");
    try {
      ParseEventInfo(content);
      ADD_FAILURE() << "read without an error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, kErrorBadNumber);
    }
  }
}

std::string Formatted(const StoredEvent& event) { return FormatEventInfo({{event, ""}}); }

TEST(FormatEventInfoTest, WritesBothKeysWithOneBlankAndNoLineEnd) {
  EXPECT_EQ(Formatted({{712, 142310}, 1}), "712 142310");
  EXPECT_EQ(Formatted({{101, 5}, 1}), "101 5");
  EXPECT_EQ(Formatted({{-5, 0}, 1}), "-5 0");
  // The line in its row only when it is not the first.
  EXPECT_EQ(Formatted({{1216, 23203}, 2}), "1216 23203 2");
  // What is written reads back as it was.
  for (StoredEvent event : {StoredEvent{{1231, 235959}, 1}, StoredEvent{{0, 0}, 7},
                            StoredEvent{{-2147483647 - 1, -1}, 4294967295u}}) {
    EXPECT_EQ(ParseEventInfo(Formatted(event))[0].event, event);
  }
}

TEST(FormatEventInfoTest, WritesALineWithItsLogForEachLogOfSeveral) {
  const std::vector<EventInfoLine> lines = {{{{712, 142310}, 1}, "T-MAIL.LOG"},
                                            {{{1216, 23203}, 2}, "LINE2\\T-MAIL.LOG"},
                                            {{{101, 5}, 1}, "2"}};
  const std::string text = FormatEventInfo(lines);
  EXPECT_EQ(text, "712 142310 T-MAIL.LOG\r\n1216 23203 2 LINE2\\T-MAIL.LOG\r\n101 5 1 2\r\n");
  EXPECT_EQ(ParseEventInfo(text), lines);
}

TEST(EventInfoFileTest, AMissingFileReadsAsNothing) {
  test::TempDir dir;
  FakePlatform platform;
  EXPECT_FALSE(ReadEventInfo(platform, "LOGEVENT.DAT").has_value());
  dir.Write("LOGEVENT.DAT", "712 142310 remark\r\n");
  std::optional<std::vector<EventInfoLine>> lines = ReadEventInfo(platform, "LOGEVENT.DAT");
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ((*lines)[0].event.keys, (EventKeys{712, 142310}));
}

TEST(NoEventProblemTest, ShowsTheFirstLineWithoutItsBlanksCutShort) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hello\n", "hello"},
      {"  12,5 142310 \t\r\n712 0", "12,5 142310"},
      {"x\x1a"
       "712 0",
       "x"},
      {std::string(50, 'a'), std::string(40, 'a') + "..."},
  };
  for (const auto& [content, shown] : cases) {
    SCOPED_TRACE(content);
    EXPECT_EQ(NoEventProblem("C:\\FIDO\\LOGEVENT.DAT", content),
              "C:\\FIDO\\LOGEVENT.DAT holds no event (\"" + shown +
                  "\"): delete it to count the whole log again");
  }
}

}  // namespace
}  // namespace frq
