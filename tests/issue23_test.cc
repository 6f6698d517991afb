// Issue 23, end to end on the real program: the mistakes a sysop makes in setting up a node are
// caught before they cost counts, and told in the sysop's terms.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "process_util.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

// A mailer-log line of 12 July.
std::string At(const std::string& time, const std::string& text) {
  return "12/07 " + time + " " + text + "\r\n";
}

// One session: `requests`, then each of `sent` delivered.
std::string Session(const std::vector<std::string>& requests,
                    const std::vector<std::string>& sent) {
  std::string log = At("10:00:00", "Incoming call, CONNECT 33600");
  for (const std::string& name : requests) log += At("10:00:01", "Requesting " + name);
  for (const std::string& name : sent) log += At("10:00:02", "ZS " + name + " 300 OK: 2400 cps");
  return log + At("10:00:03", "\xFE End of call");
}

// A node in node/ of `dir`: the control file `ctl`, the directory list `dirs`, the areas
// files/sdf and files/utils with their files and lists, and a mailer log of one session that
// asks for SDF.ZIP and UTIL*.ZIP and is sent SDF.ZIP and UTIL.ZIP.
void WriteNode(const test::TempDir& dir, const std::vector<std::string>& ctl,
               const std::vector<std::string>& dirs) {
  dir.Write("node/FRQTALLY.CTL", CrLf(ctl));
  dir.Write("node/DIRS.LST", CrLf(dirs));
  dir.Write("node/files/sdf/SDF.ZIP", "sdf");
  dir.Write("node/files/sdf/FILES.BBS", CrLf({"SDF.ZIP      [001] The SDF archive"}));
  dir.Write("node/files/utils/UTIL.ZIP", "util");
  dir.Write("node/files/utils/FILES.BBS", CrLf({"UTIL.ZIP     [002] A utility"}));
  dir.Write("node/T-MAIL.LOG", Session({"SDF.ZIP", "UTIL*.ZIP"}, {"SDF.ZIP", "UTIL.ZIP"}));
}

const std::vector<std::string> kGoodCtl = {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"};
const std::vector<std::string> kGoodDirs = {"FILES\\SDF", "files/utils"};

test::CaughtRun RunNode(const test::TempDir& dir, const std::vector<std::string>& args = {}) {
  return test::RunCaught(dir.path() + "/node", args);
}

// The counter fields of the two lists after a run.
std::string Counts(const test::TempDir& dir) {
  return dir.Read("node/files/sdf/FILES.BBS").substr(13, 5) + " " +
         dir.Read("node/files/utils/FILES.BBS").substr(13, 5);
}

TEST(Issue23Test, TabsAfterKeysAndIndentedDirectoriesAreReadAsMeant) {
  test::TempDir dir;
  WriteNode(dir, {"LOGFILE\tT-MAIL.LOG\t; the mailer log", "FREQDIRSLIST \t DIRS.LST"},
            {"  FILES\\SDF   the SDF area", "\tfiles/utils"});
  test::CaughtRun run = RunNode(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("Unknown"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Processing files/utils/UTIL*.ZIP"), std::string::npos) << run.out;
  EXPECT_EQ(Counts(dir), "[002] [003]");
}

TEST(Issue23Test, AnArgumentThatIsNoOptionEndsTheProgramWithoutARun) {
  test::TempDir dir;
  WriteNode(dir, kGoodCtl, kGoodDirs);
  const std::map<std::string, std::string> before = test::FileTree(dir.path());
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-v", "-n"}, "unknown option '-v'"},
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

TEST(Issue23Test, QuietRunsShowOnlyFailuresAndFailuresAlsoGoToTheErrorOutput) {
  test::TempDir dir;
  WriteNode(dir, kGoodCtl, kGoodDirs);
  test::CaughtRun run = RunNode(dir, {"-q"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Counts(dir), "[002] [003]");

  dir.Write("node/FRQTALLY.CTL", CrLf({"LOGFILE NOSUCH.LOG", "FREQDIRSLIST DIRS.LST"}));
  const std::string failure = "Cannot open T-Mail`s log: NOSUCH.LOG !\n";
  run = RunNode(dir, {"--quiet"});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(test::EndsWith(run.out, "\a" + failure + "Exiting with errorlevel 3\n"));
  EXPECT_EQ(run.out.find("Reading FRQTALLY.CTL"), std::string::npos) << run.out;
  // Without a terminal the failure lines go to the error output too, without the bell, so
  // that a cron job that throws the output away still has them.
  EXPECT_TRUE(test::EndsWith(run.err, failure + "Exiting with errorlevel 3\n")) << run.err;
  run = RunNode(dir);
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.out.find("Reading FRQTALLY.CTL...done.\n"), std::string::npos) << run.out;
  EXPECT_TRUE(test::EndsWith(run.err, failure + "Exiting with errorlevel 3\n")) << run.err;
  EXPECT_EQ(run.err.find('\a'), std::string::npos) << run.err;
}

}  // namespace
}  // namespace frq
