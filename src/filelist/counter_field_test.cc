// Tests of the counter field: the old-count reading, the counter template and the rewriting of
// FILES.BBS lines from the tally.
#include "filelist/counter_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"
#include "filelist/freq_tally.h"

namespace frq {
namespace {

struct FormatCase {
  std::string mask;
  uint16_t count;
  std::string field;
};

TEST(FormatCounterTest, WritesTheCountIntoTheTemplate) {
  const std::vector<FormatCase> cases = {
      {"[00n]", 0, "[000]"},
      {"[00n]", 7, "[007]"},
      {"[00n]", 42, "[042]"},
      {"[00n]", 999, "[999]"},
      {"[00n]", 1000, "[000]"},
      {"[00n]", 1234, "[234]"},
      {"[  n]", 7, "[  7]"},
      {"[  n]", 42, "[ 42]"},
      {"[n]", 7, "[7]"},
      {"[n]", 12, "[2]"},
      // The highest count fills a wide template without losing a digit.
      {"[0000000n]", 65535, "[00065535]"},
      // Only the first lower-case "n" is a digit place; a later one is plain text.
      {"[0n] n", 5, "[05] n"},
      {"[00N]", 5, "[00N]"},
      {"n00]", 5, "n00]"},
      {"[000]", 5, "[000]"},
      {"", 5, ""},
      // The mask need not be closed: the digits still end on the "n".
      {"<0n", 3, "<03"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE("mask \"" + c.mask + "\", count " + std::to_string(c.count));
    EXPECT_EQ(FormatCounter(c.count, c.mask), c.field);
  }
}

struct OldCountCase {
  std::string text;
  uint16_t count;
};

TEST(ReadOldCountTest, ReadsSignedDecimalAndHexModulo65536) {
  const std::vector<OldCountCase> cases = {
      {"", 0},
      {"7", 7},
      {"004", 4},
      {" 12", 12},
      {"   12", 12},
      {"+12", 12},
      {"-1", 65535},
      {"-65535", 1},
      {"65535", 65535},
      {"65536", 0},
      {"65537", 1},
      {"70000", 4464},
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

TEST(ReadOldCountTest, KeepsToTheSigned32BitRange) {
  const std::vector<OldCountCase> cases = {
      {"2147483647", 65535},
      {"$7FFFFFFF", 65535},
      {"-2147483647", 1},
      {"-2147483648", 0},
      // Just outside the range: modulo 65536 these would give 1 and 65535 if they were read.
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
  FreqTally tally;
  tally.Count("UTIL.ZIP");
  tally.Count("UTIL.ZIP");
  tally.Count("NODELIST.Z12");
  return tally;
}

struct LineCase {
  std::string why;
  bool force_format;
  std::string read;
  std::string written;
};

void ExpectLines(const std::vector<LineCase>& cases, const FreqTally& tally, Settings settings) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.why + (c.force_format ? " (ForceFormat on)" : " (ForceFormat off)"));
    settings.force_format = c.force_format;
    EXPECT_EQ(UpdateEntryLine(c.read, tally, settings), c.written);
  }
}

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
      {"the first left bracket after the name opens the field", false,
       "NODELIST.Z12 Weekly [beta] list", "NODELIST.Z12 Weekly [001] list"},
      {"1001 has four digits, the template three places", false, "UTIL.ZIP [999] Disk utilities",
       "UTIL.ZIP [001] Disk utilities"},
      {"no right bracket: the field runs to the end of the line and is no number", false,
       "UTIL.ZIP [12 Disk utilities", "UTIL.ZIP [002]"},
      {"the name is UTIL.ZIP[004], which is not in the tally", false,
       "UTIL.ZIP[004] Disk utilities", "UTIL.ZIP[004] Disk utilities"},
      {"not delivered", false, "GAME.ARJ [7] A game", "GAME.ARJ [7] A game"},
      {"reformatted with its old count", true, "GAME.ARJ [7] A game", "GAME.ARJ [007] A game"},
      {"old count 0: the zero cliche is written", true, "GAME.ARJ [x] A game",
       "GAME.ARJ [000] A game"},
      {"begins with a blank", true, " GAME.ARJ [7] A game", " GAME.ARJ [7] A game"},
      {"begins with >", true, "> UTIL.ZIP [004]", "> UTIL.ZIP [004]"},
  };
  ExpectLines(cases, ExampleTally(), Settings{});
}

TEST(UpdateEntryLineTest, FindsTheNameAndTheFieldWhereTheyStand) {
  FreqTally tally = ExampleTally();
  tally.Count("[A].ZIP");
  const std::vector<LineCase> cases = {
      {"an empty line", true, "", ""},
      {"begins with ;", true, "; UTIL.ZIP [004]", "; UTIL.ZIP [004]"},
      {"a line that begins with a tab is a file entry", true, "\tGAME.ARJ [7] A game",
       "\tGAME.ARJ [007] A game"},
      {"a tab does not end the name", false, "UTIL.ZIP\t[004] Disk utilities",
       "UTIL.ZIP\t[004] Disk utilities"},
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
      {"the raised count wraps modulo 65536", false, "UTIL.ZIP [-1] Disk", "UTIL.ZIP [001] Disk"},
      {"ForceFormat also rewrites a delivered file's field with its raised count", true,
       "UTIL.ZIP [4] Disk", "UTIL.ZIP [006] Disk"},
  };
  ExpectLines(cases, tally, Settings{});
}

TEST(UpdateEntryLineTest, WritesTheZeroClicheOnlyForAFieldLeftAtZero) {
  Settings settings;
  settings.zero_cliche = "[---]";
  const std::vector<LineCase> cases = {
      {"not delivered, empty field", true, "GAME.ARJ [] A game", "GAME.ARJ [---] A game"},
      {"not delivered, field reads 0", true, "GAME.ARJ [000] A game", "GAME.ARJ [---] A game"},
      {"not delivered, count wrapped to 0", true, "GAME.ARJ [65536] A game",
       "GAME.ARJ [---] A game"},
      {"delivered from an empty field: the count, not the cliche", true,
       "UTIL.ZIP [] Disk utilities", "UTIL.ZIP [002] Disk utilities"},
      {"delivered from an empty field", false, "UTIL.ZIP [] Disk utilities",
       "UTIL.ZIP [002] Disk utilities"},
  };
  ExpectLines(cases, ExampleTally(), settings);
}

struct SettingsCase {
  std::string why;
  char right_bracket;
  std::string mask;
  std::string read;
  std::string written;
};

TEST(UpdateEntryLineTest, FollowsTheBracketAndTemplateSettings) {
  const std::vector<SettingsCase> cases = {
      {"a blank right bracket is removed with the field and written again by the template", ' ',
       "[00n ", "UTIL.ZIP [004 Disk utilities", "UTIL.ZIP [006 Disk utilities"},
      {"blanks after the digit make the old text no number", ']', "[n  ]",
       "UTIL.ZIP [4  ] Disk utilities", "UTIL.ZIP [2  ] Disk utilities"},
      {"a template without a lower-case n is written as it stands", ']', "[00N]",
       "UTIL.ZIP [004] Disk utilities", "UTIL.ZIP [00N] Disk utilities"},
      {"a field closed by another right bracket", ')', "[00n)", "UTIL.ZIP [004) Disk]",
       "UTIL.ZIP [006) Disk]"},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.why);
    Settings settings;
    settings.right_bracket = c.right_bracket;
    settings.dl_counter_mask = c.mask;
    EXPECT_EQ(UpdateEntryLine(c.read, ExampleTally(), settings), c.written);
  }
}

TEST(UpdateEntryLineTest, UsesTheLeftBracketSetting) {
  Settings settings;
  settings.left_bracket = '(';
  settings.right_bracket = ')';
  settings.dl_counter_mask = "(0n)";
  EXPECT_EQ(UpdateEntryLine("UTIL.ZIP [004] (4) Disk", ExampleTally(), settings),
            "UTIL.ZIP [004] (06) Disk");
}

TEST(UpdateEntryLineTest, RaisesEveryLineOfTheSameName) {
  const FreqTally tally = ExampleTally();
  const Settings settings;
  EXPECT_EQ(UpdateEntryLine("UTIL.ZIP [004] Disk utilities", tally, settings),
            "UTIL.ZIP [006] Disk utilities");
  EXPECT_EQ(UpdateEntryLine("util.zip [010] The same, again", tally, settings),
            "util.zip [012] The same, again");
}

TEST(UpdateEntryLineTest, CarriesLongLinesWhole) {
  FreqTally tally = ExampleTally();
  const std::string long_name = "A_" + std::string(80, 'X') + ".ZIP";
  tally.Count(long_name);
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
       "NODELIST.Z12 " + words + " [" + words, "NODELIST.Z12 " + words + " [001]"},
      {"a name longer than 64 characters is matched whole", false, long_name + " [004] Long",
       long_name + " [005] Long"},
      {"a name that only begins like a long tally name is not matched", false,
       long_name.substr(0, 64) + " [004] Cut", long_name.substr(0, 64) + " [004] Cut"},
  };
  ExpectLines(cases, tally, Settings{});
}

}  // namespace
}  // namespace frq
