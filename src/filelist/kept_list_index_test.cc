// Tests of the index of a kept list: pass after pass, the edit found from the lines it names is
// the edit found by reading the whole text, and the index stays true as the splices change it.
#include "filelist/kept_list_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "filelist/counter_field.h"
#include "filelist/freq_tally.h"
#include "filelist/list_rewrite.h"

namespace frq {
namespace {

// Each name with a count of its own (1, 2, ...), so that a name held twice tells its entries
// apart.
FreqTally TallyOf(const std::vector<const char*>& names) {
  FreqTally tally;
  uint32_t count = 0;
  for (const char* name : names) tally.Put(name, ++count);
  return tally;
}

struct IndexCase {
  const char* what;
  std::string text;
  bool ready;  // the text is line for line what a rewrite makes
  bool force_format = false;
  const char* mask = "[00n]";
  const char* cliche = "[000]";
};

TEST(KeptListIndexTest, FindsWhatAReadOfTheWholeTextFinds) {
  // The tallies of the passes in turn: a name twice in one tally, names in lower case in the
  // list, a count that outgrows its places (the lines behind it move), a name in no list.
  const std::vector<FreqTally> passes = {
      TallyOf({"UTIL.ZIP", "BIG.ZIP"}), TallyOf({"UTIL.ZIP", "UTIL.ZIP", "NEWS.TXT"}),
      TallyOf({"BIG.ZIP", "NONE.ZIP"}), TallyOf({"BIG.ZIP", "NEWS.TXT", "UTIL.ZIP"})};
  const std::vector<IndexCase> cases = {
      {"CR LF list, a name on two lines",
       "> header\r\nUTIL.ZIP [004] Disk\r\n more\r\nNEWS.TXT [002]\r\nutil.zip [010]\r\n", true},
      {"LF list", "util.zip [004] Disk\n NEWS.TXT [002] News\nNEWS.TXT\tx [7]\n", true},
      {"count outgrows its places, lines behind move",
       "BIG.ZIP [998] Big\r\nUTIL.ZIP [004]\r\nBIG.ZIP x\r\nNEWS.TXT [099]\r\nEND [001]\r\n", true},
      {"empty lines and an empty text line first", "\r\n\r\nUTIL.ZIP [004]\r\n", true},
      {"empty text", "", true},
      {"FORCEFORMAT: lines written otherwise without a delivery",
       "NEWS.TXT [2] News\r\nUTIL.ZIP [] x\r\nOLD.ZIP [0]\r\nREADME [001]\r\n", true, true},
      {"FORCEFORMAT with a zero cliche that a first pass writes otherwise",
       "OLD.ZIP [000]\r\nNEWS.TXT [000]\r\nUTIL.ZIP []\r\n", true, true, "[00n]", "[000] "},
      {"a counter that ends in a CR in an LF list", "UTIL.ZIP [04]\nNEWS.TXT [1]\n", true, false,
       "[0n]\r"},
      {"LF list with a CR before an LF", "NEWS.TXT [002]\nUTIL.ZIP [004]\r\n", false},
      {"CR LF list with an LF alone", "NEWS.TXT [002]\r\n\nUTIL.ZIP [004]\r\n", false},
      {"last line without its end", "NEWS.TXT [002]\r\nUTIL.ZIP [004]", false},
      {"Ctrl-Z in the text", "UTIL.ZIP [004]\r\n\x1A BIG.ZIP [001]\r\n", false},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    settings.force_format = c.force_format;
    settings.dl_counter_mask = c.mask;
    settings.zero_cliche = c.cliche;
    std::string text = c.text;
    KeptListIndex index;
    index.Build(text, settings);
    EXPECT_EQ(index.ready(), c.ready);
    for (size_t pass = 0; pass < passes.size(); ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass + 1));
      const FreqTally& tally = passes[pass];
      const KeptListEdit expected =
          FindKeptListEdit(text, [&](std::string_view line, std::string* edited) {
            return EditEntryLine(line, tally, settings, edited);
          });
      if (!index.ready()) index.Build(text, settings);
      std::vector<uint32_t> lines;
      if (index.ready()) {
        const KeptListEdit found = index.FindEdit(text, tally, settings, &lines);
        EXPECT_EQ(found.changed, expected.changed);
        EXPECT_EQ(found.size, expected.size);
        ASSERT_EQ(found.splices.size(), expected.splices.size());
        ASSERT_EQ(lines.size(), found.splices.size());
        for (size_t i = 0; i < found.splices.size(); ++i) {
          EXPECT_EQ(found.splices[i].begin, expected.splices[i].begin);
          EXPECT_EQ(found.splices[i].end, expected.splices[i].end);
          EXPECT_EQ(found.With(found.splices[i]), expected.With(expected.splices[i]));
        }
      }
      if (!expected.changed) continue;
      ApplyKeptListEdit(&text, expected);
      if (index.ready()) index.Spliced(text, expected, lines, settings);
    }
  }
}

}  // namespace
}  // namespace frq
