// Two runs on the same node at once (cron overlapping a manual run): the second waits until the
// first has ended, through a lock on FRQTALLY.CTL taken before the activity log is opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "fault_node.h"
#include "process_util.h"
#include "run/run.h"
#include "test_util.h"

namespace frq::test {
namespace {

// The runs of an activity log, each a list of its lines without their stamps.
std::vector<std::vector<std::string>> Runs(const std::string& log) {
  std::vector<std::vector<std::string>> runs(1);
  size_t start = 0;
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = log.substr(start, end - start);
    if (line.empty()) {
      runs.emplace_back();  // the empty line that ends a run
    } else {
      runs.back().push_back(line.size() > 18 ? line.substr(18) : line);
    }
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

TEST(RunLockTest, HeldOnTheControlFileFromBeforeTheLogOpensToAfterItCloses) {
  TempDir dir;
  WriteFaultNode(dir.path());
  FakePlatform fake;
  std::vector<bool> held_at_log;  // at the log's opening and at its closing
  fake.on_operation = [&](FakeOp op, const std::string& path) {
    if (path == "FRQTALLY.LOG" && (op == FakeOp::kOpen || op == FakeOp::kClose)) {
      held_at_log.push_back(fake.lock_held);
    }
  };
  ASSERT_EQ(Main(fake, {}), 0) << fake.transcript;
  // Then the commit locks every directory it puts a list in.
  ASSERT_EQ(fake.locked_paths.size(), 1 + kAreaDirs.size());
  EXPECT_EQ(fake.locked_paths.front(), "FRQTALLY.CTL");
  EXPECT_EQ(held_at_log, (std::vector<bool>{true, true}));
  EXPECT_FALSE(fake.lock_held);
}

TEST(RunLockTest, WithoutAControlFileThereIsNoLockAndTheRunEndsWithFive) {
  TempDir dir;
  FakePlatform fake;
  EXPECT_EQ(Main(fake, {}), 5);
  EXPECT_FALSE(fake.lock_held);
  EXPECT_NE(fake.transcript.find("\aCannot open FRQTALLY.CTL"), std::string::npos);
  // The lock leaves nothing behind: the activity log is the only file of the run.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"FRQTALLY.LOG"});
}

TEST(RunLockTest, SecondProcessWaitsForTheFirst) {
  const CleanRun clean = RecordCleanRun();
  TempDir dir;
  // An unknown key makes each run pause for 2000 ms while it holds the lock.
  WriteFaultNode(dir.path(), "SLOWDOWN YES\r\n");
  BinaryOptions run;
  run.dir = dir.path();
  pid_t first = StartBinary(run);
  // The second starts once the first has written its first activity-log line.
  for (int i = 0; i < 2000 && dir.Read("FRQTALLY.LOG").find("Firing up") == std::string::npos;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(dir.Read("FRQTALLY.LOG").find("Firing up"), std::string::npos);
  BinaryOptions second_run = run;
  second_run.output = dir.path() + "/second.out";
  pid_t second = StartBinary(second_run);
  EXPECT_EQ(WaitFor(first), 0);
  EXPECT_EQ(WaitFor(second), 0);
  // The second run says why it waits, before anything else.
  EXPECT_EQ(ReadFile(second_run.output).rfind(
                "Waiting for another run of FRQTALLY on this node to end...\n", 0),
            0u)
      << ReadFile(second_run.output);

  // One run after the other: each run's lines stand together, from its first to its last.
  std::vector<std::vector<std::string>> runs = Runs(dir.Read("FRQTALLY.LOG"));
  ASSERT_EQ(runs.size(), 2u) << dir.Read("FRQTALLY.LOG");
  for (const std::vector<std::string>& lines : runs) {
    EXPECT_NE(lines.front().find("Firing up"), std::string::npos);
    EXPECT_EQ(lines.back(), "\xFE Exiting with errorlevel 0");
    for (size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find("Firing up"), std::string::npos) << lines[i];
    }
  }
  // The second run starts from the event the first stored: every delivery is counted once.
  const std::vector<std::string>& later = runs[1];
  EXPECT_NE(std::find(later.begin(), later.end(), "No new files have been freqed."), later.end());
  EXPECT_EQ(std::find(later.begin(), later.end(), "Updating FILES.BBS in all directories"),
            later.end());
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a].back()) << kAreaDirs[a];
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), clean.lists[a].front()) << kAreaDirs[a];
  }
}

}  // namespace
}  // namespace frq::test
