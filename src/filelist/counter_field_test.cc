// Tests of the counter field: the old-count reading, the counter template and the rewriting of
// FILES.BBS lines from the tally.
#include "filelist/counter_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "filelist/freq_tally.h"

namespace frq {
namespace {

// One row of the template table: FormatCounter gets `count` and `mask`, and `field` is the
// complete text it must give back, brackets and any remark included.
struct FormatCase {
  std::string mask;
  uint32_t count;
  std::string field;
};

// The digits are laid right to left with the last one on the "n". With "[00n]" the count 42 covers
// the "n" and one zero, and the other zero stays: [042]. A mask with no "n" after its first
// character has no digit place, so "[00N]", "n00]" and "[000]" come back unchanged whatever the
// count.
TEST(FormatCounterTest, WritesTheCountIntoTheTemplate) {
  const std::vector<FormatCase> cases = {
      {"[00n]", 0, "[000]"},
      {"[00n]", 7, "[007]"},
      {"[00n]", 42, "[042]"},
      {"[00n]", 999, "[999]"},
      {"[  n]", 7, "[  7]"},
      {"[  n]", 42, "[ 42]"},
      {"[n]", 7, "[7]"},
      {"[0000000n]", 65535, "[00065535]"},
      // A count with more digits than places takes them all and grows the field; the first
      // character stays first and the rest of the mask moves right.
      {"[00n]", 1000, "[1000]"},
      {"[00n]", 1234, "[1234]"},
      {"[00n]", kMaxCount, "[2147483647]"},
      {"[n]", 12, "[12]"},
      {"[  n]", 1000, "[1000]"},
      {"[00n] ;c", 1000, "[1000] ;c"},
      {"[00n ", 1000, "[1000 "},
      {"[00n", 1000, "[1000"},
      // The characters between the first one and the "n" are all places, a label's too.
      {"[Dl:00n]", 1000, "[Dl1000]"},
      {"[Dl:00n]", 1234567, "[1234567]"},
      // Only the first lower-case "n" is a digit place; a later one is plain text.
      {"[0n] n", 5, "[05] n"},
      {"[00N]", 5, "[00N]"},
      {"[00N]", 1000, "[00N]"},
      {"n00]", 5, "n00]"},
      {"n]", 1000, "n]"},
      {"[000]", 5, "[000]"},
      {"", 5, ""},
      // The mask need not be closed: the digits still end on the "n".
      {"<0n", 3, "<03"},
  };
  for (const FormatCase& c : cases) {
    // All rows share one assertion, so the trace is what tells which mask and count failed. The
    // mask is quoted because blanks in it matter.
    SCOPED_TRACE("mask \"" + c.mask + "\", count " + std::to_string(c.count));
    EXPECT_EQ(FormatCounter(c.count, c.mask), c.field);
  }
}

struct OldCountCase {
  std::string text;
  uint32_t count;
};

// The sign is applied before the modulo: -70000 becomes 2 * 65536 - 70000 = 61072, while the
// positive 70000 is kept as it is. Leading blanks come before the sign, and the sign before the
// "$", so "+$1f" is 31.
TEST(ReadOldCountTest, ReadsSignedDecimalAndHex) {
  const std::vector<OldCountCase> cases = {
      {"", 0},
      {"7", 7},
      {"004", 4},
      {" 12", 12},
      {"   12", 12},
      {"+12", 12},
      {"65535", 65535},
      {"65536", 65536},
      {"70000", 70000},
      // A negative number is a 16-bit counter shown with a sign: modulo 65536.
      {"-1", 65535},
      {"-65535", 1},
      {"-65536", 0},
      {"-70000", 61072},
      {"-0", 0},
      {"0000000000000000000000012", 12},
      {"$1F", 31},
      {"$1f", 31},
      {"$00ff", 255},
      {"+$1f", 31},
      {"-$1", 65535},
      {" $10", 16},
  };
  for (const OldCountCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(ReadOldCount(c.text), c.count);
  }
}

// The range is checked on the signed value, before a negative one is taken modulo 65536.
// -2147483648 is still inside and is a multiple of 65536, so it gives 0 by arithmetic; -2147483649
// gives 0 because it is no number. The same result thus has two different reasons here.
TEST(ReadOldCountTest, KeepsToTheSigned32BitRange) {
  const std::vector<OldCountCase> cases = {
      {"2147483647", 2147483647},
      {"$7FFFFFFF", 2147483647},
      {"$10000", 65536},
      {"-2147483647", 1},
      {"-2147483648", 0},
      // Just outside the range: no number, not the highest count or a count modulo anything.
      {"2147483648", 0},
      {"2147483649", 0},
      {"-2147483649", 0},
      {"$80000001", 0},
      {"$FFFFFFFF", 0},
      {"4294967297", 0},
      {"99999999999999999999999999", 0},
  };
  for (const OldCountCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(ReadOldCount(c.text), c.count);
  }
}

// Leading blanks are accepted, but a leading tab, a trailing blank or a blank after the sign
// spoils the whole text; no number is taken from its front. The result 0 does not tell "no number"
// from a real zero, so a caller that must know the difference needs another check: [] is a counter
// field, [x] is not.
TEST(ReadOldCountTest, ReadsAnythingElseAsZero) {
  const std::vector<std::string> texts = {
      "   ",  "12 ",  "12a", "1F",  "$",   "+",    "-",     "$g",    "$1F ",
      "\t12", "- 12", "+-1", "$-1", "1.5", "0x1F", "$0x1F", "1,000", "12 Disk utilities",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("text \"" + text + "\"");
    EXPECT_EQ(ReadOldCount(text), 0);
  }
}

// The tally of the examples: UTIL.ZIP delivered twice, NODELIST.Z12 once.
FreqTally ExampleTally() {
  // GAME.ARJ is left out on purpose: the tests use it as the file that was not delivered. Each
  // call builds a new tally, so a test may add names to its own without changing another test's
  // sums.
  FreqTally tally;
  tally.Count("UTIL.ZIP");
  tally.Count("UTIL.ZIP");
  tally.Count("NODELIST.Z12");
  return tally;
}

// `read` is the line as it stands in the list and `written` the whole line expected back. Where
// both are equal, the case says that the line must not be touched.
struct LineCase {
  std::string why;
  bool force_format;
  std::string read;
  std::string written;
};

// `settings` is taken by value, so the switch set for each case stays in this copy, while whatever
// else the caller set, such as the zero cliche, holds for all the cases. The tally is const: no
// case can change the sum of the next.
void ExpectLines(const std::vector<LineCase>& cases, const FreqTally& tally, Settings settings) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.why + (c.force_format ? " (ForceFormat on)" : " (ForceFormat off)"));
    // This overwrites the caller's value on every pass, so a ForceFormat set before the call has
    // no effect; it belongs in the LineCase.
    settings.force_format = c.force_format;
    EXPECT_EQ(UpdateEntryLine(c.read, tally, settings), c.written);
  }
}

// Two things decide whether a line changes: the name must be in the tally or ForceFormat be on,
// and the line must have a field. UTIL.ZIP [004] gives 4 + 2 = 6, written [006]. GAME.ARJ [7] has
// no deliveries, so it stays with ForceFormat off and becomes [007] with it on.
TEST(UpdateEntryLineTest, RewritesLinesWithTheDefaultSettings) {
  const std::vector<LineCase> cases = {
      {"delivered twice: 4 + 2", false, "UTIL.ZIP [004] Disk utilities",
       "UTIL.ZIP [006] Disk utilities"},
      {"the name is compared in upper case; the line keeps its case", false,
       "util.zip [004] Disk utilities", "util.zip [006] Disk utilities"},
      {"no counter field; none is added", false, "NODELIST.Z12 Weekly nodelist",
       "NODELIST.Z12 Weekly nodelist"},
      {"no counter field; none is added", true, "NODELIST.Z12 Weekly nodelist",
       "NODELIST.Z12 Weekly nodelist"},
      {"an empty field reads as 0", false, "NODELIST.Z12 [] Weekly nodelist",
       "NODELIST.Z12 [001] Weekly nodelist"},
      {"a bracketed word holds no count: the line has no field", false,
       "NODELIST.Z12 Weekly [beta] list", "NODELIST.Z12 Weekly [beta] list"},
      {"1001 has four digits, the template three places: the field grows", false,
       "UTIL.ZIP [999] Disk utilities", "UTIL.ZIP [1001] Disk utilities"},
      {"no right bracket, and the rest of the line is no count: no field", false,
       "UTIL.ZIP [12 Disk utilities", "UTIL.ZIP [12 Disk utilities"},
      {"the name is UTIL.ZIP[004], which is not in the tally", false,
       "UTIL.ZIP[004] Disk utilities", "UTIL.ZIP[004] Disk utilities"},
      {"not delivered", false, "GAME.ARJ [7] A game", "GAME.ARJ [7] A game"},
      {"reformatted with its old count", true, "GAME.ARJ [7] A game", "GAME.ARJ [007] A game"},
      {"[x] holds no count: no field to reformat", true, "GAME.ARJ [x] A game",
       "GAME.ARJ [x] A game"},
      {"old count 0: the zero cliche is written", true, "GAME.ARJ [] A game",
       "GAME.ARJ [000] A game"},
      {"begins with a blank", true, " GAME.ARJ [7] A game", " GAME.ARJ [7] A game"},
      {"begins with >", true, "> UTIL.ZIP [004]", "> UTIL.ZIP [004]"},
  };
  ExpectLines(cases, ExampleTally(), Settings{});
}

// The name runs from the first column to the first blank or tab, and the field is searched only
// behind it. The gaps between them are copied as they are, tabs included. Sums follow the reading
// rules of ReadOldCount: $1F is 31, and 31 + 2 is written [033]; -1 is 65535, and 65535 + 2 is
// written [65537].
TEST(UpdateEntryLineTest, FindsTheNameAndTheFieldWhereTheyStand) {
  FreqTally tally = ExampleTally();
  // With one delivery the line must change, 4 + 1 = 5, which shows that a name containing brackets
  // is both matched in the tally and skipped by the field search.
  tally.Count("[A].ZIP");
  const std::vector<LineCase> cases = {
      {"an empty line", true, "", ""},
      {"begins with ;", true, "; UTIL.ZIP [004]", "; UTIL.ZIP [004]"},
      {"a tab ends the name", false, "UTIL.ZIP\t[004] Disk utilities",
       "UTIL.ZIP\t[006] Disk utilities"},
      {"tabs and blanks align the description", false, "util.zip\t \t[004]\tDisk",
       "util.zip\t \t[006]\tDisk"},
      {"a tab ends a name that has no field", true, "UTIL.ZIP\tDisk utilities",
       "UTIL.ZIP\tDisk utilities"},
      {"a name alone on its line has no field", true, "UTIL.ZIP", "UTIL.ZIP"},
      {"brackets inside the name are not searched", false, "[A].ZIP [004] Archive",
       "[A].ZIP [005] Archive"},
      {"a right bracket before the left one does not close the field", false,
       "UTIL.ZIP ] [004] Disk utilities", "UTIL.ZIP ] [006] Disk utilities"},
      {"only the first field is rewritten", false, "UTIL.ZIP [004] [004]", "UTIL.ZIP [006] [004]"},
      {"several blanks before the field", false, "UTIL.ZIP      [004] Disk",
       "UTIL.ZIP      [006] Disk"},
      {"a field opened at the very end of the line", false, "UTIL.ZIP [", "UTIL.ZIP [002]"},
      {"a signed hex count is read and raised", false, "UTIL.ZIP [$1F] Disk",
       "UTIL.ZIP [033] Disk"},
      {"-1 reads as 65535, and the sum goes on past it", false, "UTIL.ZIP [-1] Disk",
       "UTIL.ZIP [65537] Disk"},
      {"ForceFormat also rewrites a delivered file's field with its raised count", true,
       "UTIL.ZIP [4] Disk", "UTIL.ZIP [006] Disk"},
  };
  ExpectLines(cases, tally, Settings{});
}

// The cliche depends on the count after the deliveries are added, not on the one read: an empty
// field reads 0, but two deliveries make it [002]. -65536 reads as 0 and so gets the cliche, while
// 65536 is a count of its own and is kept.
TEST(UpdateEntryLineTest, WritesTheZeroClicheOnlyForAFieldLeftAtZero) {
  Settings settings;
  // The default template cannot produce this text, so a line showing it can only have got it from
  // the cliche and not from a formatted zero.
  settings.zero_cliche = "[---]";
  const std::vector<LineCase> cases = {
      {"not delivered, empty field", true, "GAME.ARJ [] A game", "GAME.ARJ [---] A game"},
      {"not delivered, field reads 0", true, "GAME.ARJ [000] A game", "GAME.ARJ [---] A game"},
      {"not delivered, a negative field that reads 0", true, "GAME.ARJ [-65536] A game",
       "GAME.ARJ [---] A game"},
      {"not delivered, a count past 16 bits is no 0", true, "GAME.ARJ [65536] A game",
       "GAME.ARJ [65536] A game"},
      {"delivered from an empty field: the count, not the cliche", true,
       "UTIL.ZIP [] Disk utilities", "UTIL.ZIP [002] Disk utilities"},
      {"delivered from an empty field", false, "UTIL.ZIP [] Disk utilities",
       "UTIL.ZIP [002] Disk utilities"},
  };
  ExpectLines(cases, ExampleTally(), settings);
}

// The rows vary only the right bracket and the template. ForceFormat and the left bracket keep
// their defaults, so a line changes here because its file is in the tally.
struct SettingsCase {
  std::string why;
  char right_bracket;
  std::string mask;
  std::string read;
  std::string written;
};

// The right bracket belongs to the field that is cut out, and the template has to put it back.
// With a blank as right bracket, "[004 " is replaced by "[006 "; a template "[00n" would leave the
// digits touching the word "Disk". With "[n  ]" the digit ends on the "n", so 4 + 2 gives "[6  ]"
// with both blanks kept.
TEST(UpdateEntryLineTest, FollowsTheBracketAndTemplateSettings) {
  const std::vector<SettingsCase> cases = {
      {"a blank right bracket is removed with the field and written again by the template", ' ',
       "[00n ", "UTIL.ZIP [004 Disk utilities", "UTIL.ZIP [006 Disk utilities"},
      {"blanks after the digit are the template's own: the count goes on", ']', "[n  ]",
       "UTIL.ZIP [4  ] Disk utilities", "UTIL.ZIP [6  ] Disk utilities"},
      {"a template without a lower-case n is written as it stands", ']', "[00N]",
       "UTIL.ZIP [004] Disk utilities", "UTIL.ZIP [00N] Disk utilities"},
      {"a field closed by another right bracket", ')', "[00n)", "UTIL.ZIP [004) Disk]",
       "UTIL.ZIP [006) Disk]"},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Settings are built anew for every row, so a bracket or template from one row cannot reach
    // the next.
    Settings settings;
    settings.right_bracket = c.right_bracket;
    settings.dl_counter_mask = c.mask;
    EXPECT_EQ(UpdateEntryLine(c.read, ExampleTally(), settings), c.written);
  }
}

// Once the left bracket is "(", the earlier [004] is plain text and is passed over. The field is
// (4), and 4 + 2 fills the two places of the template as (06).
TEST(UpdateEntryLineTest, UsesTheLeftBracketSetting) {
  Settings settings;
  settings.left_bracket = '(';
  settings.right_bracket = ')';
  // The template is written whole, brackets included, so it has to carry the same brackets as the
  // two settings above it.
  settings.dl_counter_mask = "(0n)";
  EXPECT_EQ(UpdateEntryLine("UTIL.ZIP [004] (4) Disk", ExampleTally(), settings),
            "UTIL.ZIP [004] (06) Disk");
}

// Updating a line does not use up the deliveries: both lines of UTIL.ZIP get the full 2, giving 4
// + 2 = 6 and 10 + 2 = 12. A file listed twice is therefore raised in both places, whatever the
// case of its name.
TEST(UpdateEntryLineTest, RaisesEveryLineOfTheSameName) {
  const FreqTally tally = ExampleTally();
  const Settings settings;
  EXPECT_EQ(UpdateEntryLine("UTIL.ZIP [004] Disk utilities", tally, settings),
            "UTIL.ZIP [006] Disk utilities");
  EXPECT_EQ(UpdateEntryLine("util.zip [010] The same, again", tally, settings),
            "util.zip [012] The same, again");
}

// The lengths are chosen around 64 and 255 characters, so that a name or line cut at either size
// would show as a wrong line. The unclosed "[ 7" at the end is read as 7, raised by 1 and written
// [008], with the bracket supplied by the template.
TEST(UpdateEntryLineTest, CarriesLongLinesWhole) {
  FreqTally tally = ExampleTally();
  // The name has 2 + 80 + 4 = 86 characters. Its first 64 are used below as a separate name, which
  // is not in the tally and must not match this one.
  const std::string long_name = "A_" + std::string(80, 'X') + ".ZIP";
  tally.Count(long_name);
  // Behind a name and a blank, these 300 characters put the bracket well past column 255.
  const std::string words(300, 'd');
  const std::string edge(255 - std::string("UTIL.ZIP [] ").size(), 'e');
  const std::vector<LineCase> cases = {
      {"a field beyond column 255", false, "UTIL.ZIP " + words + " [004] tail " + words,
       "UTIL.ZIP " + words + " [006] tail " + words},
      {"a line of 255 characters that grows past them", false, "UTIL.ZIP [] " + edge,
       "UTIL.ZIP [002] " + edge},
      {"a reformatted field beyond column 255", true, "GAME.ARJ " + words + " [7] " + words,
       "GAME.ARJ " + words + " [007] " + words},
      {"an unclosed field beyond column 255 runs to the end", false,
       "NODELIST.Z12 " + words + " [ 7", "NODELIST.Z12 " + words + " [008]"},
      {"an unclosed bracket before text beyond column 255 is no field", false,
       "NODELIST.Z12 " + words + " [" + words, "NODELIST.Z12 " + words + " [" + words},
      {"a name longer than 64 characters is matched whole", false, long_name + " [004] Long",
       long_name + " [005] Long"},
      {"a name that only begins like a long tally name is not matched", false,
       long_name.substr(0, 64) + " [004] Cut", long_name.substr(0, 64) + " [004] Cut"},
  };
  ExpectLines(cases, tally, Settings{});
}

// What the template writes is read back as the count it shows, whatever the template holds
// besides its digit places and however far the count outgrew them: a field written on one pass
// goes on counting on the next, up to the highest count.
TEST(UpdateEntryLineTest, ReadsBackEveryFieldTheTemplateWrites) {
  // The masks hold labels, fill blanks, remarks, missing brackets and text behind the "n". In
  // "[0n0]" the last zero is no digit place: the count 7 is written [070] and must be read as 7,
  // not 70, so that the next pass writes [080]. Add a new kind of mask here when the reading or
  // writing rules change.
  const std::vector<std::string> masks = {"[00n]",      "[Dl:00n]", "[  n]",      "[n  ]",
                                          "[00n] ;c",   "[n]",      "[0000000n]", "[00n ",
                                          "[DL: 0n x]", "[00n]]",   "[00n",       "[0n0]"};
  // The values sit on the edges: 999 is the last count that fits three places, 65535 the last of
  // 16 bits, and kMaxCount - 1 the last that can still be raised.
  const std::vector<uint32_t> counts = {0,     7,     42,      999,           1000,     1234,
                                        65535, 65536, 9999999, kMaxCount - 1, kMaxCount};
  FreqTally tally;
  // One delivery makes each pass raise the count by exactly one, which `next` below relies on.
  tally.Count("X.ZIP");
  for (const std::string& mask : masks) {
    Settings settings;
    settings.dl_counter_mask = mask;
    for (uint32_t count : counts) {
      SCOPED_TRACE("mask \"" + mask + "\", count " + std::to_string(count));
      // The addition is unsigned, so kMaxCount + 1 = 2147483648 does not wrap before std::min
      // brings it back to kMaxCount.
      const uint32_t next = std::min(count + 1, kMaxCount);
      // Both sides come from FormatCounter, so this checks that reading and writing agree, not
      // what the field looks like. A wrong layout would have to be caught by the literal texts of
      // the FormatCounter cases.
      EXPECT_EQ(UpdateEntryLine("X.ZIP " + FormatCounter(count, mask) + " Disk", tally, settings),
                "X.ZIP " + FormatCounter(next, mask) + " Disk");
    }
  }
}

// Each row sets the template, the right bracket and ForceFormat together, since a grown field must
// survive in all of these combinations: closed, open, or ended by a blank.
struct RollOverCase {
  std::string why;
  std::string mask;
  char right_bracket;
  bool force_format;
  std::string read;
  std::string written;
};

// Once [999] and one more download was [000], and FORCEFORMAT cut [65535] to [535]. A
// count shown is the count: a field that needs more digits grows, and a sum stops at the
// highest count.
TEST(UpdateEntryLineTest, CountersNeverRollOver) {
  // "[Dl:00n]" has six places, the label's three characters among them. 999 + 1 needs four and
  // takes the colon: [Dl1000]. 999999 fills all six, and one more makes the field a character
  // longer: [1000000].
  FreqTally tally = ExampleTally();
  // Put enters the count directly, as counting that many deliveries one by one is out of the
  // question. A field of 5 would give 2147483651, above kMaxCount, so 2147483647 is written. A
  // field already above kMaxCount, like [2147483648], is no field and is left alone.
  tally.Put("BIG.ZIP", kMaxCount - 1);
  const std::vector<RollOverCase> cases = {
      {"999 and one more", "[00n]", ']', false, "NODELIST.Z12 [999] Weekly",
       "NODELIST.Z12 [1000] Weekly"},
      {"a grown field counts on", "[00n]", ']', false, "NODELIST.Z12 [1000] Weekly",
       "NODELIST.Z12 [1001] Weekly"},
      {"ForceFormat keeps a field wider than the template", "[00n]", ']', true,
       "GAME.ARJ [65535] A game", "GAME.ARJ [65535] A game"},
      {"ForceFormat drops only leading zeros", "[00n]", ']', true, "GAME.ARJ [0065535] A game",
       "GAME.ARJ [65535] A game"},
      {"ForceFormat writes -1 as the count it means", "[00n]", ']', true, "GAME.ARJ [-1] A game",
       "GAME.ARJ [65535] A game"},
      {"blank places", "[  n]", ']', false, "NODELIST.Z12 [999] Weekly",
       "NODELIST.Z12 [1000] Weekly"},
      {"a one-place template", "[n]", ']', false, "NODELIST.Z12 [9] Weekly",
       "NODELIST.Z12 [10] Weekly"},
      {"a label's places are taken first", "[Dl:00n]", ']', false, "NODELIST.Z12 [Dl:999] Weekly",
       "NODELIST.Z12 [Dl1000] Weekly"},
      {"then the field grows", "[Dl:00n]", ']', false, "NODELIST.Z12 [999999] Weekly",
       "NODELIST.Z12 [1000000] Weekly"},
      {"and counts on", "[Dl:00n]", ']', false, "NODELIST.Z12 [1000000] Weekly",
       "NODELIST.Z12 [1000001] Weekly"},
      {"the remark behind a grown field is written once", "[00n] ;c", ']', false,
       "NODELIST.Z12 [1000] ;c Weekly", "NODELIST.Z12 [1001] ;c Weekly"},
      {"an open template", "[00n", ']', false, "NODELIST.Z12 [999 Weekly",
       "NODELIST.Z12 [1000 Weekly"},
      {"a grown open field counts on", "[00n", ']', false, "NODELIST.Z12 [1000 Weekly",
       "NODELIST.Z12 [1001 Weekly"},
      {"a blank right bracket", "[00n ", ' ', false, "NODELIST.Z12 [999 Weekly",
       "NODELIST.Z12 [1000 Weekly"},
      {"a blank right bracket behind blank places", "[  n ", ' ', false,
       "NODELIST.Z12 [1000 Weekly", "NODELIST.Z12 [1001 Weekly"},
      {"a template without places shows no count", "[--N]", ']', false, "NODELIST.Z12 [999] Weekly",
       "NODELIST.Z12 [--N] Weekly"},
      {"the sum stops at the highest count", "[00n]", ']', false, "BIG.ZIP [5] Big",
       "BIG.ZIP [2147483647] Big"},
      {"and stays there", "[00n]", ']', false, "BIG.ZIP [2147483647] Big",
       "BIG.ZIP [2147483647] Big"},
      {"a count above the highest is no count", "[00n]", ']', false, "BIG.ZIP [2147483648] Big",
       "BIG.ZIP [2147483648] Big"},
  };
  for (const RollOverCase& c : cases) {
    SCOPED_TRACE(c.why + " (mask \"" + c.mask + "\")");
    Settings settings;
    settings.dl_counter_mask = c.mask;
    settings.right_bracket = c.right_bracket;
    settings.force_format = c.force_format;
    EXPECT_EQ(UpdateEntryLine(c.read, tally, settings), c.written);
  }
}

// The zero cliche is part of each row because it is read as well as written: a field that equals
// it counts as 0 even when its text is no number.
struct ShapeCase {
  std::string why;
  std::string mask;
  std::string zero_cliche;
  bool force_format;
  std::string read;
  std::string written;
};

// A field is accepted as a plain number, as the zero cliche or in the shape of the template.
// [Dl:005] has the template's shape and reads 5. [Dl:0012] is one character too long for it and is
// no number either, so it stays although UTIL.ZIP was delivered. [0012] also misses the shape of
// "[00n]", but is the number 12 and becomes [014].
TEST(UpdateEntryLineTest, ReadsFieldsOfTheTemplatesShape) {
  const std::vector<ShapeCase> cases = {
      {"a label: the count goes on", "[Dl:00n]", "[000]", false, "UTIL.ZIP [Dl:005] Disk",
       "UTIL.ZIP [Dl:007] Disk"},
      {"a label in lower case is the template's own text", "[dl:0n]", "[000]", false,
       "UTIL.ZIP [dl:05] Disk", "UTIL.ZIP [dl:07] Disk"},
      {"a count wider than the label's zeros fills the label's places", "[Dl:00n]", "[000]", false,
       "UTIL.ZIP [Dl1000] Disk", "UTIL.ZIP [Dl1002] Disk"},
      {"a field written before the label was set", "[Dl:00n]", "[000]", false,
       "UTIL.ZIP [005] Disk", "UTIL.ZIP [Dl:007] Disk"},
      {"another label is no count", "[Dl:00n]", "[000]", false, "UTIL.ZIP [Ul:005] Disk",
       "UTIL.ZIP [Ul:005] Disk"},
      {"a letter among the digits is no count", "[Dl:00n]", "[000]", false,
       "UTIL.ZIP [Dl:0x5] Disk", "UTIL.ZIP [Dl:0x5] Disk"},
      {"fill blanks in front of the digits", "[  n]", "[000]", false, "UTIL.ZIP [ 42] Disk",
       "UTIL.ZIP [ 44] Disk"},
      {"a blank between digits is no count", "[  n]", "[000]", false, "UTIL.ZIP [4 2] Disk",
       "UTIL.ZIP [4 2] Disk"},
      {"fill blanks behind the digit", "[n  ]", "[000]", false, "UTIL.ZIP [4  ] Disk",
       "UTIL.ZIP [6  ] Disk"},
      {"text behind the right bracket is written once", "[00n] ;c", "[000]", false,
       "UTIL.ZIP [006] ;c Disk", "UTIL.ZIP [008] ;c Disk"},
      {"the text is added to a field without it", "[00n] ;c", "[000]", false, "UTIL.ZIP [006] Disk",
       "UTIL.ZIP [008] ;c Disk"},
      {"more digits than places behind the fill are not the template's shape", "[Dl:00n]", "[000]",
       false, "UTIL.ZIP [Dl:0012] Disk", "UTIL.ZIP [Dl:0012] Disk"},
      {"a field too short for the template is read as a number", "[00n]", "[000]", false,
       "UTIL.ZIP [7] Disk", "UTIL.ZIP [009] Disk"},
      {"a field too long for the template is read as a number", "[00n]", "[000]", false,
       "UTIL.ZIP [0012] Disk", "UTIL.ZIP [014] Disk"},
      {"the zero cliche reads as 0", "[00n]", "[ new ]", false, "UTIL.ZIP [ new ] Disk",
       "UTIL.ZIP [002] Disk"},
      {"the zero cliche stays for a file not delivered", "[00n]", "[ new ]", true,
       "GAME.ARJ [ new ] A game", "GAME.ARJ [ new ] A game"},
      {"a zero cliche with a label", "[Dl:00n]", "[Dl:---]", false, "UTIL.ZIP [Dl:---] Disk",
       "UTIL.ZIP [Dl:002] Disk"},
      {"ForceFormat writes a labelled field with its count", "[Dl:00n]", "[Dl:---]", true,
       "GAME.ARJ [Dl:007] A game", "GAME.ARJ [Dl:007] A game"},
      {"ForceFormat writes the cliche for a labelled zero", "[Dl:00n]", "[Dl:---]", true,
       "GAME.ARJ [Dl:000] A game", "GAME.ARJ [Dl:---] A game"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.why + " (mask \"" + c.mask + "\")");
    Settings settings;
    settings.dl_counter_mask = c.mask;
    // The cliche has to be set along with the template: a label in one and not in the other would
    // make the zero fields look different from the counted ones.
    settings.zero_cliche = c.zero_cliche;
    settings.force_format = c.force_format;
    EXPECT_EQ(UpdateEntryLine(c.read, ExampleTally(), settings), c.written);
  }
}

// The search goes on to the next left bracket when a bracketed text holds no count, and stops at
// the first that does. In "[see [12] here]" the outer text is rejected and the inner 12 becomes 12
// + 2 = [014]. An unclosed bracket is tried up to the end of the line, so "[beta [ 12" fails at
// the first bracket and succeeds at the second.
TEST(UpdateEntryLineTest, PassesOverBracketedWordsThatHoldNoCount) {
  FreqTally tally = ExampleTally();
  // The file has to count as delivered; otherwise its line would stay unchanged for want of a
  // delivery, and the case would say nothing about [Russian].
  tally.Count("TDRFMT.DOC");
  const std::vector<LineCase> cases = {
      {"a word in brackets at the end", false,
       "TDRFMT.doc   .TDR format description (ARVID) [Russian]",
       "TDRFMT.doc   .TDR format description (ARVID) [Russian]"},
      {"a bracketed word before the field", false, "UTIL.ZIP [beta] [004] Disk",
       "UTIL.ZIP [beta] [006] Disk"},
      {"a bracketed word after the field", false, "UTIL.ZIP [004] Disk [Russian]",
       "UTIL.ZIP [006] Disk [Russian]"},
      {"a number and a word are no count", false, "UTIL.ZIP [4 disks] [] set",
       "UTIL.ZIP [4 disks] [002] set"},
      {"blanks alone are no count", false, "UTIL.ZIP [   ] Disk", "UTIL.ZIP [   ] Disk"},
      {"the field inside a bracketed remark", false, "UTIL.ZIP [see [12] here] Disk",
       "UTIL.ZIP [see [014] here] Disk"},
      {"an unclosed bracket ending the line with a count", false, "UTIL.ZIP Disk [12",
       "UTIL.ZIP Disk [014]"},
      {"an unclosed bracket with text, then one with a count", false, "UTIL.ZIP [beta [ 12",
       "UTIL.ZIP [beta [014]"},
      {"a hexadecimal count is a count", false, "UTIL.ZIP [x] [$1F] Disk",
       "UTIL.ZIP [x] [033] Disk"},
      {"a count out of range is no count", false, "UTIL.ZIP [99999999999] Disk",
       "UTIL.ZIP [99999999999] Disk"},
      {"ForceFormat passes over the word and reformats the field", true, "GAME.ARJ [x] [7] A game",
       "GAME.ARJ [x] [007] A game"},
  };
  ExpectLines(cases, tally, Settings{});
}

// The first character alone decides: a blank, tab, "+" or "|" there makes the line a continuation,
// even when a delivered name and a valid field follow.
TEST(UpdateEntryLineTest, ContinuationLinesStayAsTheyAre) {
  for (const std::string line :
       {"\tdescription [004]", "+ description [004]", "|description [004]", " UTIL.ZIP [004]",
        "\tUTIL.ZIP [004]", "+UTIL.ZIP [004]", "|UTIL.ZIP [004]"}) {
    SCOPED_TRACE(line);
    FreqTally tally = ExampleTally();
    // These two names make the test bite. Without a delivery, ForceFormat would write [004] back
    // as [004], so a "+" or "|" line wrongly taken for an entry would still look untouched; with
    // one, it would become [005].
    tally.Count("+UTIL.ZIP");
    tally.Count("|UTIL.ZIP");
    Settings settings;
    settings.force_format = true;
    EXPECT_EQ(UpdateEntryLine(line, tally, settings), line);
    // IsFileEntry must give the same answer as the rewriting, or callers of the two would disagree
    // about which lines are files.
    EXPECT_FALSE(IsFileEntry(line));
  }
}

// std::nullopt stands for a line without a field, which differs from a field whose count is 0.
struct FieldCase {
  std::string line;
  std::optional<CounterField> field;
};

// The two positions are offsets into the whole line, the second one past the field's end. In
// "UTIL.ZIP [004] Disk" the bracket is at 9 and the blank behind the field at 14. An unclosed
// field ends at the length of the line, here 24.
TEST(FindCounterFieldTest, GivesWhereTheFieldStandsAndItsCount) {
  const std::vector<FieldCase> cases = {
      {"UTIL.ZIP [004] Disk", CounterField{9, 14, 4}},
      {"UTIL.ZIP\t[] Disk", CounterField{9, 11, 0}},
      {"UTIL.ZIP [beta] Disk [12", CounterField{21, 24, 12}},
      {"UTIL.ZIP [Dl:005] ;c Disk", CounterField{9, 20, 5}},
      {"UTIL.ZIP [1234567] ;c Disk", CounterField{9, 21, 1234567}},
      {"[A].ZIP Disk", std::nullopt},
      {"UTIL.ZIP [beta] Disk", std::nullopt},
      {"UTIL.ZIP Disk", std::nullopt},
      {"\tUTIL.ZIP [004]", std::nullopt},
      {"; UTIL.ZIP [004]", std::nullopt},
  };
  Settings settings;
  // The remark " ;c" belongs to the template, so it is counted into the field: [Dl:005] takes 8
  // characters and the remark 3, which gives 9 + 11 = 20. If it were left outside, each rewriting
  // would add another remark.
  settings.dl_counter_mask = "[Dl:00n] ;c";
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FindCounterField(c.line, settings), c.field);
  }
}

}  // namespace
}  // namespace frq
