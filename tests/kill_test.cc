// Kills: the real program on the node of fault_node.h, killed with SIGKILL right after its k-th
// change to the file system, for every k up to the number of changes of a whole run (through
// the kill shim preloaded for the tests, see kill_shim.cc). After each kill every FILES.BBS
// is whole, in one of the states a clean run passes through, and the next run succeeds and
// leaves no temporary file behind.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "fault_node.h"
#include "process_util.h"
#include "test_util.h"

namespace frq::test {
namespace {

void Append(const std::string& path, const std::string& text) {
  WriteFile(path, ReadFile(path) + text);
}

// What may stand in the node after a kill: the node's own files, and a new list or event info
// file that was being written.
void ExpectOnlyKnownFiles(const TempDir& dir, bool temp_allowed) {
  std::set<std::string> node_files = {
      "FRQTALLY.CTL", "DIRS.LST", "T-MAIL.LOG", "LOGEVENT.DAT", "LOGEVENT.DAT.hint",
      "FRQTALLY.LOG", "AREA1",    "area2",      "AREA3"};
  std::set<std::string> area_files = {"FILES.BBS", "FILES.BAK"};
  if (temp_allowed) {
    node_files.insert("FRQTY$!$.TMP");
    area_files.insert("FRQTY$!$.TMP");
  }
  for (const std::string& name : FilesIn(dir.path())) {
    EXPECT_TRUE(node_files.count(name)) << "in the node directory: " << name;
  }
  for (const std::string& area : kAreaDirs) {
    for (const std::string& name : FilesIn(dir.path() + "/" + area)) {
      EXPECT_TRUE(area_files.count(name)) << "in " << area << ": " << name;
    }
  }
}

// Runs the program in the node `dir` with `env` added to its environment; returns its exit code,
// or minus the signal that ended it.
int RunIn(const TempDir& dir, std::vector<std::string> env) {
  BinaryOptions run;
  run.dir = dir.path();
  run.env = std::move(env);
  return RunBinary(run);
}

// What a run killed in the node `dir` leaves: every FILES.BBS whole and in one of the states a
// clean run passes through, its backup old or new, the event info file old or new, nothing
// unknown; and the next run succeeds and leaves no temporary file.
void ExpectSoundAfterKill(const CleanRun& clean, const TempDir& dir) {
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    SCOPED_TRACE(kAreaDirs[a]);
    EXPECT_TRUE(IsCleanState(clean, static_cast<int>(a), dir.Read(kAreaDirs[a] + "/FILES.BBS")))
        << dir.Read(kAreaDirs[a] + "/FILES.BBS");
    std::string backup = dir.Read(kAreaDirs[a] + "/FILES.BAK");
    std::string older_backup = a == 1 ? kOlderBackup : "<missing>";
    EXPECT_TRUE(backup == older_backup || backup == "<missing>" || backup == clean.lists[a][0])
        << backup;
  }
  std::string event_info = dir.Read("LOGEVENT.DAT");
  EXPECT_TRUE(event_info == clean.event_info_before || event_info == clean.event_info_after)
      << event_info;
  ExpectOnlyKnownFiles(dir, true);

  // The next run is not blocked by what the killed one left, and, since it has a new delivery
  // for every directory to count, replaces and removes every temporary file.
  Append(dir.path() + "/T-MAIL.LOG", LaterSession());
  EXPECT_EQ(RunIn(dir, {}), 0);
  ExpectOnlyKnownFiles(dir, false);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    std::string list = dir.Read(kAreaDirs[a] + "/FILES.BBS");
    EXPECT_EQ(WithCounters(list, Counters(clean.lists[a].front())), clean.lists[a].front());
  }
}

TEST(KillTest, KilledAfterEveryChangeLeavesEveryListWhole) {
  const CleanRun clean = RecordCleanRun();
  int points = 0;
  bool run_completed = false;
  for (int k = 1; k <= 100000 && !run_completed; ++k) {
    SCOPED_TRACE("killed after change " + std::to_string(k));
    TempDir dir;
    WriteFaultNode(dir.path());
    int result = RunIn(dir, KillAfterOperation(k));
    if (result == 0) {
      run_completed = true;  // the whole run makes fewer changes: every point has been tried
      continue;
    }
    ASSERT_EQ(result, -SIGKILL);
    ++points;
    ExpectSoundAfterKill(clean, dir);
    if (HasFailure()) return;
  }
  EXPECT_TRUE(run_completed);
  RecordProperty("kill_points", points);
  std::printf("kill points tried: %d\n", points);
}

// The same at moments spread over a whole run, whatever the program is doing then.
TEST(KillTest, KilledAtAnyMomentLeavesEveryListWhole) {
  const CleanRun& clean = SharedCleanRun();
  long run_us = 0;
  {
    TempDir dir;
    WriteFaultNode(dir.path());
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunIn(dir, {}), 0);
    auto took = std::chrono::steady_clock::now() - started;
    run_us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
  }
  constexpr int kMoments = 12;
  int killed = 0;
  for (int i = 1; i <= kMoments; ++i) {
    long at_us = run_us * i / (kMoments + 1);
    SCOPED_TRACE("killed after " + std::to_string(at_us) + " us");
    TempDir dir;
    WriteFaultNode(dir.path());
    int result = RunIn(dir, KillAfterMicroseconds(at_us));
    if (result == 0) continue;  // the run was over before the moment came
    ASSERT_EQ(result, -SIGKILL);
    ++killed;
    ExpectSoundAfterKill(clean, dir);
    if (HasFailure()) return;
  }
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace frq::test

namespace frq::test {
namespace {

// What a killed run leaves, met by the next run.
class LeftOverTest : public ::testing::Test {
 protected:
  const CleanRun& clean_ = SharedCleanRun();
};

TEST_F(LeftOverTest, LinkInPlaceOfTheTemporaryFileIsReplacedNotWrittenThrough) {
  TempDir dir;
  WriteFaultNode(dir.path());
  dir.Write("victim.txt", "not a file list\n");
  std::filesystem::create_symlink("../victim.txt", dir.path() + "/AREA1/FRQTY$!$.TMP");
  std::filesystem::create_symlink("victim.txt", dir.path() + "/FRQTY$!$.TMP");
  BinaryOptions run;
  run.dir = dir.path();
  EXPECT_EQ(RunBinary(run), 0);
  EXPECT_EQ(dir.Read("victim.txt"), "not a file list\n");
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean_.lists[0].back());
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean_.event_info_after);
  EXPECT_FALSE(dir.Exists("AREA1/FRQTY$!$.TMP"));
  EXPECT_FALSE(dir.Exists("FRQTY$!$.TMP"));
}

TEST_F(LeftOverTest, LeftOverOfAnotherUserIsReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "leaving a file of another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run as";
  TempDir dir;
  WriteFaultNode(dir.path());
  dir.Write("AREA1/FRQTY$!$.TMP", "left by a run of root\n");
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(dir.path(), fs::perms::all);
  BinaryOptions run;
  run.dir = dir.path();
  run.run_as_user = static_cast<int>(nobody->pw_uid);
  EXPECT_EQ(RunBinary(run), 0);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean_.lists[0].back());
  EXPECT_FALSE(dir.Exists("AREA1/FRQTY$!$.TMP"));
}

}  // namespace
}  // namespace frq::test
