// The log cursor's line rule, read a line at a time and with the plain lines passed over a block
// at a time: both come to the same numbers and places.
#include "maillog/search_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/memory_input_file.h"

namespace frq {
namespace {

// A line as the cursor hands it out.
struct Seen {
  uint64_t number;
  std::string line;
  bool event_line;
  LinePlace place;  // for an event line
  bool operator==(const Seen&) const = default;
};

Seen SeenOf(const LogCursor& log) {
  return Seen{log.number(), std::string(log.line()), log.event_line(),
              log.event_line() ? log.Place() : LinePlace{}};
}

// Every line read with Next, and the number of the last.
std::vector<Seen> ReadEach(std::string_view text, uint64_t* last) {
  MemoryInputFile file(text, FileInfo{});
  LogCursor log(file);
  std::vector<Seen> seen;
  while (log.Next()) seen.push_back(SeenOf(log));
  *last = log.number();
  return seen;
}

// The lines handed out when every line that may be is passed over, the text of `stop` stopping
// the passes too: with PassPlain, lines with a "!" want a look; with PassLines (`every_line`)
// none does.
std::vector<Seen> ReadPassing(std::string_view text, const char* stop, bool every_line,
                              uint64_t* last, uint64_t* passed) {
  MemoryInputFile file(text, FileInfo{});
  LogCursor log(file);
  BlockSearch stops(stop != nullptr ? stop : "");
  std::vector<Seen> seen;
  *passed = 0;
  auto plain = [](std::string_view line) { return line.find('!') == std::string_view::npos; };
  for (;;) {
    BlockSearch* stopping = stop != nullptr ? &stops : nullptr;
    if (every_line) *passed += log.PassStatistics(stopping);
    *passed += every_line ? log.PassLines(stopping) : log.PassPlain(plain, stopping);
    if (!log.Next()) break;
    seen.push_back(SeenOf(log));
    // What the passes found out about the text of `stop` answers the lines read one by one.
    if (stop != nullptr) {
      EXPECT_EQ(stops.In(log.reader(), log.line()), log.line().find(stop) != std::string_view::npos)
          << log.line();
    }
  }
  *last = log.number();
  return seen;
}

std::string Repeat(const std::string& lines, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += lines;
  return text;
}

// For each of the 64 places of the 64 bytes that the passes look at together, a line that
// begins there with a blank (indented, then empty), after plain lines.
std::string BlankAtEveryPlace() {
  std::string text;
  for (size_t place = 0; place < 128; ++place) {
    text += "01/02 10:00:00 a\r\n01/02 10:00:01 b\r\n";
    const size_t at = text.size() + 17;  // behind the next line of 15 characters and more
    text += "01/02 10:00:02 " + std::string((place - at % 64 + 64) % 64, 'x') + "\r\n";
    text += place < 64 ? "  01/02 10:00:03 indented\r\n" : "\r\n";
  }
  return text;
}

// The two texts the passes stop at, each at every place of 64 bytes (so across their ends
// too), both in one 64 bytes, and lines that agree with them only in their first and last
// characters.
std::string TextsAtEveryPlace() {
  std::string text;
  auto pad_to = [&text](size_t place, size_t before) {
    const size_t at = text.size() + before;
    return std::string((place - at % 64 + 64) % 64, 'x');
  };
  for (size_t place = 0; place < 64; ++place) {
    text += "01/02 10:00:00 R_________g M_______________: Requestin odem statistics:\r\n";
    text += "01/02 10:00:01 " + pad_to(place, 15) + "Requesting A.ZIP, Modem statistics: too\r\n";
    text += "01/02 10:00:02 plain\r\n";
    text += "01/02 10:00:03 " + pad_to(place, 15) + "Modem statistics: v34\r\n";
    text += "  Tx rate 33600\r\n";
    text += "Requesting" + pad_to(place, 10) + "\r\nOK\r\n";
  }
  return text;
}

// A line with `needle` that ends `shift` bytes behind the end of the reader's first block
// (before it when negative), after plain lines, and plain lines behind it.
std::string TextAtBlockEnd(std::string_view needle, int shift) {
  const std::string plain = "01/02 10:00:00 plain line\r\n";
  const std::string with = "01/02 10:00:01 " + std::string(needle) + "\r\n";
  const size_t line_end = TextReader::kDefaultBlockSize + shift;
  std::string text;
  while (text.size() + plain.size() + 40 + with.size() < line_end) text += plain;
  text += "01/02 10:00:00 " + std::string(line_end - with.size() - text.size() - 17, 'x') + "\r\n";
  return text + with + Repeat(plain, 4);
}

TEST(LogCursorTest, PassingOverPlainLinesCountsAsReadingThem) {
  const std::string session =
      "01/02 10:00:00 Incoming call\r\n"
      "01/02 10:00:01 Requesting A.ZIP\r\n"
      "01/02 10:00:02 ZS A.ZIP 10 OK: 100 cps\r\n"
      "\r\n"
      "   01/02 10:00:03 indented ! wants a look\r\n"
      "01/02 10:00:04 \xFE End of call\r\n";
  const std::string statistics =
      "01/02 10:00:05 Modem statistics: v34\r\n"
      "OK right after the opening line\r\n"
      "  Tx rate 33600\r\n"
      "\r\n"
      "  OK indented\r\n"
      "01/02 10:00:06 Requesting in a block\r\n"
      "\x01OK after a control code\r\n"
      "O\r\n"
      "OK\r\n";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"a session with a blank and an indented line", session},
      {"statistics blocks, one opened by no line",
       session + statistics + "text Modem statistics:\n"},
      {"LF line ends and a long line", "01/02 10:00:00 a\n" + std::string(600, 'x') + "\nb\n"},
      {"a last line without its line end", session + "01/02 10:00:09 half"},
      {"a last line before a Ctrl-Z mark", session + "01/02 10:00:09 whole\x1A"},
      {"sessions across blocks of the reader",
       Repeat(session + Repeat("01/02 10:01:00 Remote: 2:5020/1\r\n", 40) + statistics, 300)},
      {"a line that begins with a blank at every place of 64 bytes", BlankAtEveryPlace()},
      {"the texts at every place of 64 bytes", TextsAtEveryPlace()},
  };
  for (const std::string_view needle : {kRequesting, kModemStatistics}) {
    for (int shift : {-3, -2, -1, 0, 1, 2, 3, 5, 9, 12, 17, 18, 19}) {
      cases.emplace_back(std::string(needle) + " at the end of a block, " + std::to_string(shift),
                         TextAtBlockEnd(needle, shift));
    }
  }
  for (const auto& [why, text] : cases) {
    SCOPED_TRACE(why);
    uint64_t last = 0;
    const std::vector<Seen> each = ReadEach(text, &last);
    for (const auto& [stop, every_line] : {std::pair<const char*, bool>{nullptr, false},
                                           {"Requesting", false},
                                           {nullptr, true},
                                           {"Requesting", true}}) {
      SCOPED_TRACE(every_line ? "PassLines" : "PassPlain");
      uint64_t passing_last = 0, passed = 0;
      const std::vector<Seen> handed = ReadPassing(text, stop, every_line, &passing_last, &passed);
      EXPECT_EQ(passing_last, last);
      EXPECT_EQ(handed.size() + passed, each.size());
      // What was handed out is what reading each line gave at those lines.
      size_t at = 0;
      for (const Seen& line : handed) {
        while (at < each.size() && each[at].number < line.number) ++at;
        ASSERT_LT(at, each.size());
        EXPECT_EQ(line, each[at++]);
      }
      // And every line that wants a look was handed out.
      for (const Seen& line : each) {
        bool wanted = (!every_line && line.line.find('!') != std::string::npos) ||
                      (stop != nullptr && line.line.find(stop) != std::string::npos);
        if (!wanted) continue;
        bool found = false;
        for (const Seen& h : handed) found = found || h == line;
        EXPECT_TRUE(found) << line.line;
      }
    }
  }
}

}  // namespace
}  // namespace frq
