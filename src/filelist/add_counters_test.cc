// Tests of --add-counters: where the new field goes, which lines get one, and the rewrite of the
// listed lists with its summary.
#include "filelist/add_counters.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

std::optional<size_t> UsualColumn(const std::vector<std::string>& lines,
                                  const Settings& settings = Settings()) {
  FieldColumns columns;
  for (const std::string& line : lines) columns.Add(line, settings);
  return columns.Usual();
}

TEST(FieldColumnsTest, FindsTheColumnMostFieldsShare) {
  EXPECT_EQ(UsualColumn({}), std::nullopt);
  EXPECT_EQ(UsualColumn({"A.ZIP Archive", "> [header]", " [continued]", "; [comment]"}),
            std::nullopt);
  EXPECT_EQ(UsualColumn({"A.ZIP        [001] a", "BB.ZIP       [002] b", "C.ZIP [003] c"}), 13u);
  // Equally shared: the leftmost.
  EXPECT_EQ(UsualColumn({"A.ZIP        [001] a", "C.ZIP [003] c"}), 6u);
  // The field opens where the counter-field rules find it; other bracketed words do not count.
  EXPECT_EQ(UsualColumn({"A.ZIP Weekly [beta] [004] list"}), 20u);
  Settings braces;
  braces.left_bracket = '{';
  braces.right_bracket = '}';
  EXPECT_EQ(UsualColumn({"A.ZIP [1] {002} a", "B.ZIP {003}"}, braces), 6u);
  // Columns as the screen shows them, tabs reaching the next multiple of 8.
  EXPECT_EQ(UsualColumn({"A.ZIP\t[001] a", "LONGER.ZIP\t[002] b", "LONGER.ZIP\t\t[002] b"}), 8u);
}

TEST(FieldColumnsTest, FindsTheColumnMostDescriptionsWithoutAFieldShare) {
  FieldColumns columns;
  for (const char* line : {"A.ZIP        a", "BB.ZIP\t     b", "C.ZIP\tc", "D.ZIP [001] d", "E.ZIP",
                           "  continued at 2", "> header at 2"}) {
    columns.Add(line, Settings());
  }
  EXPECT_EQ(columns.Place().field_column, 6u);
  EXPECT_EQ(columns.Place().description_column, 13u);
  EXPECT_EQ(FieldColumns().Place().description_column, std::nullopt);
}

TEST(ScreenColumnTest, CountsTabsToTheNextMultipleOfEight) {
  EXPECT_EQ(ScreenColumn("A.ZIP [001]", 6), 6u);
  EXPECT_EQ(ScreenColumn("A.ZIP\t[001]", 6), 8u);
  EXPECT_EQ(ScreenColumn("LONGER.ZIP\t\t[001]", 12), 24u);
  EXPECT_EQ(ScreenColumn("12345678\tX", 9), 16u);
}

struct LineCase {
  std::string line;
  std::optional<size_t> column;  // of the fields
  std::string written;
  std::optional<size_t> description_column = std::nullopt;
};

TEST(WithCounterFieldTest, InsertsTheFieldAfterTheNameOfAPresentFile) {
  const std::set<std::string> files = {"UTIL.ZIP", "A-VERY-LONG-NAME.ZIP", "X"};
  const std::vector<LineCase> cases = {
      {"UTIL.ZIP     Disk utilities", 13, "UTIL.ZIP     [000] Disk utilities"},
      {"UTIL.ZIP Disk utilities", 13, "UTIL.ZIP     [000] Disk utilities"},
      {"util.zip Disk utilities", 13, "util.zip     [000] Disk utilities"},
      {"UTIL.ZIP           Disk utilities", 13, "UTIL.ZIP     [000] Disk utilities"},
      {"UTIL.ZIP Disk utilities", std::nullopt, "UTIL.ZIP [000] Disk utilities"},
      // Without a field column the field takes the place of the description, which keeps the
      // blanks and tabs before it; a line without one reaches the description column.
      {"UTIL.ZIP     Disk utilities", std::nullopt, "UTIL.ZIP     [000] Disk utilities"},
      {"UTIL.ZIP", std::nullopt, "UTIL.ZIP     [000]", 13},
      {"A-VERY-LONG-NAME.ZIP", std::nullopt, "A-VERY-LONG-NAME.ZIP [000]", 13},
      {"UTIL.ZIP Disk utilities", 9, "UTIL.ZIP [000] Disk utilities"},
      // A column the name reaches: one blank after the name.
      {"UTIL.ZIP Disk utilities", 8, "UTIL.ZIP [000] Disk utilities"},
      {"A-VERY-LONG-NAME.ZIP Long", 13, "A-VERY-LONG-NAME.ZIP [000] Long"},
      {"UTIL.ZIP", 13, "UTIL.ZIP     [000]"},
      {"UTIL.ZIP   ", std::nullopt, "UTIL.ZIP [000]"},
      {"X", std::nullopt, "X [000]"},
      // Tabs: the text after them standing at the column keeps them; else blanks reach it.
      {"UTIL.ZIP\tDisk utilities", 16, "UTIL.ZIP\t[000] Disk utilities"},
      {"UTIL.ZIP\t\tDisk utilities", 24, "UTIL.ZIP\t\t[000] Disk utilities"},
      {"UTIL.ZIP\tDisk utilities", 13, "UTIL.ZIP     [000] Disk utilities"},
      {"UTIL.ZIP\tDisk utilities", std::nullopt, "UTIL.ZIP\t[000] Disk utilities"},
      {"X\tY", 8, "X\t[000] Y"},
      // A bracketed word that is no counter field does not stop the field.
      {"UTIL.ZIP Weekly [beta] list", 13, "UTIL.ZIP     [000] Weekly [beta] list"},
      // Left as they are: entries with a field, of missing files, and lines that name no file.
      {"UTIL.ZIP [004] Disk utilities", 13, "UTIL.ZIP [004] Disk utilities"},
      {"UTIL.ZIP Weekly [004] list", 13, "UTIL.ZIP Weekly [004] list"},
      {"UTIL.ZIP [000]", 13, "UTIL.ZIP [000]"},
      {"\tUTIL.ZIP continued", 13, "\tUTIL.ZIP continued"},
      {"| UTIL.ZIP continued", 13, "| UTIL.ZIP continued"},
      {"+ UTIL.ZIP continued", 13, "+ UTIL.ZIP continued"},
      {"GONE.ZIP Not here", 13, "GONE.ZIP Not here"},
      {"UTIL.ZIP[004] glued", 13, "UTIL.ZIP[004] glued"},
      {" UTIL.ZIP continued", 13, " UTIL.ZIP continued"},
      {"> UTIL.ZIP header", 13, "> UTIL.ZIP header"},
      {"; UTIL.ZIP comment", 13, "; UTIL.ZIP comment"},
      {"", 13, ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line + " at " + (c.column ? std::to_string(*c.column) : "none"));
    const FieldPlace place{c.column, c.description_column};
    EXPECT_EQ(WithCounterField(c.line, files, place, "[000]", Settings()), c.written);
  }
}

TEST(WithCounterFieldTest, WritesTheZeroClicheAsGiven) {
  EXPECT_EQ(WithCounterField("A.ZIP Archive", {"A.ZIP"}, FieldPlace{}, "[  0]", Settings()),
            "A.ZIP [  0] Archive");
}

class AddCountersTest : public ::testing::Test {
 protected:
  AddCountersTest() {
    run_.ctx.settings.freq_dirslist = "FREQDIRS.LST";
    run_.ctx.log.Open("FRQTALLY.LOG");
  }

  test::TempDir dir_;
  test::FakeRun run_;
};

TEST_F(AddCountersTest, RewritesOnlyListsThatGetAFieldAndSaysHowManyEach) {
  dir_.Write("FREQDIRS.LST", CrLf({"ONE", "TWO", "one\\"}));
  dir_.Write("ONE/A.ZIP", "");
  dir_.Write("ONE/b.zip", "");
  dir_.Write("ONE/FILES.BBS", "A.ZIP   [002] a\nB.ZIP b\nC.ZIP c\n");
  dir_.Write("ONE/FILES.BAK", "older backup");
  dir_.Write("TWO/A.ZIP", "");
  const std::string two = CrLf({"A.ZIP [002] a"});
  dir_.Write("TWO/FILES.BBS", two);
  dir_.Write("TWO/FILES.BAK", "older backup");
  AddCounters(run_.ctx);
  EXPECT_EQ(dir_.Read("ONE/FILES.BBS"), "A.ZIP   [002] a\nB.ZIP   [000] b\nC.ZIP c\n");
  EXPECT_EQ(dir_.Read("ONE/FILES.BAK"), "A.ZIP   [002] a\nB.ZIP b\nC.ZIP c\n");
  EXPECT_EQ(dir_.Read("TWO/FILES.BBS"), two);
  EXPECT_EQ(dir_.Read("TWO/FILES.BAK"), "older backup");
  EXPECT_FALSE(dir_.Exists("ONE/FRQTY$!$.TMP") || dir_.Exists("TWO/FRQTY$!$.TMP"));
  run_.ctx.log.Flush();  // the lines the log still holds
  const std::vector<std::string> logged = test::LogTexts(dir_);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "Adding counter fields to FILES.BBS in all directories",
                        "1 counter fields added to ONE\\FILES.BBS",
                        "0 counter fields added to TWO\\FILES.BBS",
                        "Summary: 1 counter fields added.",
                    }));
  EXPECT_NE(run_.platform.transcript.find("1 counter fields added to ONE\\FILES.BBS\n"),
            std::string::npos);
  EXPECT_EQ(run_.ctx.proc_name, "Main");
}

// A list another program rewrites while the run makes its new one gets the fields again, on
// what it holds then, and the count says what that commit added.
TEST_F(AddCountersTest, ListRewrittenMeanwhileGetsItsFieldsOnWhatItHoldsThen) {
  dir_.Write("FREQDIRS.LST", CrLf({"ONE"}));
  for (const char* file : {"ONE/A.ZIP", "ONE/B.ZIP", "ONE/NEW.ZIP"}) dir_.Write(file, "");
  dir_.Write("ONE/FILES.BBS", "A.ZIP   [002] a\nB.ZIP b\n");
  const std::string rewritten = "NEW.ZIP new one\nA.ZIP   [002] a\nB.ZIP b changed\n";
  bool edited = false;
  run_.platform.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (edited || op != FakeOp::kWrite || !path.ends_with(".NEW")) return;
    // A new copy in the list's place, with a line more at the top and a line changed.
    dir_.Write("ONE/FILES.TMP", rewritten);
    std::filesystem::rename(dir_.path() + "/ONE/FILES.TMP", dir_.path() + "/ONE/FILES.BBS");
    edited = true;
  };
  AddCounters(run_.ctx);
  ASSERT_TRUE(edited);
  EXPECT_EQ(dir_.Read("ONE/FILES.BBS"),
            "NEW.ZIP [000] new one\nA.ZIP   [002] a\nB.ZIP   [000] b changed\n");
  EXPECT_EQ(dir_.Read("ONE/FILES.BAK"), rewritten);
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/ONE"), std::vector<std::string>{});
  run_.ctx.log.Flush();
  const std::vector<std::string> logged = test::LogTexts(dir_);
  EXPECT_EQ(std::vector<std::string>(logged.end() - 2, logged.end()),
            (std::vector<std::string>{"2 counter fields added to ONE\\FILES.BBS",
                                      "Summary: 2 counter fields added."}));
}

// A failure while the commit puts the lists in place names the step of --add-counters.
TEST_F(AddCountersTest, AFailedCommitNamesItsOwnStep) {
  dir_.Write("FREQDIRS.LST", CrLf({"ONE"}));
  dir_.Write("ONE/A.ZIP", "");
  dir_.Write("ONE/FILES.BBS", "A.ZIP a\n");
  run_.platform.faults().FailOn(FakeOp::kRename, "ONE/FILES.BBS", EACCES);
  try {
    AddCounters(run_.ctx);
    FAIL() << "the run went on";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kErrorAccessDenied);
  }
  EXPECT_EQ(run_.ctx.proc_name, "AddCounters - FILES.BBS update");
}

TEST_F(AddCountersTest, AMissingDirectoryListEndsTheRunWithCode2) {
  try {
    AddCounters(run_.ctx);
    FAIL() << "the run went on";
  } catch (const EndRunSignal& end) {
    EXPECT_EQ(end.code, 2);
  }
  EXPECT_EQ(run_.ctx.proc_name, "AddCounters");
}

}  // namespace
}  // namespace frq
