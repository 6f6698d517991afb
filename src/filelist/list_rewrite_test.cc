// Tests of the edit of a list kept in memory: the splices a pass makes, made where the text is
// kept, give the list that a rewrite line by line gives.
#include "filelist/list_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "filelist/counter_field.h"
#include "filelist/freq_tally.h"

namespace frq {
namespace {

// Takes each text down two routes with the same tally and settings. EditKeptList, fed by
// UpdateEntryLine, gives the expected text and changed flag; FindKeptListEdit, fed by
// EditEntryLine, gives an edit that must agree with both. That edit is then tried twice, through
// EditedKeptList and through ApplyKeptListEdit on a copy of the text.
struct KeptCase {
  const char* what;
  std::string text;
  bool in_place;  // every splice as long as what it replaces
};

TEST(KeptListEditTest, MakesWhatTheRewriteLineByLineMakes) {
  FreqTally tally;
  tally.Put("UTIL.ZIP", 1);
  tally.Put("BIG.ZIP", 1);
  const Settings settings;
  // Adding 1 to [004] still fits three digits, while [999] needs a fourth, so that case is not in
  // place. Texts with mixed line ends are marked false too, even where no tallied name occurs.
  const std::vector<KeptCase> cases = {
      {"CR LF list", "NEWS.TXT [002] News\r\nUTIL.ZIP [004] Disk\r\n more\r\n", true},
      {"LF list", "util.zip [004] Disk\n NEWS.TXT [002] News\n", true},
      {"count outgrows its places", "BIG.ZIP [999] Big\r\nUTIL.ZIP [004] Disk\r\n", false},
      {"nothing delivered", "NEWS.TXT [002] News\r\nREADME [001]\r\n", true},
      {"nothing delivered, mixed line ends", "NEWS.TXT [002] News\nREADME [001]\r\nX\n", false},
      {"mixed line ends, LF first", "NEWS.TXT [002]\nUTIL.ZIP [004] Disk\r\nX\r\n", false},
      {"CR LF first, then LF", "NEWS.TXT [002]\r\nUTIL.ZIP [004] Disk\nX\n", false},
      {"last line without its end", "NEWS.TXT [002]\r\nUTIL.ZIP [004] Disk", false},
      {"only line without its end", "UTIL.ZIP [004] Disk", false},
      {"Ctrl-Z ends the text",
       "UTIL.ZIP [004] Disk\r\n\x1A"
       "BIG.ZIP [001]\r\n",
       false},
      {"CR in a line, two before an LF", "UTIL.ZIP [004] a\rb\n X\r\r\n", false},
      {"empty lines first", "\r\n\r\nUTIL.ZIP [004]\r\n", true},
      {"LF alone first", "\nUTIL.ZIP [004]\n", true},
      {"empty text", "", true},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool expected_changed = false;
    const std::string expected = EditKeptList(
        c.text, [&](std::string_view line) { return UpdateEntryLine(line, tally, settings); },
        &expected_changed);
    const KeptListEdit edit = FindKeptListEdit(c.text, [&](std::string_view line, std::string* to) {
      return EditEntryLine(line, tally, settings, to);
    });
    EXPECT_EQ(edit.changed, expected_changed);
    EXPECT_EQ(edit.size, expected.size());
    EXPECT_EQ(EditedKeptList(c.text, edit), expected);
    std::string kept = c.text;
    // Must come before the address is noted, since reserve may itself move the text. With 64 bytes
    // to spare, a changed address later means that the edit put the text in another buffer, not
    // that it ran out of room.
    kept.reserve(kept.size() + 64);
    const char* const where = kept.data();
    ApplyKeptListEdit(&kept, edit);
    EXPECT_EQ(kept, expected);
    if (c.in_place) {
      EXPECT_EQ(kept.data(), where) << "edited where it was kept";
    }
  }
}

}  // namespace
}  // namespace frq
