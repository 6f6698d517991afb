// The fresh-event rule over sequences of event lines.
#include "maillog/fresh_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

// An event line of `keys` (of digits) written as the mailer writes them.
std::string LineOf(const EventKeys& keys) {
  auto digit = [](int32_t value, int32_t weight) {
    return static_cast<char>('0' + value / weight % 10);
  };
  std::string line = "00/00 00:00:00 Event";
  line[0] = digit(keys.date, 10);
  line[1] = digit(keys.date, 1);
  line[3] = digit(keys.date, 1000);
  line[4] = digit(keys.date, 100);
  line[6] = digit(keys.time, 100000);
  line[7] = digit(keys.time, 10000);
  line[9] = digit(keys.time, 1000);
  line[10] = digit(keys.time, 100);
  line[12] = digit(keys.time, 10);
  line[13] = digit(keys.time, 1);
  return line;
}

struct SequenceCase {
  std::string why;
  StoredEvent stored;
  std::vector<EventKeys> lines;
  int fresh;                  // index into lines; -1: no fresh event
  uint32_t fresh_in_row = 1;  // its line in its row
};

TEST(FreshEventTest, PicksTheFreshLineByThePlaceOfTheStoredEvent) {
  const std::vector<SequenceCase> cases = {
      {"the year turns after the stored event",
       {1231, 235000},
       {{1231, 234000}, {1231, 235000}, {101, 10}, {101, 20}},
       2},
      {"the year turns before the stored event: nothing before it is fresh",
       {101, 500},
       {{1231, 230000}, {1231, 235959}, {101, 100}, {101, 500}, {101, 600}},
       4},
      {"the year turns before and after it",
       {1231, 120000},
       {{1230, 0}, {1231, 110000}, {1231, 120000}, {101, 0}},
       3},
      {"nothing after the stored event", {712, 142310}, {{1231, 0}, {101, 0}, {712, 142310}}, -1},
      {"the stored keys absent: the first later line",
       {712, 142310},
       {{712, 142300}, {712, 142311}, {712, 142320}},
       1},
      {"the stored keys absent, the log rotated at New Year",
       {1231, 235201},
       {{101, 5}, {101, 9}},
       0},
      {"the stored keys absent, a log of the half year before: all old",
       {1231, 235201},
       {{703, 0}, {1001, 0}, {1231, 235200}},
       -1},
      {"the stored keys absent: a date just inside the half year after", {101, 0}, {{702, 0}}, 0},
      {"the stored keys absent: a date just outside it", {101, 0}, {{702, 1}}, -1},
      {"the clock set back after the stored event",
       {712, 142310},
       {{712, 142310}, {712, 90000}, {712, 90001}},
       1},
      {"the stored keys a year earlier as well: the last of them counts",
       {712, 142310},
       {{712, 142310}, {801, 0}, {101, 0}, {712, 142310}, {712, 142311}},
       4},
      {"the same second on several lines: the first of them is the stored one, the next fresh",
       {712, 142310},
       {{712, 142310}, {712, 142310}, {712, 142310}, {712, 142311}, {712, 142311}},
       1,
       2},
      {"... the second of them",
       {{712, 142310}, 2},
       {{712, 142310}, {712, 142310}, {712, 142310}, {712, 142311}},
       2,
       3},
      {"... the last of them: the next second is fresh",
       {{712, 142310}, 3},
       {{712, 142310}, {712, 142310}, {712, 142310}, {712, 142311}, {712, 142311}},
       3},
      {"a later row of the stored second that reaches the named line counts, a shorter one not",
       {{712, 142310}, 2},
       {{712, 142310},
        {712, 142310},
        {712, 142311},
        {712, 142310},
        {712, 142310},
        {712, 142312},
        {712, 142310},
        {712, 142313}},
       5},
      {"no row reaches the named line: the first later line",
       {{712, 142310}, 3},
       {{712, 142300}, {712, 142310}, {712, 142310}, {712, 142311}},
       3},
      {"the stored second again after other lines: behind its last line",
       {712, 142310},
       {{712, 142310}, {712, 142311}, {712, 142310}, {712, 142312}},
       3},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.why);
    FreshEventRule rule(c.stored);
    // The same lines as text, where the search passes over those the rule says it may: it must
    // come to the same places.
    FreshEventRule passing(c.stored);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      auto place = [&] { return LinePlace{c.lines[i], i * 10, i * 10 + 10, i + 1}; };
      rule.Take(c.lines[i], place);
      const std::string text = LineOf(c.lines[i]);
      if (!passing.Passes(text)) passing.Take(KeysOf(text), place);
    }
    EXPECT_EQ(passing.Fresh(), rule.Fresh());
    EXPECT_EQ(passing.LastStored(), rule.LastStored());
    if (c.fresh < 0) {
      EXPECT_FALSE(rule.Fresh());
    } else {
      ASSERT_TRUE(rule.Fresh());
      EXPECT_EQ(rule.Fresh()->number, static_cast<uint64_t>(c.fresh) + 1);
      EXPECT_EQ(rule.Fresh()->keys, c.lines[static_cast<size_t>(c.fresh)]);
      EXPECT_EQ(rule.Fresh()->in_row, c.fresh_in_row);
    }
  }
}

}  // namespace
}  // namespace frq

namespace frq {
namespace {

// Lines whose date columns are not all digits can still have the stored keys: the search passes
// over none of them, over no line of the stored keys, and over no event line before the rule
// knows whether its date may be later (for a line of the stored date: before it knows of a
// later line).
TEST(FreshEventTest, PassesOverNoLineThatMayMatter) {
  struct Case {
    std::string why;
    std::string taken;  // a line the rule has taken before, or none
    std::string line;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"no event line", "", "Modem initialised: ATZ", true},
      {"shorter than its keys", "", "12/10 00:00", true},
      {"a date not known yet", "", "01/09 00:00:00 Event", false},
      {"a date known to be earlier", "01/09 00:00:00 Event", "01/09 00:00:00 Event", true},
      {"a later line known", "13/10 00:00:00 Event", "13/10 00:00:00 Event", true},
      {"the stored date", "", "12/10 23:59:59 Event", false},
      {"the stored date, an earlier line known", "01/09 00:00:00 Event", "12/10 23:59:59 Event",
       false},
      {"the stored date, a later line known", "13/10 00:00:00 Event", "12/10 23:59:59 Event", true},
      {"the stored keys, a later line known", "13/10 00:00:00 Event", "12/10 00:00:00 Event",
       false},
      {"the stored keys through a month column that is no digit", "", "12/0: 00:00:00 Event",
       false},
      {"a month column that is no digit", "12/ 1 00:00:00 Event", "12/ 1 00:00:00 Event", false},
  };
  const StoredEvent stored{{1012, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FreshEventRule rule(stored);
    if (!c.taken.empty()) rule.Take(KeysOf(c.taken), [] { return LinePlace{}; });
    EXPECT_EQ(rule.Passes(c.line), c.passes);
  }
}

}  // namespace
}  // namespace frq
