// Faults that the fuzz targets found, each kept as a test named after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_path.h"

namespace frq {
namespace {

// A star of the mask met a star of the name and was taken as a plain character, so the rest
// of the name could no longer be spanned: "*" did not match "*A", nor "*.ZIP" "*X.ZIP".
TEST(FuzzRegressionTest, MaskStarStaysWildcardAgainstStarInName) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "*A", true},          {"*.ZIP", "*X.ZIP", true}, {"*.*", "*.TXT", true},
      {"A*", "A*B", true},        {"*B", "*A", false},       {"?*", "**X", true},
      {"*.ZIP", "*X.ARJ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches) << c.mask << " against " << c.name;
  }
}

}  // namespace
}  // namespace frq
