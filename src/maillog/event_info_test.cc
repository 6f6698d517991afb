// Tests of the event info file: what its text reads as, what is written, and that writing it
// never leaves it half done.
#include "maillog/event_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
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

TEST(EventInfoFileTest, WritingReplacesTheFileWhole) {
  test::TempDir dir;
  FakePlatform platform;
  ASSERT_EQ(WriteEventInfo(platform, "LOGEVENT.DAT", {712, 150209}), 0);
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), "712 150209");
  dir.Write("LOGEVENT.DAT", "1231 235959 and a much longer remark\r\nsecond line\r\n");
  dir.Write("FRQTY$!$.TMP", "left over from an interrupted run");
  ASSERT_EQ(WriteEventInfo(platform, "LOGEVENT.DAT", {101, 5}), 0);
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), "101 5");
  EXPECT_FALSE(dir.Exists("FRQTY$!$.TMP"));
}

struct FaultCase {
  FakeOp op;
  int err;
  int number;
};

// A node that keeps its event info file elsewhere through a symbolic link, or with its own
// permissions, keeps both.
TEST(EventInfoFileTest, WritingGoesThroughALinkAndKeepsThePermissions) {
  test::TempDir dir;
  dir.Write("state/LOGEVENT.DAT", "712 0");
  std::filesystem::permissions(dir.path() + "/state/LOGEVENT.DAT",
                               std::filesystem::perms(0640));
  std::filesystem::create_symlink("state/LOGEVENT.DAT", dir.path() + "/LOGEVENT.DAT");
  FakePlatform platform;
  ASSERT_EQ(WriteEventInfo(platform, "LOGEVENT.DAT", {712, 150209}), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/LOGEVENT.DAT"));
  EXPECT_EQ(dir.Read("state/LOGEVENT.DAT"), "712 150209");
  FileInfo info;
  ASSERT_EQ(platform.Stat("state/LOGEVENT.DAT", &info), 0);
  EXPECT_EQ(info.mode, 0640u);
  EXPECT_FALSE(dir.Exists("state/FRQTY$!$.TMP"));
}

TEST(EventInfoFileTest, AFailedWriteLeavesTheOldContent) {
  const std::vector<FaultCase> cases = {
      {FakeOp::kCreate, EACCES, kErrorAccessDenied}, {FakeOp::kWrite, ENOSPC, kErrorDiskWrite},
      {FakeOp::kSync, EIO, kErrorDiskWrite},         {FakeOp::kClose, EIO, kErrorDiskWrite},
      {FakeOp::kRename, EACCES, kErrorAccessDenied},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE("fault " + std::to_string(static_cast<int>(c.op)));
    test::TempDir dir;
    dir.Write("LOGEVENT.DAT", "712 142200");
    FakePlatform platform;
    // Renames are known by their target, every other operation by the file it works on.
    platform.FailOn(c.op, c.op == FakeOp::kRename ? "LOGEVENT" : "FRQTY", c.err);
    try {
      // A failed create is given back, every later failure ends the run.
      ThrowIfError(WriteEventInfo(platform, "LOGEVENT.DAT", {712, 150209}));
      ADD_FAILURE() << "written without an error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, c.number);
    }
    EXPECT_EQ(dir.Read("LOGEVENT.DAT"), "712 142200");
    EXPECT_FALSE(dir.Exists("FRQTY$!$.TMP"));
  }
}

}  // namespace
}  // namespace frq
