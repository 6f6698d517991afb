// Tests of the dry run's report lines.
#include "filelist/field_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

// A pair of lines as they stand before and after a run, with the report text expected for list
// "L"; an empty `text` expects FieldChangeOf to return nothing.
struct ChangeCase {
  std::string old_line, new_line;
  std::string text;  // the report line, or "" for no change
};

TEST(FieldChangeTest, ShowsTheNameAndBothFields) {
  // Fields are compared as text, not as numbers: [7] to [007] is a change though the count stays
  // 7. Equal lines give none, with a field or without.
  const std::vector<ChangeCase> cases = {
      {"UTIL1.ZIP  [003] Disk", "UTIL1.ZIP  [005] Disk", "L  UTIL1.ZIP  [003] -> [005]"},
      {"util1.zip\t[999] Disk", "util1.zip\t[001] Disk", "L  util1.zip  [999] -> [001]"},
      {"NEW.ZIP Disk", "NEW.ZIP [000] Disk", "L  NEW.ZIP  none -> [000]"},
      {"GAME.ARJ [7] A game", "GAME.ARJ [007] A game", "L  GAME.ARJ  [7] -> [007]"},
      {"UTIL1.ZIP  [003] Disk", "UTIL1.ZIP  [003] Disk", ""},
      {"> header", "> header", ""},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.new_line);
    std::optional<FieldChange> change = FieldChangeOf(c.old_line, c.new_line, Settings());
    EXPECT_EQ(change ? FieldChangeText("L", *change) : "", c.text);
  }
}

TEST(FieldChangeTest, ComparesTwoListsLineByLine) {
  test::TempDir dir;
  // The old list ends its lines with CR LF and the new one with LF, so B.ZIP must not count as
  // changed for its line end alone. D.ZIP has no old line beside it, so the comparison stops
  // before it.
  dir.Write("OLD", "> Files\r\nA.ZIP [001] a\r\nB.ZIP [002] b\r\nC.ZIP c\r\n");
  dir.Write("NEW", "> Files\nA.ZIP [003] a\nB.ZIP [002] b\nC.ZIP [000] c\nD.ZIP [009] added\n");
  PosixPlatform platform;
  std::unique_ptr<InputFile> old_file, new_file;
  ASSERT_EQ(platform.OpenRead("OLD", &old_file), 0);
  ASSERT_EQ(platform.OpenRead("NEW", &new_file), 0);
  EXPECT_EQ(ListFieldChanges(old_file.get(), new_file.get(), Settings()),
            (std::vector<FieldChange>{{"A.ZIP", "[001]", "[003]"}, {"C.ZIP", "", "[000]"}}));
  // The first comparison has read from this file; back at its start, the empty result below can
  // only come from the missing old list.
  ASSERT_EQ(new_file->Seek(0), 0);
  EXPECT_TRUE(ListFieldChanges(nullptr, new_file.get(), Settings()).empty());
}

}  // namespace
}  // namespace frq
