// Tests of the owed counts: what a list is owed adds up (and stops at the highest count), the
// file reads back what was written, odd directory names included, and a file that is not whole
// or was edited into something else is refused.
#include "filelist/owed_counts.h"

#include <gtest/gtest.h>

#include <string_view>

#include "filelist/record_seal.h"

namespace frq {
namespace {

FreqTally TallyOf(std::initializer_list<std::pair<const char*, uint32_t>> entries) {
  FreqTally tally;
  for (const auto& [name, count] : entries) tally.Put(name, count);
  return tally;
}

TEST(OwedCountsTest, CountsOfAListAddUpAndStopAtTheHighestCount) {
  OwedCounts owed;
  owed.Add("FILES\\", TallyOf({{"A.ZIP", 2}, {"B.ZIP", kMaxCount - 1}}));
  owed.Add("FILES\\", TallyOf({{"A.ZIP", 3}, {"B.ZIP", 5}}));
  owed.Add("OTHER\\", TallyOf({{"A.ZIP", 1}}));
  owed.Add("EMPTY\\", FreqTally{});  // nothing owed: no entry
  const OwedCounts::Lists expected = {
      {"FILES\\", {{"A.ZIP", 5}, {"B.ZIP", kMaxCount}}},
      {"OTHER\\", {{"A.ZIP", 1}}},
  };
  EXPECT_EQ(owed.lists(), expected);
  const FreqTally tally = owed.TallyOf("FILES\\");
  ASSERT_NE(tally.Find("B.ZIP"), nullptr);
  EXPECT_EQ(tally.Find("B.ZIP")->count, kMaxCount);
  EXPECT_TRUE(owed.TallyOf("NONE\\").empty());
}

TEST(OwedCountsTest, ReadsBackWhatWasWritten) {
  OwedCounts owed;
  owed.Add("C:\\FILES\\", TallyOf({{"NODELIST.Z12", 2}, {"A.ZIP", 1}}));
  owed.Add("odd\tname%20\r\n\\", TallyOf({{"X.ZIP", 7}}));
  std::optional<OwedCounts> back = OwedCounts::Parse(owed.Format());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->lists(), owed.lists());
  std::optional<OwedCounts> none = OwedCounts::Parse(OwedCounts{}.Format());
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

TEST(OwedCountsTest, AFileThatIsNotWholeOrEditedIsRefused) {
  const std::string head = "frqtally-owed 1\n";
  // A line as the program seals it, so that each case is refused for what it holds.
  auto sealed = [](std::string_view line) { return SealLine(line) + "\n"; };
  OwedCounts owed;
  FreqTally tally;
  tally.Put("A.ZIP", 17);
  owed.Add("FILES\\", tally);
  std::string edited = owed.Format();
  edited[edited.find("17")] = '2';
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another first line", "frqtally-owed 2\n" + sealed("FILES\\\tA.ZIP\t1")},
      {"a last line without its end", head + SealLine("FILES\\\tA.ZIP\t1")},
      {"a line without its seal", head + "FILES\\\tA.ZIP\t1\n"},
      {"an edited count", edited},
      {"a name without its count", head + sealed("FILES\\\tA.ZIP")},
      {"a count that is no number", head + sealed("FILES\\\tA.ZIP\tone")},
      {"a negative count", head + sealed("FILES\\\tA.ZIP\t-1")},
      {"no directory", head + sealed("\tA.ZIP\t1")},
      {"a damaged escape", head + sealed("FILES%G\\\tA.ZIP\t1")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(OwedCounts::Parse(c.text).has_value()) << c.why;
  }
}

}  // namespace
}  // namespace frq
