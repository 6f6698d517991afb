// The names of the error table, and the default for a number it does not name.
#include "platform/error_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace frq {
namespace {

TEST(ErrorNameTest, NamesTheNumbersOfTheTableAndDefaultsTheRest) {
  std::set<int> numbers;
  for (const ErrorTableEntry& entry : kErrorTable) {
    SCOPED_TRACE(entry.number);
    EXPECT_TRUE(numbers.insert(entry.number).second) << "named twice";
    EXPECT_EQ(ErrorName(entry.number), std::string("\"").append(entry.name).append("\""));
  }
  // The numbers a sysop meets most in the exit report, as they have always been.
  const std::vector<std::pair<int, std::string>> known = {
      {2, "\"File not found\""},    {3, "\"Path not found\""},     {5, "\"File access denied\""},
      {100, "\"Disk read error\""}, {101, "\"Disk write error\""}, {203, "\"Heap overflow error\""},
  };
  for (const auto& [number, name] : known) EXPECT_EQ(ErrorName(number), name) << number;
  for (int number : {0, 1, 103, kErrorBadNumber, 254, kErrorUnlistedBase + 22}) {
    EXPECT_EQ(ErrorName(number), "\"Non-descripted error-number\"") << number;
  }
}

}  // namespace
}  // namespace frq
