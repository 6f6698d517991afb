// End to end on the real program: an event info file in a directory that does not
// exist ends the run where the event info file's place is first needed, before anything of the
// run is written: at the storing of the last event, before the last pass; in a run whose tally
// fills in the middle of the scan, at the first pass, which keeps its record there. The test is
// differential: the failing run's activity log is a clean run's, on the same node with the
// directory there, up to that step, and then only the line that names the path and the error.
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

struct StoreCase {
  const char* what;
  int names;                // distinct names the session requests and is sent (0: the node's own)
  std::string last_shared;  // the last activity-log line the failing run shares with the clean one
};

// The node with its event info file in state/, and a session of `names` distinct files when
// `names` is not 0.
void WriteStoreNode(const test::TempDir& dir, int names) {
  std::vector<std::string> ctl = kGoodCtl;
  ctl.push_back("EVENTINFOFILE state/LOGEVENT.DAT");
  WriteNode(dir, ctl, kGoodDirs);
  if (names == 0) return;
  std::vector<std::string> files;
  for (int i = 1; i <= names; ++i) {
    // Appended: g++ 12 takes a text put before a number's for an overlapping copy.
    std::string name = "F";
    files.push_back(name.append(std::to_string(1000 + i)).append(".ZIP"));
  }
  dir.Write("node/T-MAIL.LOG", Session(files, files));
}

TEST(EventInfoPlaceTest, AnEventInfoFileWhosePlaceDoesNotWorkEndsTheRunBeforeAnyPassWrites) {
  const std::vector<StoreCase> cases = {
      {"one pass, at the end", 0, test::kStoringLastEvent},
      // The 149th name fills the tally: its pass stops before its "Updating" line.
      {"a pass in the middle of the scan", 150, "Processing T-MAIL.LOG"},
  };
  const std::string step = "ReadLog - Last log event infofile processing";
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir clean, failing;
    WriteStoreNode(clean, c.names);
    std::filesystem::create_directory(clean.path() + "/node/state");
    WriteStoreNode(failing, c.names);
    const std::map<std::string, std::string> before = test::FileTree(failing.path());
    ASSERT_EQ(RunNode(clean).status, 0);
    const test::CaughtRun run = RunNode(failing);
    EXPECT_EQ(run.status, 254);

    const std::string problem =
        "Path not found: STATE/LOGEVENT.DAT (EVENTINFOFILE in "
        "FRQTALLY.CTL; tried " +
        NodeDir(failing) + "/STATE/LOGEVENT.DAT)";
    EXPECT_NE(run.out.find("\n" + problem + "\n\a Run-time error 3 in procedure \"" + step +
                           "\" : \"Path not found\"\n"),
              std::string::npos)
        << run.out;
    std::vector<std::string> expected = test::LogTexts(clean, "node/FRQTALLY.LOG");
    auto shared = std::find(expected.begin(), expected.end(), c.last_shared);
    ASSERT_NE(shared, expected.end());
    expected.erase(shared + 1, expected.end());
    for (const std::string& line :
         {problem, "Error 3 in proc \"" + step + "\" : \"Path not found\"",
          std::string("\xFE Exiting with errorlevel 254"), std::string()}) {
      expected.push_back(line);
    }
    EXPECT_EQ(test::LogTexts(failing, "node/FRQTALLY.LOG"), expected);
    std::map<std::string, std::string> after = test::FileTree(failing.path());
    after.erase("node/FRQTALLY.LOG");
    after.erase("node/FRQTALLY.LCK");  // the run lock, made by the first run of a node
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace frq::setup
