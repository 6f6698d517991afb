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

}  // namespace
}  // namespace frq
