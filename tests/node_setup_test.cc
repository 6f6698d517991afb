// End to end on the real program: the mistakes a sysop makes in setting up a node are
// caught before they cost counts, and told in the sysop's terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "process_util.h"
#include "setup_node.h"
#include "test_util.h"

namespace frq::setup {
namespace {

using test::CrLf;

TEST(NodeSetupTest, TabsAfterKeysAndIndentedDirectoriesAreReadAsMeant) {
  test::TempDir dir;
  WriteNode(dir, {"LOGFILE\tT-MAIL.LOG\t; the mailer log", "FREQDIRSLIST \t DIRS.LST"},
            {"  FILES\\SDF   the SDF area", "\tfiles/utils"});
  test::CaughtRun run = RunNode(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("Unknown"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Processing files/utils/UTIL*.ZIP"), std::string::npos) << run.out;
  EXPECT_EQ(Counts(dir), "[002] [003]");
}

// Templates whose counters would not be found again, and keys given twice, are warned about
// with their lines; the run goes on as before.
TEST(NodeSetupTest, TemplatesThatDoNotFitTheBracketsAndKeysGivenTwiceAreWarnedAbout) {
  test::TempDir dir;
  WriteNode(dir,
            {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST", "DLCOUNTERMASK (00n)",
             "LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"},
            kGoodDirs);
  test::CaughtRun run = RunNode(dir);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> warnings = {
      "FRQTALLY.CTL lines 2 and 5: FREQDIRSLIST is given twice: line 5 counts",
      "FRQTALLY.CTL line 3: DLCOUNTERMASK \"(00n)\" does not begin with LEFTBRACKET \"[\": "
      "counters written with it are not found again"};
  EXPECT_NE(run.out.find("Reading FRQTALLY.CTL...\n  " + warnings[0] + "\n  " + warnings[1] +
                         "\ndone.\n"),
            std::string::npos)
      << run.out;
  const std::vector<std::string> log = test::LogTexts(dir, "node/FRQTALLY.LOG");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 3), warnings);
  // The mask is used as it stands: the delivered files get fields that no run finds again.
  EXPECT_EQ(Counts(dir), "(002) (003)");
}

TEST(NodeSetupTest, AnArgumentThatIsNoOptionEndsTheProgramWithoutARun) {
  test::TempDir dir;
  WriteNode(dir, kGoodCtl, kGoodDirs);
  const std::map<std::string, std::string> before = test::FileTree(dir.path());
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-y", "-n"}, "unknown option '-y'"},
      {{"-nN"}, "unknown option '-N' in '-nN'"},
      {{"-N"}, "unknown option '-N'"},
      {{"/x", "-n", "-"}, "unknown option '-'"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(args.back());
    test::CaughtRun run = RunNode(dir, args);
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "frqtally: " + error + "; see frqtally --help\n");
    EXPECT_EQ(test::FileTree(dir.path()), before);
  }
  // A "/x" argument is still ignored, wherever the options stand.
  test::CaughtRun run = RunNode(dir, {"/x", "-n"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Dry run: nothing has been changed."), std::string::npos) << run.out;
  EXPECT_EQ(test::FileTree(dir.path()), before);
}

TEST(NodeSetupTest, QuietRunsShowOnlyFailuresAndFailuresAlsoGoToTheErrorOutput) {
  test::TempDir dir;
  WriteNode(dir, kGoodCtl, kGoodDirs);
  test::CaughtRun run = RunNode(dir, {"-q"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Counts(dir), "[002] [003]");

  dir.Write("node/FRQTALLY.CTL", CrLf({"LOGFILE NOSUCH.LOG", "FREQDIRSLIST DIRS.LST"}));
  const std::string failure =
      "Cannot open T-Mail`s log: NOSUCH.LOG !\nFile not found: NOSUCH.LOG "
      "(LOGFILE in FRQTALLY.CTL; tried " +
      NodeDir(dir) + "/NOSUCH.LOG)\nExiting with errorlevel 3\n";
  run = RunNode(dir, {"--quiet"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "\a" + failure);
  // Without a terminal the failure lines go to the error output too, without the bell, so
  // that a cron job that throws the output away still has them.
  EXPECT_EQ(run.err, failure);
  run = RunNode(dir);
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(test::EndsWith(run.out, "Reading FRQTALLY.CTL...done.\n\a" + failure));
  EXPECT_EQ(run.err, failure);
}

// A verbose run shows what it changed in the lines that a dry run shows for what a run would
// change, under a heading of its own; --add-counters shows its new fields so too.
TEST(NodeSetupTest, VerboseRunsShowEachChangedFieldAsTheDryRunDoes) {
  test::TempDir dir;
  WriteNode(dir, kGoodCtl, kGoodDirs);
  const std::string changes =
      "FILES\\SDF\\FILES.BBS  SDF.ZIP  [001] -> [002]\n"
      "files/utils/FILES.BBS  UTIL.ZIP  [002] -> [003]\n"
      "LOGEVENT.DAT  712 100003\n"
      "Summary: 2 freqed files.\n";
  test::CaughtRun run = RunNode(dir, {"-n"});
  EXPECT_NE(run.out.find("\nDry run: nothing has been changed. A run would write:\n" + changes),
            std::string::npos)
      << run.out;
  run = RunNode(dir, {"--verbose"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\nThis run wrote:\n" + changes), std::string::npos) << run.out;
  EXPECT_EQ(Counts(dir), "[002] [003]");

  dir.Write("node/files/sdf/FILES.BBS", CrLf({"SDF.ZIP      The SDF archive"}));
  run = RunNode(dir, {"-v", "--add-counters"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\nThis run wrote:\nFILES\\SDF\\FILES.BBS  SDF.ZIP  none -> [000]\n"
                         "1 counter fields added to FILES\\SDF\\FILES.BBS\n"),
            std::string::npos)
      << run.out;
  // Without -v a run shows none of it.
  dir.Write("node/T-MAIL.LOG", dir.Read("node/T-MAIL.LOG") + At("11:00:00", "Requesting SDF.ZIP") +
                                   At("11:00:01", "ZS SDF.ZIP 300 OK: 2400 cps") +
                                   At("11:00:02", "\xFE End of call"));
  run = RunNode(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("This run wrote:"), std::string::npos) << run.out;
  EXPECT_EQ(Counts(dir), "[001] [003]");
}

TEST(NodeSetupTest, WithoutAControlFileTheMessageNamesTheDirectoryAndLeavesNothingThere) {
  test::TempDir dir;
  dir.Write("elsewhere/README", "not a node");
  const std::string elsewhere = std::filesystem::canonical(dir.path() + "/elsewhere").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-C", elsewhere}}) {
    SCOPED_TRACE(args.size());
    test::CaughtRun run = test::RunCaught(args.empty() ? elsewhere : dir.path(), args);
    EXPECT_EQ(run.status, 5);
    const std::string why = "No FRQTALLY.CTL in " + elsewhere +
                            ": start frqtally in the node directory, or name it with -C DIR\n";
    EXPECT_TRUE(test::EndsWith(
        run.out, "\aCannot open FRQTALLY.CTL\n" + why + "Exiting with errorlevel 5\n"));
    EXPECT_EQ(run.err, "Cannot open FRQTALLY.CTL\n" + why + "Exiting with errorlevel 5\n");
    EXPECT_EQ(test::FileTree(elsewhere),
              (std::map<std::string, std::string>{{"README", "not a node"}}));
  }
}

TEST(NodeSetupTest, AddCountersKeepsTheDescriptionColumnOfAListWithoutFields) {
  test::TempDir dir;
  WriteNode(dir, kGoodCtl, kGoodDirs);
  dir.Write("node/files/sdf/SDFX.ZIP", "x");
  dir.Write("node/files/sdf/SDF2.ZIP", "2");
  dir.Write("node/files/sdf/FILES.BBS",
            CrLf({"SDF.ZIP      The SDF archive", "SDFX.ZIP\tWith a tab", "SDF2.ZIP",
                  "             | a description line"}));
  test::CaughtRun run = RunNode(dir, {"--add-counters"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(dir.Read("node/files/sdf/FILES.BBS"),
            CrLf({"SDF.ZIP      [000] The SDF archive", "SDFX.ZIP\t[000] With a tab",
                  "SDF2.ZIP     [000]", "             | a description line"}));
  EXPECT_EQ(dir.Read("node/files/utils/FILES.BBS"), CrLf({"UTIL.ZIP     [002] A utility"}));
}

struct PathCase {
  const char* what;
  std::vector<std::string> ctl;
  std::string setup;  // "no event": LOGEVENT.DAT holds "hello"; "log dir": T-MAIL.LOG is one
  int status;
  std::string problem;  // the line that names the path ("@" stands for the node directory)
  std::string message;  // the program's own line beside it, before it or (for a run-time
                        // error) after it
};

// Every path of the control file that does not work is named with what is wrong with it and
// where it was looked for, beside the program's own message, on the console and in the log.
TEST(NodeSetupTest, APathOfTheControlFileThatDoesNotWorkIsNamedWithWhatIsWrong) {
  const std::string run_time_error = "\a Run-time error ";
  const std::vector<PathCase> cases = {
      {"a drive without a mapping",
       {"LOGFILE C:\\T-MAIL\\T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"},
       "",
       3,
       "Drive C: is not mapped: add a line \"DRIVE C: <dir>\" to FRQTALLY.CTL",
       "\aCannot open T-Mail`s log: C:\\T-MAIL\\T-MAIL.LOG !"},
      {"a directory that is not there",
       {"DRIVE C: .", "LOGFILE C:\\MAILER\\T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"},
       "",
       3,
       "Path not found: C:\\MAILER\\T-MAIL.LOG (LOGFILE in FRQTALLY.CTL; tried "
       "@/MAILER/T-MAIL.LOG)",
       "\aCannot open T-Mail`s log: C:\\MAILER\\T-MAIL.LOG !"},
      {"a directory in place of the log",
       {"LOGFILE t-mail.log", "FREQDIRSLIST DIRS.LST"},
       "log dir",
       3,
       "Access denied: T-MAIL.LOG (LOGFILE in FRQTALLY.CTL; tried @/T-MAIL.LOG)",
       "\aCannot open T-Mail`s log: T-MAIL.LOG !"},
      {"a directory list that is not there",
       {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST FREQDIRS.LST"},
       "",
       2,
       "File not found: FREQDIRS.LST (FREQDIRSLIST in FRQTALLY.CTL; tried @/FREQDIRS.LST)",
       "\aCannot open frequable directories list: FREQDIRS.LST"},
      {"a magic names list that is not there",
       {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST", "MAGICNAMESLIST MAGIC.LST"},
       "",
       0,
       "File not found: MAGIC.LST (MAGICNAMESLIST in FRQTALLY.CTL; tried @/MAGIC.LST)",
       "Cannot open magic names list: MAGIC.LST"},
      {"an event info file that cannot be read",
       {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST", "EVENTINFOFILE FILES"},
       "",
       254,
       "Access denied: FILES (EVENTINFOFILE in FRQTALLY.CTL; tried @/files)",
       run_time_error + "5 in procedure \"ReadLog\" : \"File access denied\""},
      {"an event info file that holds no event", kGoodCtl, "no event", 254,
       "LOGEVENT.DAT holds no event (\"hello\"): delete it to count the whole log again",
       run_time_error + "106 in procedure \"ReadLog\" : \"Non-descripted error-number\""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    WriteNode(dir, c.ctl, kGoodDirs);
    if (c.setup == "no event") dir.Write("node/LOGEVENT.DAT", "hello\n");
    if (c.setup == "log dir") {
      std::filesystem::remove(dir.path() + "/node/T-MAIL.LOG");
      std::filesystem::create_directory(dir.path() + "/node/T-MAIL.LOG");
    }
    std::string problem = c.problem;
    if (size_t at = problem.find('@'); at != std::string::npos)
      problem.replace(at, 1, NodeDir(dir));
    test::CaughtRun run = RunNode(dir);
    EXPECT_EQ(run.status, c.status);
    const bool error_after = c.message.starts_with(run_time_error);
    const std::string lines = error_after ? problem + "\n" + c.message : c.message + "\n" + problem;
    EXPECT_NE(run.out.find("\n" + lines + "\n"), std::string::npos) << run.out;
    std::vector<std::string> log = test::LogTexts(dir, "node/FRQTALLY.LOG");
    EXPECT_NE(std::find(log.begin(), log.end(), problem), log.end()) << problem;
  }
}

}  // namespace
}  // namespace frq::setup
