// The run as one transaction, end to end: a run that ends before its commit applies nothing,
// passes applied again one by one to a list another program changed, two nodes that share
// file areas, and what a commit may replace and whose the new files are.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "fault_node.h"
#include "filelist/run_record.h"
#include "process_util.h"
#include "run/run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

class TransactionTest : public ::testing::Test {
 protected:
  const CleanRun& clean_ = SharedCleanRun();
};

void ExpectNoOwnFiles(const TempDir& dir) {
  EXPECT_EQ(OwnFilesIn(dir.path()), std::vector<std::string>{});
  for (const std::string& area : kAreaDirs) {
    EXPECT_EQ(OwnFilesIn(dir.path() + "/" + area), std::vector<std::string>{}) << area;
  }
  EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.run"));
  EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.commit"));
}

TEST_F(TransactionTest, DirectoryMissingOnTheSecondPassAppliesNothing) {
  TempDir dir;
  WriteFaultNode(dir.path());
  FakePlatform fake;
  // The third directory goes away once the first pass has written its new list.
  bool moved = false;
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (moved || op != FakeOp::kRename || fs::path(path).parent_path().filename() != "AREA3") {
      return;
    }
    fs::rename(dir.path() + "/AREA3", dir.path() + "/AREA3.away");
    moved = true;
  };
  EXPECT_EQ(Main(fake, fake, {}), 254);
  ASSERT_TRUE(moved);
  EXPECT_NE(
      fake.transcript.find("Run-time error 3 in procedure \"UpdateFilesBBS\" : \"Path not found\""),
      std::string::npos)
      << fake.transcript;
  for (size_t a = 0; a < 2; ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean_.lists[a].front());
    EXPECT_EQ(OwnFilesIn(dir.path() + "/" + kAreaDirs[a]), std::vector<std::string>{});
  }
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), kOlderBackup);
  EXPECT_FALSE(dir.Exists("AREA1/FILES.BAK"));
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean_.event_info_before);

  // Once the directory is back, one run gives the clean result.
  fs::rename(dir.path() + "/AREA3.away", dir.path() + "/AREA3");
  FakePlatform next;
  EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean_.lists[a].back()) << kAreaDirs[a];
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), clean_.lists[a].front()) << kAreaDirs[a];
  }
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean_.event_info_after);
  ExpectNoOwnFiles(dir);
}

// The files of a stopped run in a directory that is away stay named in the run record, while
// the runs between go on without it (the sysop took it out of the directory list): such a run
// gets a changed list's passes again from that record (its own passes, never the stopped run's
// of the same numbers), and the run once the directory is back removes them.
TEST_F(TransactionTest, FilesLeftInADirectoryThatIsAwayAreRemovedOnceItIsBack) {
  TempDir dir;
  WriteFaultNode(dir.path());
  const std::string away = dir.path() + "/AREA3.away";
  {
    FakePlatform fake;
    bool moved = false;
    fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
      if (moved || op != FakeOp::kRename || fs::path(path).parent_path().filename() != "AREA3") {
        return;
      }
      fs::rename(dir.path() + "/AREA3", away);
      moved = true;
    };
    ASSERT_EQ(Main(fake, fake, {}), 254) << fake.transcript;
    ASSERT_NE(OwnFilesIn(away), std::vector<std::string>{});
  }
  // As a kill while a line was noted leaves the record.
  const std::string line = FormatOwnedFile(dir.path() + "/AREA3/FRQTY$!$.0A1B2C3D.NEW");
  dir.Write("LOGEVENT.DAT.run", dir.Read("LOGEVENT.DAT.run") + line.substr(0, line.size() / 2));
  const std::string dirs = dir.Read("DIRS.LST");
  dir.Write("DIRS.LST", dirs.substr(0, dirs.find("AREA3")));
  const std::string added = "ADDED.ZIP    [000] put in by another program\r\n";
  {
    FakePlatform fake;
    bool edited = false;
    fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
      if (edited || op != FakeOp::kWrite || fs::path(path).parent_path().filename() != "area2" ||
          !path.ends_with(".NEW")) {
        return;
      }
      const std::string list = dir.path() + "/area2/FILES.BBS";
      WriteFile(list + ".new", added + ReadFile(list));
      fs::rename(list + ".new", list);
      edited = true;
    };
    ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
    ASSERT_TRUE(edited);
    EXPECT_TRUE(dir.Read("area2/FILES.BBS") == added + clean_.lists[1].back());
    EXPECT_TRUE(dir.Read("AREA1/FILES.BBS") == clean_.lists[0].back());
    EXPECT_NE(OwnFilesIn(away), std::vector<std::string>{});
  }
  fs::rename(away, dir.path() + "/AREA3");
  dir.Write("DIRS.LST", dirs);
  FakePlatform next;
  EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
  ExpectNoOwnFiles(dir);
}

// A list another program changed during the run is given the run's passes again, one after the
// other, on what it holds now: it ends as the same run's passes make it without the other
// program, with the other program's line kept.
TEST_F(TransactionTest, ChangedListGetsThePassesAgainOneByOne) {
  TempDir dir;
  WriteFaultNode(dir.path(), "DLCOUNTERMASK [n  ]\r\n");
  FakePlatform fake;
  bool edited = false;
  const std::string added = "ADDED.ZIP    [000] put in by another program\r\n";
  fake.faults().on_operation = [&](FakeOp op, const std::string& path) {
    if (edited || op != FakeOp::kWrite || fs::path(path).parent_path().filename() != "area2" ||
        !path.ends_with(".NEW")) {
      return;
    }
    // A new copy in its place, one line longer at the top.
    std::string list = dir.path() + "/area2/FILES.BBS";
    WriteFile(list + ".new", added + ReadFile(list));
    fs::rename(list + ".new", list);
    edited = true;
  };
  ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
  ASSERT_TRUE(edited);
  // The same run without the other program, for what the passes make of the list.
  TempDir reference;
  WriteFaultNode(reference.path(), "DLCOUNTERMASK [n  ]\r\n");
  FakePlatform plain;
  ASSERT_EQ(Main(plain, plain, {}), 0);
  const std::string expected = added + reference.Read("area2/FILES.BBS");
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), expected);
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), added + clean_.lists[1].front());
  ExpectNoOwnFiles(dir);
}

// Two nodes (two control files) whose directory lists name the same three areas, the second one
// in B with the first one's log and `b_log_extra` after it.
void WriteTwoNodes(const TempDir& dir, const std::string& b_log_extra = "") {
  WriteFaultNode(dir.path());
  dir.Write("B/FRQTALLY.CTL", dir.Read("FRQTALLY.CTL"));
  dir.Write("B/T-MAIL.LOG", dir.Read("T-MAIL.LOG") + b_log_extra);
  dir.Write("B/LOGEVENT.DAT", dir.Read("LOGEVENT.DAT"));
  dir.Write("B/DIRS.LST", CrLf({"..\\AREA1\\", "..\\area2", "..\\AREA3"}));
}

// Two nodes sharing areas, run at once: every list ends with the counts of both logs.
TEST(TwoNodesTest, NodesSharingAreasCountBothLogsExactly) {
  auto write_nodes = [](const TempDir& dir) { WriteTwoNodes(dir); };
  // One node after the other.
  TempDir reference;
  write_nodes(reference);
  BinaryOptions first, second;
  first.dir = reference.path();
  second.dir = reference.path() + "/B";
  ASSERT_EQ(RunBinary(first), 0);
  ASSERT_EQ(RunBinary(second), 0);
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    TempDir dir;
    write_nodes(dir);
    first.dir = dir.path();
    second.dir = dir.path() + "/B";
    second.output = dir.path() + "/B/console.out";
    pid_t a = StartBinary(first);
    pid_t b = StartBinary(second);
    EXPECT_EQ(WaitFor(a), 0);
    EXPECT_EQ(WaitFor(b), 0) << ReadFile(second.output);
    for (const std::string& area : kAreaDirs) {
      EXPECT_EQ(dir.Read(area + "/FILES.BBS"), reference.Read(area + "/FILES.BBS")) << area;
      EXPECT_EQ(OwnFilesIn(dir.path() + "/" + area), std::vector<std::string>{}) << area;
    }
    EXPECT_EQ(dir.Read("B/LOGEVENT.DAT"), reference.Read("B/LOGEVENT.DAT"));
    if (HasFailure()) return;
  }
}

struct RefusedCase {
  std::string why;
  std::function<void(const std::string& path)> make;  // puts it in place of the file
};

// Only a regular file is replaced: anything else in the place of FILES.BBS is refused with
// "Cannot create", in the place of the event info file with run-time error 5 (nothing applied;
// a directory there is refused when it is read).
TEST_F(TransactionTest, OnlyRegularFilesAreReplaced) {
  std::vector<RefusedCase> cases = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a directory", [](const std::string& path) { fs::create_directory(path); }},
      {"a link to a FIFO",
       [](const std::string& path) {
         ASSERT_EQ(mkfifo((path + ".fifo").c_str(), 0600), 0);
         fs::create_symlink(fs::path(path).filename().string() + ".fifo", path);
       }},
  };
  if (geteuid() == 0) {
    // A device node of the test's own, the same device as /dev/null.
    cases.push_back({"a character device", [](const std::string& path) {
                       ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
                     }});
  }
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.why);
    {
      TempDir dir;
      WriteFaultNode(dir.path());
      fs::remove(dir.path() + "/AREA1/FILES.BBS");
      c.make(dir.path() + "/AREA1/FILES.BBS");
      fs::file_type before = fs::symlink_status(dir.path() + "/AREA1/FILES.BBS").type();
      FakePlatform fake;
      EXPECT_EQ(Main(fake, fake, {}), 1);  // its counts are kept for the next run
      EXPECT_NE(fake.transcript.find("\aCannot create AREA1\\FILES.BBS !"), std::string::npos);
      EXPECT_EQ(fs::symlink_status(dir.path() + "/AREA1/FILES.BBS").type(), before);
      EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean_.lists[1].back());
    }
    {
      TempDir dir;
      WriteFaultNode(dir.path());
      fs::remove(dir.path() + "/LOGEVENT.DAT");
      c.make(dir.path() + "/LOGEVENT.DAT");
      fs::file_type before = fs::symlink_status(dir.path() + "/LOGEVENT.DAT").type();
      FakePlatform fake;
      EXPECT_EQ(Main(fake, fake, {}), 254);
      // A directory cannot even be read, which ends the run before the log is scanned.
      const std::string step =
          c.why == "a directory" ? "ReadLog" : "ReadLog - Last log event infofile processing";
      EXPECT_NE(fake.transcript.find("Run-time error 5 in procedure \"" + step + "\""),
                std::string::npos)
          << fake.transcript;
      EXPECT_EQ(fs::symlink_status(dir.path() + "/LOGEVENT.DAT").type(), before);
      EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean_.lists[0].front());
      ExpectNoOwnFiles(dir);
    }
  }
}

// A node that keeps its event info file elsewhere through a symbolic link, with permissions of
// its own, keeps both: the file the link names is replaced.
TEST_F(TransactionTest, EventInfoFileIsStoredThroughALinkWithItsPermissions) {
  TempDir dir;
  WriteFaultNode(dir.path());
  fs::create_directory(dir.path() + "/state");
  fs::rename(dir.path() + "/LOGEVENT.DAT", dir.path() + "/state/LOGEVENT.DAT");
  fs::permissions(dir.path() + "/state/LOGEVENT.DAT", fs::perms(0640));
  fs::create_symlink("state/LOGEVENT.DAT", dir.path() + "/LOGEVENT.DAT");
  FakePlatform fake;
  ASSERT_EQ(Main(fake, fake, {}), 0) << fake.transcript;
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/LOGEVENT.DAT"));
  EXPECT_EQ(dir.Read("state/LOGEVENT.DAT"), clean_.event_info_after);
  EXPECT_EQ(fs::status(dir.path() + "/state/LOGEVENT.DAT").permissions(), fs::perms(0640));
  EXPECT_EQ(OwnFilesIn(dir.path() + "/state"), std::vector<std::string>{});
  ExpectNoOwnFiles(dir);
}

// Run as root, on the files of another user: the new lists and the new event info file keep
// their owner and group, and a link of another user than the one who owns its target is not
// followed.
TEST_F(TransactionTest, RootRunKeepsOwnerAndGroupAndFollowsOnlyLinksOfTheTargetsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\"";
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  TempDir dir;
  WriteFaultNode(dir.path());
  for (const char* name : {"AREA1/FILES.BBS", "area2/FILES.BBS", "LOGEVENT.DAT"}) {
    ASSERT_EQ(chown((dir.path() + "/" + std::string(name)).c_str(), uid, gid), 0);
  }
  // AREA3's list is a link of nobody's to a list of root's.
  fs::rename(dir.path() + "/AREA3/FILES.BBS", dir.path() + "/AREA3.BBS");
  fs::create_symlink("../AREA3.BBS", dir.path() + "/AREA3/FILES.BBS");
  ASSERT_EQ(lchown((dir.path() + "/AREA3/FILES.BBS").c_str(), uid, gid), 0);
  FakePlatform fake;
  EXPECT_EQ(Main(fake, fake, {}), 1) << fake.transcript;  // AREA3 keeps its counts
  for (const char* name : {"AREA1/FILES.BBS", "area2/FILES.BBS", "LOGEVENT.DAT"}) {
    struct stat st;
    ASSERT_EQ(stat((dir.path() + "/" + std::string(name)).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid) << name;
    EXPECT_EQ(st.st_gid, gid) << name;
  }
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean_.lists[0].back());
  EXPECT_NE(fake.transcript.find("\aCannot create AREA3\\FILES.BBS !"), std::string::npos);
  EXPECT_EQ(dir.Read("AREA3.BBS"), clean_.lists[2].front());
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/AREA3/FILES.BBS"));

  // A link that is root's, as its target is, is followed.
  TempDir fresh;
  WriteFaultNode(fresh.path());
  fs::rename(fresh.path() + "/AREA3/FILES.BBS", fresh.path() + "/AREA3.BBS");
  fs::create_symlink("../AREA3.BBS", fresh.path() + "/AREA3/FILES.BBS");
  FakePlatform again;
  EXPECT_EQ(Main(again, again, {}), 0);
  EXPECT_EQ(fresh.Read("AREA3.BBS"), clean_.lists[2].back());
}

}  // namespace
}  // namespace frq::test

namespace frq::test {
namespace {

// A run that failed with its commit record in place (the rename of the second list failing),
// finished by the next run; a directory it cannot finish is reported and its part dropped.
class InterruptedCommitTest : public TransactionTest {
 protected:
  void FailSecondRename(const TempDir& dir) {
    WriteFaultNode(dir.path());
    FakePlatform fake;
    fake.faults().FailOn(FakeOp::kRename, "area2/FILES.BBS", EACCES);
    ASSERT_EQ(Main(fake, fake, {}), 254);
    ASSERT_TRUE(dir.Exists("LOGEVENT.DAT.commit"));
  }
};

TEST_F(InterruptedCommitTest, NextRunFinishesItAndSaysSo) {
  TempDir dir;
  FailSecondRename(dir);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean_.lists[0].back());  // put in place before
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean_.lists[1].front());
  FakePlatform next;
  EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
  EXPECT_NE(next.transcript.find("Finished the file list update of an interrupted run\n"),
            std::string::npos)
      << next.transcript;
  EXPECT_NE(
      dir.Read("FRQTALLY.LOG").find("Finished the file list update of an interrupted run\r\n"),
      std::string::npos);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean_.lists[a].back()) << kAreaDirs[a];
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), clean_.lists[a].front()) << kAreaDirs[a];
  }
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean_.event_info_after_next);
  ExpectNoOwnFiles(dir);
}

TEST_F(InterruptedCommitTest, ADirectoryThatCannotBeFinishedIsReportedAndDropped) {
  const std::vector<std::string> causes = {"gone", "read-only"};
  for (const std::string& cause : causes) {
    SCOPED_TRACE(cause);
    TempDir dir;
    FailSecondRename(dir);
    FakePlatform next;
    std::string why;
    if (cause == "gone") {
      fs::remove_all(dir.path() + "/area2");
      why = "Its directory is gone since an interrupted run.";
    } else {
      next.faults().FailOn(FakeOp::kRename, "area2/FILES.BBS", EACCES);
      why = "The interrupted run's counts for it are dropped.";
    }
    // The run goes on: it has nothing new, the interrupted run's event being stored.
    EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
    EXPECT_NE(next.transcript.find("\aCannot update area2\\FILES.BBS ! " + why), std::string::npos)
        << next.transcript;
    EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), clean_.lists[2].back());
    EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.commit"));
    if (cause == "read-only") {
      EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean_.lists[1].front());
      ExpectNoOwnFiles(dir);
    }
  }
}

// The first node killed right after its commit record is in place, before any list is, and the
// second node run then, changing every list: the first node's next run makes its passes again
// on the lists as the second one left them, so that every list ends as after the two runs one
// after the other, every delivery of each node counted once. So too when that next run is killed
// in turn after any of its renames, and one more run finishes it.
TEST(TwoNodesTest, ANodeKilledAfterItsCommitRecordCountsOnListsTheOtherChanged) {
  const std::string b_extra = LaterSession();
  TempDir reference;
  WriteTwoNodes(reference, b_extra);
  BinaryOptions first, second;
  first.dir = reference.path();
  second.dir = reference.path() + "/B";
  ASSERT_EQ(RunBinary(first), 0);
  ASSERT_EQ(RunBinary(second), 0);

  // The rename of the first node's run that puts its commit record in place.
  int record_rename = 0;
  for (int k = 1; k <= 200 && record_rename == 0; ++k) {
    TempDir dir;
    WriteTwoNodes(dir, b_extra);
    first.dir = dir.path();
    first.env = KillAfterOperation(k, "rename");
    ASSERT_EQ(RunBinary(first), -SIGKILL) << "the run ended before its commit record was made";
    if (dir.Exists("LOGEVENT.DAT.commit")) record_rename = k;
  }
  ASSERT_NE(record_rename, 0);

  bool finished = false;
  for (int k = 1; k <= 200 && !finished; ++k) {
    SCOPED_TRACE("the finishing run killed after rename " + std::to_string(k));
    TempDir dir;
    WriteTwoNodes(dir, b_extra);
    std::vector<std::string> before;
    for (const std::string& area : kAreaDirs) before.push_back(dir.Read(area + "/FILES.BBS"));
    first.dir = dir.path();
    first.output = dir.path() + "/console.out";
    first.env = KillAfterOperation(record_rename, "rename");
    ASSERT_EQ(RunBinary(first), -SIGKILL);
    for (size_t a = 0; a < kAreaDirs.size(); ++a) {
      ASSERT_TRUE(dir.Read(kAreaDirs[a] + "/FILES.BBS") == before[a])
          << kAreaDirs[a] << ": a list was put in place before the kill";
    }
    second.dir = dir.path() + "/B";
    second.output = dir.path() + "/B/console.out";
    ASSERT_EQ(RunBinary(second), 0) << ReadFile(second.output);
    first.env = KillAfterOperation(k, "rename");
    const int result = RunBinary(first);
    finished = result == 0;
    if (!finished) {
      ASSERT_EQ(result, -SIGKILL);
      first.env.clear();
      ASSERT_EQ(RunBinary(first), 0) << ReadFile(first.output);
    }
    EXPECT_EQ(ReadFile(first.output).find("Cannot update"), std::string::npos)
        << ReadFile(first.output);
    for (const std::string& area : kAreaDirs) {
      EXPECT_TRUE(dir.Read(area + "/FILES.BBS") == reference.Read(area + "/FILES.BBS")) << area;
      EXPECT_EQ(OwnFilesIn(dir.path() + "/" + area), std::vector<std::string>{}) << area;
    }
    EXPECT_EQ(dir.Read("LOGEVENT.DAT"), reference.Read("LOGEVENT.DAT"));
    EXPECT_EQ(dir.Read("B/LOGEVENT.DAT"), reference.Read("B/LOGEVENT.DAT"));
    EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.commit"));
    EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.run"));
    if (HasFailure()) return;
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace frq::test
