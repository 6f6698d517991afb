// TextReader on real files: line ends, Ctrl-Z, long lines and block boundaries.
#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

std::vector<std::string> Lines(const std::string& content, size_t block, size_t max) {
  test::TempDir dir;
  dir.Write("f", content);
  PosixPlatform platform;
  std::unique_ptr<InputFile> file;
  EXPECT_EQ(platform.OpenRead("f", &file), 0);
  TextReader reader(*file, block);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(&line, max)) lines.emplace_back(line);
  return lines;
}

TEST(TextReaderTest, SplitsLinesAlikeForEveryBlockSize) {
  const std::string content = "one\r\ntwo\n\r\nthree\rstill three\r\nlast";
  const std::vector<std::string> expected = {"one", "two", "", "three\rstill three", "last"};
  for (size_t block : {1, 2, 3, 7, 64, 1 << 20}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(Lines(content, block, kLineMax), expected);
  }
}

TEST(TextReaderTest, CtrlZEndsTheFile) {
  EXPECT_EQ(Lines("a\r\nb\x1A"
                  "c\r\nd\r\n",
                  4, kLineMax),
            (std::vector<std::string>{"a", "b"}));
}

TEST(TextReaderTest, LongLinesAreCutButTheirRestIsPassedOver) {
  std::string longline(1000, 'x');
  for (size_t block : {5, 300, 1 << 20}) {
    SCOPED_TRACE(block);
    std::vector<std::string> lines = Lines(longline + "\r\nnext\r\n", block, 255);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "next");
  }
  // A CR LF that falls right behind the cut is still a line end, not text.
  EXPECT_EQ(Lines("abc\r\n", 2, 3), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(Lines("abcd\r\n", 2, 4), (std::vector<std::string>{"abcd"}));
}

TEST(TextReaderTest, WholeLinesReportTheirLineEnds) {
  test::TempDir dir;
  dir.Write("f", std::string(600, 'y') + "\nb\r\nc");
  PosixPlatform platform;
  std::unique_ptr<InputFile> file;
  ASSERT_EQ(platform.OpenRead("f", &file), 0);
  TextReader reader(*file, 16);
  std::string line;
  LineEnd end;
  ASSERT_TRUE(reader.ReadWholeLine(&line, &end));
  EXPECT_EQ(line, std::string(600, 'y'));
  EXPECT_EQ(end, LineEnd::kLf);
  ASSERT_TRUE(reader.ReadWholeLine(&line, &end));
  EXPECT_EQ(line, "b");
  EXPECT_EQ(end, LineEnd::kCrLf);
  ASSERT_TRUE(reader.ReadWholeLine(&line, &end));
  EXPECT_EQ(line, "c");
  EXPECT_EQ(end, LineEnd::kNone);
  EXPECT_FALSE(reader.ReadWholeLine(&line, &end));
}

TEST(TextReaderTest, SkipBlanksCrossesLineEnds) {
  test::TempDir dir;
  dir.Write("f", " \t\r\n\r\n   x y\r\n  \r\n");
  PosixPlatform platform;
  std::unique_ptr<InputFile> file;
  ASSERT_EQ(platform.OpenRead("f", &file), 0);
  TextReader reader(*file, 3);
  std::string_view line;
  ASSERT_TRUE(reader.SkipBlanks());
  ASSERT_TRUE(reader.ReadLine(&line));
  EXPECT_EQ(line, "x y");
  EXPECT_FALSE(reader.SkipBlanks());
}

}  // namespace
}  // namespace frq
