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
};

TEST(ParseEventInfoTest, ReadsTwoSignedKeys) {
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
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE("content \"" + c.content + "\"");
    EventKeys keys = ParseEventInfo(c.content);
    EXPECT_EQ(keys.date, c.keys.date);
    EXPECT_EQ(keys.time, c.keys.time);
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
  EXPECT_EQ(FormatEventInfo({712, 142310}), "712 142310");
  EXPECT_EQ(FormatEventInfo({101, 5}), "101 5");
  EXPECT_EQ(FormatEventInfo({-5, 0}), "-5 0");
  // What is written reads back as it was.
  for (EventKeys keys :
       {EventKeys{1231, 235959}, EventKeys{0, 0}, EventKeys{-2147483647 - 1, -1}}) {
    EventKeys back = ParseEventInfo(FormatEventInfo(keys));
    EXPECT_EQ(back.date, keys.date);
    EXPECT_EQ(back.time, keys.time);
  }
}

TEST(EventInfoFileTest, AMissingFileReadsAsNothing) {
  test::TempDir dir;
  FakePlatform platform;
  EXPECT_FALSE(ReadEventInfo(platform, "LOGEVENT.DAT").has_value());
  dir.Write("LOGEVENT.DAT", "712 142310 remark\r\n");
  std::optional<EventKeys> keys = ReadEventInfo(platform, "LOGEVENT.DAT");
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(keys->date, 712);
  EXPECT_EQ(keys->time, 142310);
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
