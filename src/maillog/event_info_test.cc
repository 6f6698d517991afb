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
    StoredEvent event = ParseEventInfo(c.content);
    EXPECT_EQ(event.keys, c.keys);
    EXPECT_EQ(event.in_row, c.in_row);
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

TEST(FormatEventInfoTest, WritesBothKeysWithOneBlankAndNoLineEnd) {
  EXPECT_EQ(FormatEventInfo({{712, 142310}, 1}), "712 142310");
  EXPECT_EQ(FormatEventInfo({{101, 5}, 1}), "101 5");
  EXPECT_EQ(FormatEventInfo({{-5, 0}, 1}), "-5 0");
  // The line in its row only when it is not the first.
  EXPECT_EQ(FormatEventInfo({{1216, 23203}, 2}), "1216 23203 2");
  // What is written reads back as it was.
  for (StoredEvent event : {StoredEvent{{1231, 235959}, 1}, StoredEvent{{0, 0}, 7},
                            StoredEvent{{-2147483647 - 1, -1}, 4294967295u}}) {
    EXPECT_EQ(ParseEventInfo(FormatEventInfo(event)), event);
  }
}

TEST(EventInfoFileTest, AMissingFileReadsAsNothing) {
  test::TempDir dir;
  FakePlatform platform;
  EXPECT_FALSE(ReadEventInfo(platform, "LOGEVENT.DAT").has_value());
  dir.Write("LOGEVENT.DAT", "712 142310 remark\r\n");
  std::optional<StoredEvent> event = ReadEventInfo(platform, "LOGEVENT.DAT");
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->keys, (EventKeys{712, 142310}));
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
