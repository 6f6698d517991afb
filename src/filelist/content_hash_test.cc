// Tests of ContentHash: the same hash however the content is cut, and another for other content.
#include "filelist/content_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace frq {
namespace {

TEST(ContentHashTest, TheSameHashWhereverTheContentIsCut) {
  std::string content;
  for (int i = 0; i < 300; ++i) content += static_cast<char>(i * 7 + i / 13);
  const uint64_t whole = HashOf(content);
  for (size_t cut = 0; cut <= content.size(); ++cut) {
    for (size_t second : {size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{100}}) {
      ContentHash pieces;
      pieces.Add(std::string_view(content).substr(0, cut));
      pieces.Add(std::string_view(content).substr(cut, second));
      pieces.Add(std::string_view(content).substr(cut + std::min(second, content.size() - cut)));
      ASSERT_EQ(pieces.value(), whole) << "cut at " << cut << ", then " << second;
    }
  }
}

TEST(ContentHashTest, OtherContentGivesAnotherHash) {
  std::set<uint64_t> seen;
  std::string base(64, 'a');
  seen.insert(HashOf(""));
  seen.insert(HashOf(base));
  seen.insert(HashOf(base + "a"));   // longer by a byte
  seen.insert(HashOf(base + '\0'));  // a zero byte is content too
  for (size_t at = 0; at < base.size(); ++at) {
    std::string changed = base;
    changed[at] = 'b';  // one byte changed, in any lane or in the rest
    seen.insert(HashOf(changed));
  }
  EXPECT_EQ(seen.size(), 4 + base.size());
}

}  // namespace
}  // namespace frq
