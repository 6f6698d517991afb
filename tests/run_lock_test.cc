// Runs on the same node at once (cron overlapping a manual run): a run waits until the one in
// progress has ended, through a lock on FRQTALLY.LCK beside the control file, taken before the
// activity log is opened; a control file replaced during a run changes nothing of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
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

// Waits (up to 10 s) until `done` holds; whether it does.
template <typename F>
bool WaitUntil(F done) {
  for (int i = 0; i < 2000 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

TEST(RunLockTest, HeldOnTheLockFileFromBeforeTheLogOpensToAfterItCloses) {
  TempDir dir;
  WriteFaultNode(dir.path());
  FakePlatform fake;
  std::vector<bool> held_at_log;  // at the log's opening and at its closing
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (path == "FRQTALLY.LOG" && (op == FakeOp::kOpen || op == FakeOp::kClose)) {
      held_at_log.push_back(fake.lock_held);
    }
  };
  ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
  // Then the commit locks every directory it puts a list in.
  ASSERT_EQ(fake.locked_paths.size(), 1 + kAreaDirs.size());
  EXPECT_EQ(fake.locked_paths.front(), "FRQTALLY.LCK");
  EXPECT_EQ(held_at_log, (std::vector<bool>{true, true}));
  EXPECT_FALSE(fake.lock_held);
}

TEST(RunLockTest, WithoutAControlFileThereIsNoLockAndTheRunEndsWithFive) {
  TempDir dir;
  FakePlatform fake;
  EXPECT_EQ(Main(fake, fake, {}), 5);
  EXPECT_FALSE(fake.lock_held);
  EXPECT_NE(fake.transcript.find("\aCannot open FRQTALLY.CTL"), std::string::npos);
  // Neither the lock nor the run leaves anything behind in a directory that is no node.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{});
}

TEST(RunLockTest, RunsThatFindTheNodeBusyWaitAndThenRunOneAfterTheOther) {
  const CleanRun clean = RecordCleanRun();
  TempDir dir;
  WriteFaultNode(dir.path());
  // The test holds the node's lock as a run in progress would, and starts two runs.
  int held = open((dir.path() + "/FRQTALLY.LCK").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  BinaryOptions first_run;
  first_run.dir = dir.path();
  first_run.output = dir.path() + "/first.out";
  BinaryOptions second_run = first_run;
  second_run.output = dir.path() + "/second.out";
  pid_t first = StartBinary(first_run);
  pid_t second = StartBinary(second_run);
  const std::string waiting = "Waiting for another run of FRQTALLY on this node to end...\n";
  for (int i = 0; i < 2000 &&
                  (ReadFile(first_run.output) != waiting || ReadFile(second_run.output) != waiting);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Both say why they wait, before anything else, and neither has touched the node's files.
  for (const BinaryOptions* run : {&first_run, &second_run}) {
    EXPECT_EQ(ReadFile(run->output), waiting) << run->output;
  }
  EXPECT_FALSE(dir.Exists("FRQTALLY.LOG"));
  int status = 0;
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "a run did not wait for the lock";
  EXPECT_EQ(waitpid(second, &status, WNOHANG), 0) << "a run did not wait for the lock";
  close(held);
  EXPECT_EQ(WaitFor(first), 0);
  EXPECT_EQ(WaitFor(second), 0);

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
  // The later run starts from the event the earlier one stored: every delivery counted once.
  const std::vector<std::string>& later = runs[1];
  EXPECT_NE(std::find(later.begin(), later.end(), "No new files have been freqed."), later.end());
  EXPECT_EQ(std::find(later.begin(), later.end(), "Updating FILES.BBS in all directories"),
            later.end());
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a].back()) << kAreaDirs[a];
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), clean.lists[a].front()) << kAreaDirs[a];
  }
}

// An editor that saves FRQTALLY.CTL by writing a copy and renaming it over the file, while a run
// goes on: a run started then still waits for the first one, and every delivery is counted once.
TEST(RunLockTest, ControlFileReplacedDuringARunLetsNoSecondRunStart) {
  const CleanRun clean = RecordCleanRun();
  TempDir dir;
  WriteFaultNode(dir.path());
  // The first run is held at its commit, by the lock of the first area's directory.
  int area = open((dir.path() + "/AREA1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(area, 0);
  ASSERT_EQ(flock(area, LOCK_EX), 0);
  BinaryOptions first_run;
  first_run.dir = dir.path();
  first_run.output = dir.path() + "/first.out";
  pid_t first = StartBinary(first_run);
  // Its first pass has made its new list: it holds the node's lock.
  EXPECT_TRUE(WaitUntil([&] { return !OwnFilesIn(dir.path() + "/AREA1").empty(); }));
  const std::string control = dir.path() + "/FRQTALLY.CTL";
  WriteFile(control + "~", ReadFile(control));
  ASSERT_EQ(rename((control + "~").c_str(), control.c_str()), 0);
  BinaryOptions second_run = first_run;
  second_run.output = dir.path() + "/second.out";
  pid_t second = StartBinary(second_run);
  const std::string waiting = "Waiting for another run of FRQTALLY on this node to end...\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(second_run.output) == waiting; }))
      << ReadFile(second_run.output);
  close(area);
  EXPECT_EQ(WaitFor(first), 0);
  EXPECT_EQ(WaitFor(second), 0);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a].back()) << kAreaDirs[a];
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), clean.lists[a].front()) << kAreaDirs[a];
  }
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean.event_info_after);
}

}  // namespace
}  // namespace frq::test
