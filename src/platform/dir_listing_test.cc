// Tests of the directory listing's entries by first character as names come and go.
#include "platform/dir_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

// Asks the listing anew on each call, so it sees lists made again after a change.
std::vector<std::string> NamesStartingWith(const DirListing& listing, char first) {
  std::vector<std::string> names;
  for (const DirEntry* entry : listing.StartingWith(first)) names.push_back(entry->name);
  return names;
}

TEST(DirListingTest, EntriesByFirstCharacterFollowTheNamesThatComeAndGo) {
  DirListing listing({{"b.zip"}, {"A.ZIP"}, {"a1.txt"}, {"Ab"}, {"c"}, {"."}, {".."}}, false);
  // Here "." (46) sorts before "b" (98), and capital "A" (65) before small "a" (97).
  const std::vector<std::string> a = {"A.ZIP", "Ab", "a1.txt"};  // byte order
  EXPECT_EQ(NamesStartingWith(listing, 'a'), a);
  EXPECT_EQ(NamesStartingWith(listing, 'A'), a);
  EXPECT_EQ(NamesStartingWith(listing, '.'), (std::vector<std::string>{".", ".."}));
  EXPECT_TRUE(NamesStartingWith(listing, 'd').empty());
  // The lists exist by now, so this checks that a new name makes them out of date.
  listing.Put({"AA"});
  EXPECT_EQ(NamesStartingWith(listing, 'a'),
            (std::vector<std::string>{"A.ZIP", "AA", "Ab", "a1.txt"}));
  listing.Erase("Ab");
  listing.Put({"a1.txt", false, true, 7, 0});  // an entry replaced keeps its place
  EXPECT_EQ(NamesStartingWith(listing, 'a'), (std::vector<std::string>{"A.ZIP", "AA", "a1.txt"}));
  // The last entry is "a1.txt", whose replaced details must show through the pointer.
  EXPECT_EQ(listing.StartingWith('A').back()->size, 7);
  listing.Erase("c");
  // Erasing the only name under "C" leaves an empty list.
  EXPECT_TRUE(NamesStartingWith(listing, 'C').empty());
}

}  // namespace
}  // namespace frq
