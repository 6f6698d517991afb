// Tests of the freq tally: counting, finding each name, the full tally, and names a written-out
// tally brings back, however many.
#include "filelist/freq_tally.h"

#include <gtest/gtest.h>

#include <string>

namespace frq {
namespace {

// The name of the n-th file: "F" and 7 give "F7", and with an extension "F7.ZIP". Appended
// rather than written as "F" + std::to_string(n), which g++ 12's optimiser reports with a false
// -Wrestrict warning in a Release build.
std::string Numbered(const char* prefix, size_t n, const char* extension = "") {
  std::string name(prefix);
  name.append(std::to_string(n)).append(extension);
  return name;
}

TEST(FreqTallyTest, CountsEachNameAndIsFullAtItsCapacity) {
  FreqTally tally;
  EXPECT_EQ(tally.Find("A.ZIP"), nullptr);
  for (size_t i = 1; i < FreqTally::kCapacity; ++i) {
    EXPECT_FALSE(tally.Count(Numbered("F", i, ".ZIP")));
  }
  EXPECT_FALSE(tally.Count("F1.ZIP"));  // a name it holds takes no new entry
  EXPECT_TRUE(tally.Count("LAST.ZIP"));
  EXPECT_EQ(tally.size(), FreqTally::kCapacity);
  ASSERT_NE(tally.Find("F1.ZIP"), nullptr);
  EXPECT_EQ(tally.Find("F1.ZIP")->count, 2);
  EXPECT_EQ(tally.Find("F148.ZIP")->count, 1);
  EXPECT_EQ(tally.Find("F1.ZI"), nullptr);
  EXPECT_EQ(tally.Find("f1.zip"), nullptr);  // names are upper-cased before they come here
  tally.Clear();
  EXPECT_TRUE(tally.empty());
  EXPECT_EQ(tally.Find("F1.ZIP"), nullptr);
  EXPECT_FALSE(tally.Count("F1.ZIP"));
  EXPECT_EQ(tally.Find("F1.ZIP")->count, 1);
}

TEST(FreqTallyTest, NamesPutBackAreFoundHoweverManyAndTheFirstOfTwinsCounts) {
  FreqTally tally;
  for (size_t i = 0; i < 5000; ++i) tally.Put(Numbered("N", i), static_cast<uint16_t>(i));
  tally.Put("N7", 1);
  EXPECT_EQ(tally.size(), 5001u);
  for (size_t i = 0; i < 5000; i += 499) {
    const TallyEntry* entry = tally.Find(Numbered("N", i));
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->count, i);
  }
  EXPECT_EQ(tally.Find("N7"), &tally.entries()[7]);
  tally.Count("N7");
  EXPECT_EQ(tally.entries()[7].count, 8);
  EXPECT_EQ(tally.entries()[5000].count, 1);
}

// A count goes on past 16 bits and stops at the highest count; it never rolls over.
TEST(FreqTallyTest, CountsStopAtTheHighestCount) {
  FreqTally tally;
  tally.Put("W", 65535);
  tally.Count("W");
  EXPECT_EQ(tally.Find("W")->count, 65536u);
  tally.Put("MAX", kMaxCount - 1);
  tally.Count("MAX");
  tally.Count("MAX");
  EXPECT_EQ(tally.Find("MAX")->count, kMaxCount);
  tally.Put("OVER", 4294967295u);
  EXPECT_EQ(tally.Find("OVER")->count, kMaxCount);
}

}  // namespace
}  // namespace frq
