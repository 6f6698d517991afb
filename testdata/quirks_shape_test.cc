// The quirks sessions hold every quirk they promise, which the tests of cut, grown and
// rotated logs rely on to meet them.
#include "testdata/quirks_shape.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testdata/memory_log.h"

namespace frq::testdata {
namespace {

// Builds one log of 300 sessions from a fixed seed and proves that each quirk in a table turns up
// at least once. The helpers read a line by column: "DD/MM hh:mm:ss " fills the first 15
// characters and the text starts at index 15, so a line shorter than that must not reach them
// (compare would throw). A quirk is a test on two neighbouring dated lines; the loop walks the log
// once, remembers the last dated line and counts the hits for the checks at the end.
bool Begins(const std::string& line, const std::string& text) {
  return line.compare(15, text.size(), text) == 0;
}
// True for sends alone: the second letter of the tag is S for a file sent, as in HS-16, and R for
// one received.
bool IsTransfer(const std::string& line) {
  return line.size() > 17 && (line[15] == 'Z' || line[15] == 'J' || line[15] == 'H') &&
         line[16] == 'S';
}
bool IsRequest(const std::string& line) { return Begins(line, "Requesting "); }
bool IsEnd(const std::string& line) { return Begins(line, "\xFE"); }
// MM/DD hh:mm:ss, which sorts as the date and time keys do.
std::string Key(const std::string& line) {
  // Month goes before day so that plain string order is time order within a year: "31/12 23:59:58"
  // gives "123123:59:58", and "01/01 00:00:05" gives the smaller "010100:00:05".
  return line.substr(3, 2) + line.substr(0, 2) + line.substr(6, 8);
}
// The second of the year a line shows (a year of 365 days).
int64_t Second(const std::string& line) {
  // Days before the first of each month: 01/03 gives 59 + 1 - 1 = 59 whole days, as February has
  // 28.
  static constexpr int kStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int day = std::stoi(line.substr(0, 2)), month = std::stoi(line.substr(3, 2));
  return ((kStart[month - 1] + day - 1) * 24 + std::stoi(line.substr(6, 2))) * int64_t{3600} +
         std::stoi(line.substr(9, 2)) * int64_t{60} + std::stoi(line.substr(12, 2));
}

TEST(QuirksShapeTest, SessionsHoldEveryQuirk) {
  // 364 days after 01/01 is 31/12 00:00:00, which puts New Year near the start of the log.
  QuirksShape shape(3, int64_t{364} * 86400, {"A.ZIP", "B.ZIP", "C.ZIP"});
  // The same-second request and the long downtime in the table below depend on these options.
  shape.set_options({.same_second_request = true, .clock_set_back = true, .mailer_killed = true});
  MemoryLog log;
  for (int i = 0; i < 300; ++i) log.Add(shape);
  // Each quirk, told by a dated line and the dated line before it.
  const std::map<std::string, bool (*)(const std::string&, const std::string&)> quirks = {
      {"a session cut off without its end line",
       [](const std::string& before, const std::string& line) {
         // A call straight after a request or a send means that no end line came between them.
         return Begins(line, "Incoming call") && (IsTransfer(before) || IsRequest(before));
       }},
      {"a session that ends before its transfers",
       [](const std::string& before, const std::string& line) {
         return IsEnd(line) && IsRequest(before);
       }},
      {"a request after the first transfer",
       [](const std::string& before, const std::string& line) {
         return IsRequest(line) && IsTransfer(before);
       }},
      {"a statistics block between requests and transfers",
       [](const std::string& before, const std::string& line) {
         return Begins(line, "Modem statistics:") && IsRequest(before);
       }},
      {"a remote text that names a statistics block",
       [](const std::string&, const std::string& line) {
         return Begins(line, "System: Modem statistics:");
       }},
      {"a request in the second of the line before",
       [](const std::string& before, const std::string& line) {
         return IsRequest(line) && Begins(before, "System:") && Key(line) == Key(before);
       }},
      {"a Hydra send",
       [](const std::string&, const std::string& line) { return Begins(line, "HS-16 "); }},
      {"a file received between the sends",
       [](const std::string& before, const std::string& line) {
         return line.size() > 17 && line[16] == 'R' && IsTransfer(before);
       }},
      {"a session cut off, and the node down for more than a day",
       [](const std::string& before, const std::string& line) {
         // Seconds count from 01/01, so a wait that crosses New Year makes the number fall and is
         // not counted here.
         return (IsTransfer(before) || IsRequest(before)) && Second(line) > Second(before) + 86400;
       }},
      {"the date and time going back (New Year, the clock set back)",
       [](const std::string& before, const std::string& line) { return Key(line) < Key(before); }},
  };
  std::map<std::string, int> met;
  std::string before;
  for (const std::string& line : log.lines()) {
    // The size check comes first: it keeps line[2] within an empty or short line and keeps such
    // lines away from Begins. Skipped lines leave `before` alone, so it stays the last dated line.
    if (line.size() < 15 || line[2] != '/') continue;  // the lines of a statistics block
    // The first dated line has nothing before it, and the tests would throw on an empty `before`.
    // The entry in `met` is made even when nothing matches.
    for (const auto& [quirk, is] : quirks) met[quirk] += !before.empty() && is(before, line);
    before = line;
  }
  // EXPECT rather than ASSERT, so one run names all the quirks that are absent.
  for (const auto& [quirk, is] : quirks) EXPECT_GT(met[quirk], 0) << quirk;
}

}  // namespace
}  // namespace frq::testdata
