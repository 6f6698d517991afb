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

// Under CtrlZ::kOnlyAsMark a Ctrl-Z ends the text only where nothing but Ctrl-Z and line ends
// follow it; a last line without its line end is told apart from one that ends. (The final run
// of Ctrl-Z and line ends must fit in a block to be held back: the blocks here are that long.)
TEST(TextReaderTest, ACtrlZIsAMarkOnlyAtTheEnd) {
  struct Case {
    const char* why;
    std::string content;
    std::vector<std::string> lines;
    bool last_ended;
  };
  const Case cases[] = {
      {"inside a line",
       "a\x1A"
       "b\r\nc\r\n",
       {"a\x1A"
        "b",
        "c"},
       true},
      {"at a line start, text after it",
       "a\r\n\x1A"
       "b\r\n",
       {"a",
        "\x1A"
        "b"},
       true},
      {"followed by a blank", "a\x1A \r\n", {"a\x1A "}, true},
      {"the mark after the last line end", "a\r\nb\r\n\x1A", {"a", "b"}, true},
      {"the mark right after a line, line ends and more marks after it",
       "a\r\nb\x1A\r\n\x1A\x1A\n",
       {"a", "b"},
       true},
      {"a last line without its line end", "a\r\nb", {"a", "b"}, false},
      {"a last line ending in CR only", "a\r\nb\r", {"a", "b\r"}, false},
      {"a Ctrl-Z that text follows after line ends",
       "a\x1A\r\n\r\nb\r\n",
       {"a\x1A", "", "b"},
       true},
  };
  for (const Case& c : cases) {
    for (size_t block : {7, 8, 9, 1 << 16}) {
      SCOPED_TRACE(std::string(c.why) + ", block " + std::to_string(block));
      test::TempDir dir;
      dir.Write("f", c.content);
      PosixPlatform platform;
      std::unique_ptr<InputFile> file;
      ASSERT_EQ(platform.OpenRead("f", &file), 0);
      TextReader reader(*file, block, CtrlZ::kOnlyAsMark);
      std::vector<std::string> lines;
      std::string_view line;
      while (reader.ReadLine(&line)) lines.emplace_back(line);
      EXPECT_EQ(lines, c.lines);
      EXPECT_FALSE(reader.unended());
      // Whole lines only: a last line still being written is left unread, and said so.
      std::unique_ptr<InputFile> again;
      ASSERT_EQ(platform.OpenRead("f", &again), 0);
      TextReader whole(*again, block, CtrlZ::kOnlyAsMark, true);
      std::vector<std::string> whole_lines;
      while (whole.ReadLine(&line)) whole_lines.emplace_back(line);
      std::vector<std::string> expected = c.lines;
      if (!c.last_ended) expected.pop_back();
      EXPECT_EQ(whole_lines, expected);
      EXPECT_EQ(whole.unended(), !c.last_ended);
    }
  }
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
