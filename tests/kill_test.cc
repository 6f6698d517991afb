// Kills: the real program on the node of fault_node.h, which makes several passes, killed with
// SIGKILL right after each of its file operations in turn, and at random moments. After each
// kill, every FILES.BBS is whole (as before the run or as after it), and one more run leaves
// every list, FILES.BAK and the event info file byte for byte as one clean run does, and nothing
// of the program's own in any directory.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "fault_node.h"
#include "filelist/transaction.h"
#include "process_util.h"
#include "stopped_run.h"
#include "test_util.h"

namespace frq::test {
namespace {

// Checks what a killed run left, then makes one more run and checks that it leaves what a
// clean run does.
void ExpectWholeThenClean(const CleanRun& clean, const TempDir& dir, const BinaryOptions& run) {
  bool applied = ExpectWholeAfterStop(clean, dir);
  BinaryOptions next = run;
  next.env.clear();
  ASSERT_EQ(RunBinary(next), 0);
  ExpectCleanAfterStop(clean, dir, applied);
}

TEST(KillTest, KilledAfterEveryFileOperationTheNextRunGivesTheCleanResult) {
  const CleanRun& clean = SharedCleanRun();
  int points = 0;
  bool run_completed = false;
  for (int k = 1; k <= 100000 && !run_completed; ++k) {
    SCOPED_TRACE("killed after operation " + std::to_string(k));
    TempDir dir;
    WriteFaultNode(dir.path());
    BinaryOptions run;
    run.dir = dir.path();
    run.env = KillAfterOperation(k, "any");
    int result = RunBinary(run);
    if (result == 0) {
      run_completed = true;  // the whole run makes fewer operations: every point has been tried
      continue;
    }
    ASSERT_EQ(result, -SIGKILL);
    ++points;
    ExpectWholeThenClean(clean, dir, run);
    if (HasFailure()) return;
  }
  EXPECT_TRUE(run_completed);
  RecordProperty("kill_points", points);
  std::printf("kill points tried: %d\n", points);
}

// The run that pays the counts a run before it could not write, killed after each of its file
// operations: one more run leaves what a clean run and a second one do, and nothing owed.
TEST(KillTest, RunPayingOwedCountsKilledAfterEveryFileOperationTheNextRunGivesTheCleanResult) {
  const CleanRun& clean = SharedCleanRun();
  int points = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("killed after operation " + std::to_string(k));
    TempDir dir;
    WriteFaultNode(dir.path());
    MakeNodeOwe(dir);
    BinaryOptions run;
    run.dir = dir.path();
    run.env = KillAfterOperation(k, "any");
    int result = RunBinary(run);
    if (result == 0) break;  // the whole run makes fewer operations: every point has been tried
    ASSERT_EQ(result, -SIGKILL);
    ++points;
    ExpectWholeAfterStoppedPay(clean, dir);
    run.env.clear();
    ASSERT_EQ(RunBinary(run), 0);
    ExpectCleanAfterStop(clean, dir, true);
    if (HasFailure()) return;
  }
  EXPECT_GT(points, 0);
  std::printf("kill points tried in a run paying owed counts: %d\n", points);
}

// The number of random kills: a handful here, many more from tools/kill-reliability
// (FRQTALLY_KILL_TRIALS).
int Trials() {
  const char* trials = std::getenv("FRQTALLY_KILL_TRIALS");
  return trials != nullptr ? std::atoi(trials) : 8;
}

TEST(KillTest, KilledAtRandomMomentsTheNextRunGivesTheCleanResult) {
  const CleanRun& clean = SharedCleanRun();
  // How long a whole run of the node takes here.
  int64_t run_us = 0;
  {
    TempDir dir;
    WriteFaultNode(dir.path());
    BinaryOptions run;
    run.dir = dir.path();
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunBinary(run), 0);
    run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::steady_clock::now() - start)
                 .count();
  }
  std::mt19937 random(std::random_device{}());
  int killed = 0;
  const int trials = Trials();
  for (int trial = 0; trial < trials; ++trial) {
    long at = std::uniform_int_distribution<long>(1, run_us)(random);
    SCOPED_TRACE("killed " + std::to_string(at) + " us after the start");
    TempDir dir;
    WriteFaultNode(dir.path());
    BinaryOptions run;
    run.dir = dir.path();
    run.env = KillAfterMicroseconds(at);
    int result = RunBinary(run);
    ASSERT_TRUE(result == 0 || result == -SIGKILL) << result;
    killed += result == -SIGKILL;
    ExpectWholeThenClean(clean, dir, run);
    if (HasFailure()) return;
  }
  std::printf("random kills: %d of %d runs killed (a whole run takes %lld us)\n", killed, trials,
              static_cast<long long>(run_us));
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

// The run's own name of `kind` in the directory `dir` of the node in the current directory.
std::string OwnName(const std::string& dir, const std::string& kind) {
  FakeRun names;
  return NodeFilesFor(names.ctx).OwnName(dir, kind);
}

TEST_F(LeftOverTest, LinkInPlaceOfTheTemporaryFileIsReplacedNotWrittenThrough) {
  TempDir dir;
  WriteFaultNode(dir.path());
  dir.Write("victim.txt", "not a file list\n");
  std::filesystem::create_symlink("../victim.txt", OwnName(dir.path() + "/AREA1", "NEW"));
  std::filesystem::create_symlink("victim.txt", OwnName(dir.path(), "S0"));
  BinaryOptions run;
  run.dir = dir.path();
  EXPECT_EQ(RunBinary(run), 0);
  EXPECT_EQ(dir.Read("victim.txt"), "not a file list\n");
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean_.lists[0].back());
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean_.event_info_after);
  EXPECT_EQ(OwnFilesIn(dir.path() + "/AREA1"), std::vector<std::string>{});
  EXPECT_EQ(OwnFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(LeftOverTest, LeftOverOfAnotherUserIsReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "leaving a file of another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run as";
  TempDir dir;
  WriteFaultNode(dir.path());
  WriteFile(OwnName(dir.path() + "/AREA1", "NEW"), "left by a run of root\n");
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
  EXPECT_EQ(OwnFilesIn(dir.path() + "/AREA1"), std::vector<std::string>{});
}

}  // namespace
}  // namespace frq::test
