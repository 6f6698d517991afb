// End-to-end runs of the command-line options on a real node directory: what --help, --version
// and a wrong option show and that they touch no file, -C, and --add-counters followed by runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process_util.h"
#include "run/version.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

// A mailer-log line of 12 July.
std::string At(const std::string& time, const std::string& text) {
  return "12/07 " + time + " " + text + "\r\n";
}

// A session that delivers `names` at `hour` o'clock.
std::string Session(const std::string& hour, const std::vector<std::string>& names) {
  std::string session = At(hour + ":00:00", "Incoming call, CONNECT 33600");
  for (const std::string& name : names) session += At(hour + ":00:01", "Requesting " + name);
  for (const std::string& name : names) {
    session += At(hour + ":00:02", "ZS " + name + " 1000 OK: 2400 cps");
  }
  return session + At(hour + ":00:03", "\xFE End of call");
}

const std::string kUtilsList = CrLf({
    "> Utilities of the node",
    "UTIL1.ZIP    [003] Disk utility, version 1",
    "UTIL2.ZIP    Disk utility, version 2",
    "             | needs DOS 3.3",
    " UTIL3.ZIP   a continuation line that names a file",
    "GONE.ZIP     Deleted long ago",
    "util4.zip  [12] An odd field",
    "UTIL5.ZIP",
    "LONGNAME.LZH Archive",
    "UTIL6.ZIP    [010] Where most fields stand",
    "; end of list",
});
const std::string kUtilsWithCounters = CrLf({
    "> Utilities of the node",
    "UTIL1.ZIP    [003] Disk utility, version 1",
    "UTIL2.ZIP    [000] Disk utility, version 2",
    "             | needs DOS 3.3",
    " UTIL3.ZIP   a continuation line that names a file",
    "GONE.ZIP     Deleted long ago",
    "util4.zip  [12] An odd field",
    "UTIL5.ZIP    [000]",
    "LONGNAME.LZH [000] Archive",
    "UTIL6.ZIP    [010] Where most fields stand",
    "; end of list",
});
const std::string kGamesList = "GAME.ARJ A game\nchess.zip   Chess\n   two lines\nMISSING.ARJ x\n";
const std::string kGamesWithCounters =
    "GAME.ARJ [000] A game\nchess.zip   [000] Chess\n   two lines\nMISSING.ARJ x\n";

// A node in node/ of the test's directory: two file areas, files\utils (CR LF) and files\games
// (LF), with the files their lists name (but GONE.ZIP and MISSING.ARJ), and a mailer log of one
// session delivering UTIL1.ZIP and GAME.ARJ, when `with_log`.
void WriteNode(const test::TempDir& dir, bool with_log = true) {
  dir.Write("node/FRQTALLY.CTL", CrLf({"LOGFILE t-mail.log", "FREQDIRSLIST dirs.lst"}));
  dir.Write("node/dirs.lst", CrLf({"files\\utils", "; games", "files\\games\\"}));
  for (const char* name : {"UTIL1.ZIP", "util2.zip", "UTIL3.ZIP", "UTIL4.ZIP", "UTIL5.ZIP",
                           "UTIL6.ZIP", "LONGNAME.LZH"}) {
    dir.Write(std::string("node/files/utils/") + name, "data");
  }
  for (const char* name : {"GAME.ARJ", "CHESS.ZIP"}) {
    dir.Write(std::string("node/files/games/") + name, "data");
  }
  dir.Write("node/files/utils/FILES.BBS", kUtilsList);
  dir.Write("node/files/games/FILES.BBS", kGamesList);
  if (with_log) dir.Write("node/t-mail.log", Session("10", {"UTIL1.ZIP", "GAME.ARJ"}));
}

using Outcome = test::CaughtRun;

// Runs the program in `dir` (relative to the test's directory) with `args`.
Outcome RunIn(const test::TempDir& temp, const std::string& dir,
              const std::vector<std::string>& args) {
  return test::RunCaught(temp.path() + "/" + dir, args);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `out` after the dry run's heading, up to the first line that begins with `end`.
std::vector<std::string> DryRunReport(const std::string& out, const std::string& end) {
  std::vector<std::string> report;
  bool inside = false;
  for (const std::string& line : Lines(out)) {
    if (inside && line.rfind(end, 0) == 0) break;
    if (inside) report.push_back(line);
    inside |= line == "Dry run: nothing has been changed. A run would write:";
  }
  return report;
}

// The first bracketed word after the name of a list line, or "none".
std::string FieldOf(const std::string& line) {
  const size_t open = line.find('[', line.find(' '));
  if (open == std::string::npos) return "none";
  return line.substr(open, line.find(']', open) + 1 - open);
}

// What a real run changed in the list of `area` (as shown), in the dry run's report form: each
// line of FILES.BBS that differs from the list in `tree_before`, with the fields before and
// after.
std::vector<std::string> ChangedLines(const test::TempDir& dir, const std::string& area,
                                      const std::string& shown,
                                      const std::map<std::string, std::string>& tree_before) {
  std::vector<std::string> before = Lines(tree_before.at("node/" + area + "/FILES.BBS"));
  std::vector<std::string> after = Lines(dir.Read("node/" + area + "/FILES.BBS"));
  std::vector<std::string> changed;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    std::string line = after[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    changed.push_back(shown + "FILES.BBS  " + line.substr(0, line.find(' ')) + "  " +
                      FieldOf(before[i]) + " -> " + FieldOf(line));
  }
  return changed;
}

struct NoRunCase {
  std::vector<std::string> args;
  int status;
  std::string err;  // the whole error output
};

TEST(OptionsTest, OptionsThatStartNoRunTouchNoFile) {
  test::TempDir dir;
  WriteNode(dir);
  // A first run leaves an activity log, an event info file and backups; a later session makes
  // the next run change the lists again.
  ASSERT_EQ(RunIn(dir, "node", {}).status, 0);
  test::WriteFile(dir.path() + "/node/t-mail.log",
                  dir.Read("node/t-mail.log") + Session("11", {"UTIL1.ZIP"}));
  const std::map<std::string, std::string> before = test::FileTree(dir.path());
  ASSERT_EQ(before.count("node/FRQTALLY.LOG") + before.count("node/LOGEVENT.DAT"), 2u);
  const std::string see = "; see frqtally --help\n";
  const std::vector<NoRunCase> cases = {
      {{"--help"}, 0, ""},
      {{"-h", "/?"}, 0, ""},
      {{"-C", "missing", "--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"-V"}, 0, ""},
      {{"--check"}, 0, ""},
      {{"--check", "--add-counters"},
       64,
       "frqtally: options '--check' and '--add-counters' exclude each other" + see},
      {{"--verbose", "-q"},
       64,
       "frqtally: options '--verbose' and '--quiet' exclude each other" + see},
      {{"--check", "-v"},
       64,
       "frqtally: options '--check' and '--verbose' exclude each other" + see},
      {{"--bogus"}, 64, "frqtally: unknown option '--bogus'" + see},
      {{"--add-counters", "--help=1"}, 64, "frqtally: option '--help' takes no value" + see},
      {{"-C"}, 64, "frqtally: option '-C' needs a directory" + see},
      {{"-n", "--d"}, 64, "frqtally: ambiguous option '--d' (--directory, --dry-run)" + see},
      {{"-C", "missing"},
       66,
       "frqtally: cannot enter the directory missing: No such file or directory\n"},
      {{"--directory=FRQTALLY.CTL", "/?"},
       66,
       "frqtally: cannot enter the directory FRQTALLY.CTL: Not a directory\n"},
  };
  for (const NoRunCase& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    Outcome run = RunIn(dir, "node", c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(test::FileTree(dir.path()), before);
    if (c.status != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_EQ(RunIn(dir, "node", {"-V"}).out, std::string("frqtally ") + kVersion + "\n");
  Outcome help = RunIn(dir, "node", {"--help"});
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
  EXPECT_NE(help.out.find(std::string("\nFRQTALLY ") + kVersion +
                          "  -  T-Mail download counters  manager (03.08.95)\n"),
            std::string::npos);
  EXPECT_NE(help.out.find("   Sincerely yours,  Ivar Lodde\n\nUsage: frqtally [OPTION]..."),
            std::string::npos);
  for (const char* option :
       {"-C, --directory=DIR", "--add-counters", "-v, --verbose", "-h, --help", "-V"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  for (const std::string& line : Lines(help.out)) EXPECT_LT(line.size(), 80u) << line;
}

TEST(OptionsTest, DryRunChangesNoFileAndShowsWhatARunThenChanges) {
  test::TempDir dir;
  WriteNode(dir);
  ASSERT_EQ(RunIn(dir, "node", {}).status, 0);
  test::WriteFile(dir.path() + "/node/t-mail.log", dir.Read("node/t-mail.log") +
                                                       Session("11", {"UTIL1.ZIP", "util6.zip"}) +
                                                       Session("12", {"UTIL6.ZIP", "CHESS.ZIP"}));
  const std::map<std::string, std::string> before = test::FileTree(dir.path());
  Outcome dry = RunIn(dir, "node", {"--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err, "");
  EXPECT_EQ(test::FileTree(dir.path()), before);
  EXPECT_NE(dry.out.find("Summary: 3 freqed files."), std::string::npos) << dry.out;
  const std::vector<std::string> report = DryRunReport(dry.out, "Summary:");

  ASSERT_EQ(RunIn(dir, "node", {}).status, 0);
  std::vector<std::string> changed = ChangedLines(dir, "files/utils", "files\\utils\\", before);
  for (const std::string& line : ChangedLines(dir, "files/games", "files\\games\\", before)) {
    changed.push_back(line);
  }
  changed.push_back("LOGEVENT.DAT  " + dir.Read("node/LOGEVENT.DAT"));
  EXPECT_EQ(report, changed);
  EXPECT_EQ(report.front(), "files\\utils\\FILES.BBS  UTIL1.ZIP  [004] -> [005]");

  // What an interrupted run left, only a real run finishes: the dry run says so and stops.
  dir.Write("node/LOGEVENT.DAT.run", "");
  const std::map<std::string, std::string> left = test::FileTree(dir.path());
  dry = RunIn(dir, "node", {"-n"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("An interrupted run left its update unfinished"), std::string::npos)
      << dry.out;
  EXPECT_EQ(test::FileTree(dir.path()), left);
}

TEST(OptionsTest, DirectoryOptionRunsAsIfStartedThere) {
  test::TempDir here, there;
  WriteNode(here);
  WriteNode(there);
  ASSERT_EQ(RunIn(here, "node", {}).status, 0);
  ASSERT_EQ(RunIn(there, ".", {"-C", "node"}).status, 0);
  std::map<std::string, std::string> by_hand = test::FileTree(here.path());
  std::map<std::string, std::string> by_option = test::FileTree(there.path());
  // The activity logs differ in their stamps only, the resume hints in the log's identity.
  EXPECT_EQ(test::LogTexts(here, "node/FRQTALLY.LOG"), test::LogTexts(there, "node/FRQTALLY.LOG"));
  for (auto* tree : {&by_hand, &by_option}) {
    std::erase_if(*tree, [](const auto& file) {
      return file.first == "node/FRQTALLY.LOG" || file.first.ends_with(".hint");
    });
  }
  EXPECT_EQ(by_option, by_hand);
  EXPECT_EQ(by_option.count("node/LOGEVENT.DAT"), 1u);
  EXPECT_NE(by_option["node/files/utils/FILES.BBS"].find("UTIL1.ZIP    [004]"), std::string::npos);

  // The DOS help form after the options, with its activity-log line in the node directory.
  Outcome help = RunIn(there, ".", {"--directory=node", "/?"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Sincerely yours"), std::string::npos);
  std::vector<std::string> log = test::LogTexts(there, "node/FRQTALLY.LOG");
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
            (std::vector<std::string>{test::kFiringUp, "Showing little help requested with \"/?\"",
                                      "Normal shutdown", "\xFE Exiting with errorlevel 0", ""}));
}

TEST(OptionsTest, AddCountersGivesPresentFilesAFieldThatTheNextRunCounts) {
  test::TempDir dir;
  // No mailer log yet: the lists are made ready before the first run, which reading the log
  // would end with exit code 3.
  WriteNode(dir, false);
  dir.Write("node/files/utils/FILES.BAK", "an older backup\r\n");
  const std::map<std::string, std::string> untouched = test::FileTree(dir.path());
  Outcome dry = RunIn(dir, "node", {"--add-counters", "-n"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(test::FileTree(dir.path()), untouched);
  EXPECT_EQ(DryRunReport(dry.out, "3 counter fields would be added to files\\utils\\FILES.BBS"),
            (std::vector<std::string>{
                "files\\utils\\FILES.BBS  UTIL2.ZIP  none -> [000]",
                "files\\utils\\FILES.BBS  UTIL5.ZIP  none -> [000]",
                "files\\utils\\FILES.BBS  LONGNAME.LZH  none -> [000]",
                "files\\games\\FILES.BBS  GAME.ARJ  none -> [000]",
                "files\\games\\FILES.BBS  chess.zip  none -> [000]",
            }));
  EXPECT_TRUE(test::EndsWith(dry.out,
                             "Summary: 5 counter fields would be added.\n"
                             "Exiting with errorlevel 0\n"));
  Outcome add = RunIn(dir, "node", {"--add-counters"});
  EXPECT_EQ(add.status, 0);
  EXPECT_EQ(add.err, "");
  EXPECT_EQ(dir.Read("node/files/utils/FILES.BBS"), kUtilsWithCounters);
  EXPECT_EQ(dir.Read("node/files/games/FILES.BBS"), kGamesWithCounters);
  EXPECT_EQ(dir.Read("node/files/utils/FILES.BAK"), kUtilsList);
  EXPECT_EQ(dir.Read("node/files/games/FILES.BAK"), kGamesList);
  EXPECT_FALSE(dir.Exists("node/LOGEVENT.DAT"));
  EXPECT_TRUE(test::EndsWith(add.out,
                             "3 counter fields added to files\\utils\\FILES.BBS\n"
                             "2 counter fields added to files\\games\\FILES.BBS\n"
                             "Summary: 5 counter fields added.\n"
                             "Exiting with errorlevel 0\n"));

  // A second time there is nothing to add: the lists and their backups stay.
  std::map<std::string, std::string> once = test::FileTree(dir.path());
  EXPECT_TRUE(test::EndsWith(RunIn(dir, "node", {"--add-counters"}).out,
                             "Summary: 0 counter fields added.\nExiting with errorlevel 0\n"));
  std::map<std::string, std::string> twice = test::FileTree(dir.path());
  once.erase("node/FRQTALLY.LOG");
  twice.erase("node/FRQTALLY.LOG");
  EXPECT_EQ(twice, once);

  // A run counts into the new fields.
  dir.Write("node/t-mail.log", Session("10", {"UTIL2.ZIP", "UTIL5.ZIP", "GAME.ARJ", "UTIL1.ZIP"}));
  ASSERT_EQ(RunIn(dir, "node", {}).status, 0);
  const std::string utils = dir.Read("node/files/utils/FILES.BBS");
  for (const char* line :
       {"UTIL1.ZIP    [004] Disk", "UTIL2.ZIP    [001] Disk", "UTIL5.ZIP    [001]\r\n"}) {
    EXPECT_NE(utils.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(dir.Read("node/files/games/FILES.BBS").substr(0, 22), "GAME.ARJ [001] A game\n");
}

}  // namespace
}  // namespace frq
