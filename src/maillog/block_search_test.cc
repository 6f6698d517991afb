// BlockSearch against a plain search of every line, for every block size: a match found once
// per block must tell the same lines as a search per line.
#include "maillog/block_search.h"

#include <gtest/gtest.h>

#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

TEST(BlockSearchTest, TellsTheSameLinesAsASearchOfEachLine) {
  const std::string needle = "Modem statistics:";
  std::string log;
  for (int i = 0; i < 60; ++i) {
    switch (i % 7) {
      case 0:
        log += "01/01 00:00:00 Modem statistics: here\r\n";
        break;
      case 1:
        log += "  Modem statistics:\r\n";
        break;  // after blanks
      case 2:
        log += std::string(250, 'x') + "Modem statistics:\r\n";
        break;  // beyond 255
      case 3:
        log += std::string(240, 'y') + "Modem statistics:\r\n";
        break;  // cut by 255
      case 4:
        log += "Modem statistics\r\n\r\n";
        break;  // no colon
      default:
        log += "01/01 00:00:0" + std::to_string(i % 10) + " Incoming call\r\n";
    }
  }
  test::TempDir dir;
  dir.Write("log", log);
  PosixPlatform platform;
  for (size_t block : {16, 64, 100, 300, 1 << 16}) {
    SCOPED_TRACE(block);
    std::unique_ptr<InputFile> file;
    ASSERT_EQ(platform.OpenRead("log", &file), 0);
    TextReader reader(*file, block);
    BlockSearch search(needle);
    std::string_view line;
    int lines = 0, found = 0;
    while (reader.NextLine(&line)) {
      bool expected = line.find(needle) != std::string_view::npos;
      EXPECT_EQ(search.In(reader, line), expected) << "line " << lines << ": " << line;
      ++lines;
      found += expected;
    }
    EXPECT_EQ(lines, 60);
    // Only cases 0 and 1 hold the whole text within their first 255 characters.
    EXPECT_EQ(found, 18);
  }
}

}  // namespace
}  // namespace frq
