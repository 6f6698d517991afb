// ResolveMagicNames: the list's lines and words, the path form, the selections over real
// directories, lines applied in order, and the list that cannot be opened.
#include "maillog/magic_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "maillog/wildcards.h"
#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;
using Requests = std::vector<std::string>;

// A node whose drive D: is the directory d: the directories of the worked example, the names
// in lower case as a Linux node keeps them.
void MakeExampleDrive(const test::TempDir& dir, RunContext& ctx) {
  dir.Write("d/news/daily728.txt", "news");
  dir.Write("d/news/index.txt", "index");
  dir.Write("d/upload/a.pch", std::string(1200, 'a'));
  dir.Write("d/upload/b.pch", std::string(4000, 'b'));
  dir.Write("d/upload/c.pch", std::string(4000, 'c'));
  ctx.settings.drives['D'] = "D";
}

// Runs the list `lines` over `requests` on the example drive and returns the result.
Requests Resolved(const std::vector<std::string>& lines, Requests requests) {
  test::TempDir dir;
  test::FakeRun run;
  MakeExampleDrive(dir, run.ctx);
  dir.Write("magic.lst", test::CrLf(lines));
  run.ctx.settings.magic_names_list = "MAGIC.LST";
  ResolveMagicNames(run.ctx, requests);
  EXPECT_EQ(run.platform.transcript, "");
  EXPECT_TRUE(run.platform.pauses.empty());
  return requests;
}

TEST(MagicNamesTest, WorkedExample) {
  const std::vector<std::string> list = {
      "; magic names of this node",
      "",
      "  files   C:\\BBS\\LISTS\\ALLFILES.ZIP   all files of the node",
      "LATEST (newest) D:\\NEWS\\DAILY*.TXT",
      "PATCH (BIGGEST) D:\\UPLOAD\\*.PCH",
      "TINY (SMALLEST) D:\\UPLOAD\\*.*",
      "OLD (FIRST) D:\\UPLOAD\\*.*",
      "GONE (NEWEST) D:\\UPLOAD\\*.ARJ",
      "ALONE",
      "FILES C:\\OTHER\\FILES.ZIP",
  };
  const Requests before = {"FILES", "LATEST", "PATCH", "README.TXT", "FILES",
                           "TINY",  "OLD",    "GONE",  "ALONE"};
  const Requests after = {
      "ALLFILES.ZIP", "DAILY728.TXT", "B.PCH", "README.TXT", "ALLFILES.ZIP", "A.PCH", "", "", ""};
  EXPECT_EQ(Resolved(list, before), after);
}

TEST(MagicNamesTest, LineForms) {
  struct Case {
    std::string line;
    std::string request;
    std::string becomes;
  };
  const std::vector<Case> cases = {
      {"files c:\\lists\\all.zip", "FILES", "ALL.ZIP"},  // letter case on either side
      {"FILES C:\\LISTS\\VERYLONGNAME.TEXT", "FILES", "VERYLONGNAME.TEXT"},
      {"FILES D:\\X\\ARCHIVE.TAR.GZ", "FILES", "ARCHIVE.TAR.GZ"},
      {"FILES NODELIST", "FILES", "NODELIST"},
      {"FILES /srv/lists/all.zip", "FILES", "ALL.ZIP"},
      {"FILES D:\\X\\", "FILES", ""},
      {"FILES D:", "FILES", ""},
      {"FILES C:\\NOT\\THERE.ZIP", "FILES", "THERE.ZIP"},  // the path is not looked up
      {"\t  FILES C:\\A.ZIP", "FILES", "A.ZIP"},           // blanks and tabs before a line
      {"FILES\tOTHER C:\\A.ZIP", "FILES", "OTHER"},        // a tab separates words
      {"PATCH\t(BIGGEST)\tD:\\UPLOAD\\*.PCH\tremark", "PATCH", "B.PCH"},
      {"FILES ( NEWEST ) D:\\UPLOAD\\*.*", "FILES", ""},  // "(" is an unknown keyword
      {"FILES (NEWEST)", "FILES", ""},                    // no mask
      {"FILES (NEWEST) D:\\NOWHERE\\*.*", "FILES", ""},   // no such directory
      {"FILES (NEWEST) Q:\\*.*", "FILES", ""},            // no such drive
      {"FILES (SMALLEST) D:\\*", "FILES", ""},            // a mask of subdirectories only
      {"FILES (BIGGEST) D:\\N*", "FILES", ""},
      {";FILES C:\\A.ZIP", "FILES", "FILES"},
      {"  ;FILES C:\\A.ZIP", "FILES", "FILES"},
      {"FILES C:\\A.ZIP", "FILES.ZIP", "FILES.ZIP"},
      {"\032FILES C:\\A.ZIP", "FILES", "FILES"},  // a Ctrl-Z ends the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Resolved({c.line}, {c.request}), Requests{c.becomes});
  }
}

TEST(MagicNamesTest, ListsThatChangeNothing) {
  for (const std::string& list : {std::string(), std::string("\r\n\r\n"),
                                  test::CrLf({"; only", "   ; comments", "", "\t;and blanks"})}) {
    SCOPED_TRACE(list);
    test::TempDir dir;
    test::FakeRun run;
    dir.Write("magic.lst", list);
    run.ctx.settings.magic_names_list = "MAGIC.LST";
    Requests requests = {"FILES", "*.ZIP", ""};
    ResolveMagicNames(run.ctx, requests);
    EXPECT_EQ(requests, (Requests{"FILES", "*.ZIP", ""}));
    EXPECT_EQ(run.platform.transcript, "");
  }
}

TEST(MagicNamesTest, LinesApplyInTheOrderOfTheFile) {
  struct Case {
    std::vector<std::string> list;
    Requests after;
  };
  const std::vector<Case> cases = {
      // A result that is a later line's magic name is resolved again.
      {{"A C:\\B", "B C:\\C"}, {"C", "C", "C"}},
      // An earlier line does not see what a later one makes.
      {{"B C:\\C", "A C:\\B"}, {"B", "C", "B"}},
      // The first line that resolves an entry wins over a later line with the same name.
      {{"A C:\\FIRST", "A C:\\SECOND"}, {"FIRST", "B", "FIRST"}},
      // A result equal to its own magic name stays open to a later line.
      {{"A C:\\A", "A C:\\LATER"}, {"LATER", "B", "LATER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.front() + " / " + c.list.back());
    EXPECT_EQ(Resolved(c.list, {"A", "B", "A"}), c.after);
  }
}

TEST(MagicNamesTest, LinesCountWhole) {
  // The path of the long line begins at character 256.
  std::string long_line = "LONG" + std::string(251, ' ') + "C:\\X.ZIP";
  EXPECT_EQ(Resolved({long_line, "NEXT C:\\N.ZIP"}, {"LONG", "NEXT"}),
            (Requests{"X.ZIP", "N.ZIP"}));
  // Cut at character 255, this path would name X.ZIP.
  std::string long_path = "LONG C:\\" + std::string(241, 'D') + "\\X.ZIP.OLD";
  ASSERT_TRUE(long_path.substr(0, 255).ends_with("\\X.ZIP"));
  EXPECT_EQ(Resolved({long_path}, {"LONG"}), Requests{"X.ZIP.OLD"});
}

TEST(MagicNamesTest, LongMagicNamesMatchWhole) {
  std::string name(100, 'M');
  EXPECT_EQ(Resolved({name + " C:\\LONG.ZIP"}, {name, name.substr(0, 64)}),
            (Requests{"LONG.ZIP", name.substr(0, 64)}));
}

TEST(MagicNamesTest, SelectionsByTimeOnRealFiles) {
  test::TempDir dir;
  test::FakeRun run;
  run.ctx.settings.drives['D'] = "d";
  const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(24);
  // Created in an order unlike that of their names and times.
  const std::vector<std::pair<std::string, int>> files = {{"d/x3.txt", 2000},
                                                          {"d/x1.txt", 1000},
                                                          {"d/x2.txt", 3000},
                                                          {"d/x4.txt", 3000},
                                                          {"d/x0.txt", 1000}};
  for (const auto& [name, seconds] : files) {
    dir.Write(name, name);
    fs::last_write_time(name, base + std::chrono::seconds(seconds));
  }
  dir.Write("magic.lst", test::CrLf({"NEW (NEWEST) D:\\X*.TXT", "OLD (oldest) d:\\x*.txt"}));
  run.ctx.settings.magic_names_list = "MAGIC.LST";
  Requests requests = {"NEW", "OLD", "NEW"};
  ResolveMagicNames(run.ctx, requests);
  // X2 and X4 share the latest time, X0 and X1 the earliest: the first in search order wins.
  EXPECT_EQ(requests, (Requests{"X2.TXT", "X0.TXT", "X2.TXT"}));
}

// The run keeps what it has listed: a selection over a directory that a wildcard request has
// listed already (names only) still compares sizes and times, and sees a file the run writes
// there afterwards.
TEST(MagicNamesTest, AMaskOverADirectoryThatAWildcardRequestListedSelectsAsOnTheDisk) {
  test::TempDir dir;
  test::FakeRun run;
  const fs::file_time_type base = fs::file_time_type::clock::now() - std::chrono::hours(24);
  const std::vector<std::tuple<std::string, size_t, int>> files = {
      {"area/a.zip", 10, 1000}, {"area/b.zip", 5, 3000}, {"area/c.zip", 30, 2000}};
  for (const auto& [name, size, seconds] : files) {
    dir.Write(name, std::string(size, 'x'));
    fs::last_write_time(name, base + std::chrono::seconds(seconds));
  }
  dir.Write("dirs.lst", "AREA\r\n");
  dir.Write("magic.lst", test::CrLf({"NEW (NEWEST) AREA\\*.ZIP", "OLD (OLDEST) AREA\\*.ZIP",
                                     "BIG (BIGGEST) AREA\\*.ZIP", "SMALL (SMALLEST) AREA\\*.ZIP"}));
  run.ctx.settings.freq_dirslist = "DIRS.LST";
  run.ctx.settings.magic_names_list = "MAGIC.LST";
  Requests listed = {"*.ZIP"};
  ExpandWildcards(run.ctx, listed);
  ASSERT_EQ(listed, (Requests{"A.ZIP", "B.ZIP", "C.ZIP"}));
  Requests requests = {"NEW", "OLD", "BIG", "SMALL"};
  ResolveMagicNames(run.ctx, requests);
  EXPECT_EQ(requests, (Requests{"B.ZIP", "A.ZIP", "C.ZIP", "B.ZIP"}));

  std::unique_ptr<OutputFile> file;
  ASSERT_EQ(run.ctx.platform.Create("area/d.zip", kDefaultFileMode, &file), 0);
  ASSERT_EQ(file->Write(std::string(100, 'd')), 0);
  ASSERT_EQ(file->Close(), 0);
  requests = {"NEW", "OLD", "BIG", "SMALL"};
  ResolveMagicNames(run.ctx, requests);
  EXPECT_EQ(requests, (Requests{"D.ZIP", "A.ZIP", "D.ZIP", "B.ZIP"}));
}

// A directory's own time changes with every file added to it, and "." and ".." are found
// first: the selections look at the regular files only, links to them included.
TEST(MagicNamesTest, SelectionsOverAllEntriesTakeRegularFilesOnly) {
  test::TempDir dir;
  test::FakeRun run;
  run.ctx.settings.drives['D'] = "d";
  const fs::file_time_type now = fs::file_time_type::clock::now();
  dir.Write("d/area/old.zip", "old");
  fs::last_write_time("d/area/old.zip", now - std::chrono::hours(100));
  dir.Write("d/area/new.zip", "newer and bigger");
  fs::last_write_time("d/area/new.zip", now - std::chrono::hours(10));
  dir.Write("d/empty/e1.txt", "");
  dir.Write("d/empty/e2.txt", "");
  dir.Write("d/empty/sub/x", "");
  // A subdirectory holding the biggest file, newer than every file beside it; a pipe and a
  // link to nothing of size 0; a link to the newest file; ".." older than all.
  dir.Write("d/area/sub/big.bin", std::string(100000, 'b'));
  ASSERT_EQ(mkfifo("d/area/fifo", 0600), 0);
  fs::create_symlink("missing", "d/area/broken");
  fs::create_symlink("new.zip", "d/area/zlink");
  fs::last_write_time("d", now - std::chrono::hours(1000));
  dir.Write("magic.lst",
            test::CrLf({"NEW (NEWEST) D:\\AREA\\*.*", "OLD (OLDEST) D:\\AREA\\*.*",
                        "BIG (BIGGEST) D:\\AREA\\*.*", "SMALL (SMALLEST) D:\\AREA\\*.*",
                        "EMPTY (BIGGEST) D:\\EMPTY\\*.*", "NONE (NEWEST) D:\\AREA\\S*"}));
  run.ctx.settings.magic_names_list = "MAGIC.LST";
  Requests requests = {"NEW", "OLD", "BIG", "SMALL", "EMPTY", "NONE"};
  ResolveMagicNames(run.ctx, requests);
  EXPECT_EQ(requests, (Requests{"NEW.ZIP", "OLD.ZIP", "NEW.ZIP", "OLD.ZIP", "E1.TXT", ""}));
}

TEST(MagicNamesTest, EmptySettingEndsAtOnce) {
  test::TempDir dir;
  test::FakeRun run;
  dir.Write("magic.lst", "FILES C:\\A.ZIP\r\n");
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  Requests requests = {"FILES"};
  ResolveMagicNames(run.ctx, requests);
  EXPECT_EQ(requests, Requests{"FILES"});
  EXPECT_EQ(run.platform.transcript, "");
  EXPECT_TRUE(run.platform.pauses.empty());
  run.ctx.log.Flush();  // the lines the log still holds
  EXPECT_TRUE(test::LogTexts(dir).empty());
}

TEST(MagicNamesTest, UnreadableListIsReportedAtEveryCall) {
  struct Case {
    std::string setting;
    std::string shown;
    std::string problem;  // the line that says what is wrong with the path, after the tried path
  };
  const std::vector<Case> cases = {
      // A setting's control characters are not sent.
      {"NO\x1B[2JPE.LST", "NO?[2JPE.LST", "File not found: NO\x1B[2JPE.LST"},
      {"Q:\\MAGIC.LST", "Q:\\MAGIC.LST",
       "Drive Q: is not mapped: add a line \"DRIVE Q: <dir>\" to FRQTALLY.CTL"},
      {"LISTS", "LISTS", "Access denied: LISTS"},  // a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    test::TempDir dir;
    test::FakeRun run;
    dir.Write("magic.lst", "FILES C:\\A.ZIP\r\n");
    dir.Write("lists/magic.lst", "FILES C:\\A.ZIP\r\n");
    ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
    run.ctx.settings.magic_names_list = c.setting;
    const std::string message = "Cannot open magic names list: ";
    for (int session = 0; session < 2; ++session) {
      // The message follows the progress text that the scan left on row 6.
      run.ctx.console.GotoXY(1, 6);
      run.ctx.console.Write("Processing 9 line");
      Requests requests = {"FILES", "*.ZIP"};
      ResolveMagicNames(run.ctx, requests);
      EXPECT_EQ(requests, (Requests{"FILES", "*.ZIP"}));
      EXPECT_EQ(run.platform.Row(6), "Processing 9 line" + message + c.shown);
    }
    EXPECT_EQ(run.platform.bells, 0);
    EXPECT_EQ(run.platform.pauses, (std::vector<int>{1200, 1200}));
    run.ctx.log.Flush();  // the lines the log still holds
    std::vector<std::string> log = test::LogTexts(dir);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], message + c.setting);
    EXPECT_EQ(log[1].substr(0, c.problem.size()), c.problem);
    EXPECT_EQ(log[2], log[0]);
    EXPECT_EQ(log[3], log[1]);
  }
}

TEST(MagicNamesTest, FailedReadEndsTheRun) {
  test::TempDir dir;
  test::FakeRun run;
  dir.Write("magic.lst", "FILES C:\\A.ZIP\r\n");
  run.ctx.settings.magic_names_list = "MAGIC.LST";
  run.platform.faults().FailOn(FakeOp::kRead, "magic.lst", EIO);
  Requests requests = {"FILES"};
  try {
    ResolveMagicNames(run.ctx, requests);
    ADD_FAILURE() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kErrorDiskRead);
  }
}

TEST(MagicNamesTest, WordsAreSplitAtBlanksAndTabs) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"files   c:\\a.zip  remark ", {"FILES", "C:\\A.ZIP", "REMARK"}},
      {"a\tb c", {"A", "B", "C"}},
      {"\tx\t \ty\t", {"X", "Y"}},
      {"x", {"X"}},
      {"   ", {}},
      {"(newest) \xE4\xC4z", {"(NEWEST)", "\xE4\xC4Z"}},  // only a to z change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MagicLineWords(c.line), c.words);
  }
}

TEST(MagicNamesTest, FileNamePart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\BBS\\LISTS\\ALLFILES.ZIP", "ALLFILES.ZIP"},
      {"D:\\X\\VERYLONGNAME.TEXT", "VERYLONGNAME.TEXT"},
      {"C:NAME.TXT", "NAME.TXT"},
      {"/srv/a\\b/c.zip", "c.zip"},
      {"C:\\FILES\\*.LST", "*.LST"},
      {"NODELIST", "NODELIST"},
      {"D:\\X\\", ""},
      {"D:", ""},
  };
  for (const auto& [path, part] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileNamePart(path), part);
  }
}

TEST(MagicNamesTest, SelectionKeywords) {
  EXPECT_EQ(SelectionKeyword("(NEWEST)"), Selection::kNewest);
  EXPECT_EQ(SelectionKeyword("(OLDEST)"), Selection::kOldest);
  EXPECT_EQ(SelectionKeyword("(SMALLEST)"), Selection::kSmallest);
  EXPECT_EQ(SelectionKeyword("(BIGGEST)"), Selection::kBiggest);
  for (const char* word : {"(", "(FIRST)", "NEWEST", "(NEWEST", "(NEWEST))", "(newest)"}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(SelectionKeyword(word).has_value());
  }
}

TEST(MagicNamesTest, SelectEntry) {
  const int64_t big = int64_t{3} << 30;  // beyond the signed 32-bit range
  // name, size, modification time; a file unless `directory`
  auto entry = [](std::string name, int64_t size, int64_t mtime, bool directory = false) {
    DirEntry e;
    e.name = std::move(name);
    e.is_directory = directory;
    e.is_regular = !directory;
    e.size = size;
    e.mtime_ns = mtime;
    return e;
  };
  // "." is the newest entry and SUB the oldest, as a directory that files were just added to.
  const std::vector<DirEntry> entries = {
      entry(".", 0, 95, true), entry("A", 4000, 20), entry("B", 4000, 90),    entry("C", 1200, 90),
      entry("HUGE", big, 10),  entry("Z", 0, 10),    entry("SUB", 0, 5, true)};
  struct Case {
    Selection selection;
    size_t entries;      // how many of the entries, from the first, are searched
    std::string chosen;  // empty: none
  };
  const std::vector<Case> cases = {
      {Selection::kBiggest, 4, "A"},  {Selection::kBiggest, 7, "HUGE"},
      {Selection::kSmallest, 4, "C"}, {Selection::kSmallest, 7, "Z"},
      {Selection::kNewest, 7, "B"},   {Selection::kOldest, 7, "HUGE"},
      {Selection::kSmallest, 1, ""},  {Selection::kOldest, 3, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen + " of " + std::to_string(c.entries));
    std::vector<DirEntry> some(entries.begin(),
                               entries.begin() + static_cast<std::ptrdiff_t>(c.entries));
    const DirEntry* chosen = SelectEntry(c.selection, some);
    EXPECT_EQ(chosen == nullptr ? "" : chosen->name, c.chosen);
  }
  EXPECT_EQ(SelectEntry(Selection::kNewest, {}), nullptr);
}

}  // namespace
}  // namespace frq
