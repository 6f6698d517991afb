// A run of root on file areas that another user owns. The user swaps a name in the
// area at the worst moment of the run, driven by the swap shim at the very call (swap_shim.cc);
// each attack must leave the file it aims at (root's, in a directory only root may enter)
// byte for byte as it was, with its owner, mode and one name, and the next run must count every
// delivery once; where the attack takes the run's own file of one area, only that area's list
// is left (its counts kept for the next run), and the run goes on. The real program runs, as root:
// the tests skip without root (CI runs as root).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fault_node.h"
#include "filelist/node_files.h"
#include "process_util.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

constexpr char kSecret[] = "root:x:0:0:root:/root:/bin/sh\n";
constexpr char kUserLine[] = "eve::0:0::/:/bin/sh";

class AreaRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a run of root on a user's areas needs root";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to own the areas";
    user_ = static_cast<int>(nobody->pw_uid);
    WriteFaultNode(dir_.path());
    // Every directory has an older FILES.BAK, so that each commit removes one first.
    for (const std::string& area : kAreaDirs) {
      dir_.Write(area + "/FILES.BAK", kOlderBackup);
      for (const auto& entry : fs::recursive_directory_iterator(dir_.path() + "/" + area)) {
        ASSERT_EQ(lchown(entry.path().c_str(), user_, -1), 0);
      }
      ASSERT_EQ(chown((dir_.path() + "/" + area).c_str(), user_, -1), 0);
    }
    // What the user is after: root's file, readable as such, in a directory only root enters.
    fs::create_directory(dir_.path() + "/root-only");
    fs::permissions(dir_.path() + "/root-only", fs::perms::owner_all);
    victim_ = dir_.path() + "/root-only/passwd";
    WriteFile(victim_, kSecret);
    fs::permissions(victim_, fs::perms(0644));
  }

  // The name of the run's pending list in the directory `area`.
  std::string Pending(const std::string& area) const {
    FakeRun names;
    return NodeFilesFor(names.ctx).OwnName(area, "BBS");
  }

  // Runs the program once with the user's `steps`, then checks that the victim is untouched;
  // returns the exit code.
  int RunAttacked(const std::string& steps) {
    BinaryOptions run;
    run.dir = dir_.path();
    run.env = SwapAt(steps, user_);
    run.output = dir_.path() + ".out";
    int level = RunBinary(run);
    console_ = ReadFile(run.output);
    fs::remove(run.output);
    ExpectVictimUntouched();
    return level;
  }

  void ExpectVictimUntouched() const {
    struct stat st;
    ASSERT_EQ(lstat(victim_.c_str(), &st), 0);
    EXPECT_EQ(ReadFile(victim_), kSecret);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_nlink, 1u);
    // Nor is its content anywhere in the areas.
    for (const std::string& area : kAreaDirs) {
      for (const std::string& name : FilesIn(dir_.path() + "/" + area)) {
        const std::string path = dir_.path() + "/" + area + "/" + name;
        if (fs::is_symlink(path)) continue;
        EXPECT_EQ(ReadFile(path).find("root:x:0:0"), std::string::npos) << area << "/" << name;
      }
    }
  }

  // Runs the program once more, as nobody attacks; checks that every list the attack did not
  // take away holds every count once (`first_end` after the first directory's list), and that
  // nothing of the run's own is left. A list taken away still keeps its counts for a later run,
  // which the exit code tells.
  void ExpectCountedOnce(const std::string& first_end = "", bool first_taken = false) {
    BinaryOptions run;
    run.dir = dir_.path();
    EXPECT_EQ(RunBinary(run), first_taken ? 1 : 0);
    const CleanRun& clean = SharedCleanRun();
    for (size_t a = first_taken ? 1 : 0; a < kAreaDirs.size(); ++a) {
      EXPECT_EQ(dir_.Read(kAreaDirs[a] + "/FILES.BBS"),
                clean.lists[a].back() + (a == 0 ? first_end : ""))
          << kAreaDirs[a];
    }
    for (const std::string& area : kAreaDirs) {
      EXPECT_EQ(OwnFilesIn(dir_.path() + "/" + area), std::vector<std::string>{}) << area;
    }
    EXPECT_EQ(OwnFilesIn(dir_.path()), std::vector<std::string>{});
    ExpectVictimUntouched();
  }

  TempDir dir_;
  int user_ = -1;
  std::string victim_;
  std::string console_;
};

// The user adds a line to the list, so that the commit carries it over into the pending list,
// and swaps the pending list for a link to root's file just before.
TEST_F(AreaRaceTest, PendingListSwappedForALinkBeforeTheCarryOver) {
  int level = RunAttacked("flock 2 append AREA1/FILES.BBS " + std::string(kUserLine) +
                          "\nopen FILES.BBS symlink " + victim_ + " " + Pending("AREA1"));
  // The run's own file is no longer its own: that list is left as the user made it and keeps
  // its counts, the other lists and the event go on, and the next run brings the counts.
  EXPECT_EQ(level, 1) << console_;
  EXPECT_NE(console_.find("\aCannot update AREA1\\FILES.BBS ! Its new list of this run was "
                          "replaced by another file.\n"),
            std::string::npos)
      << console_;
  EXPECT_EQ(dir_.Read("AREA1/FILES.BBS"),
            SharedCleanRun().lists[0].front() + std::string(kUserLine) + "\r\n");
  ExpectCountedOnce(std::string(kUserLine) + "\r\n");
}

// The user puts a link to root's file in the place of FILES.BBS before the commit, which then
// finds the list changed and would make the run's passes again on what it holds.
TEST_F(AreaRaceTest, ListSwappedForALinkBeforeThePassesAreMadeAgain) {
  EXPECT_EQ(RunAttacked("flock 2 symlink " + victim_ + " AREA1/FILES.BBS"), 1) << console_;
  EXPECT_NE(console_.find("Cannot open AREA1\\FILES.BBS !"), std::string::npos) << console_;
  // The user's link stays as the user left it; the other lists are counted.
  EXPECT_EQ(fs::read_symlink(dir_.path() + "/AREA1/FILES.BBS"), victim_);
  ExpectCountedOnce("", true);
}

// The user puts a link to root's file in the place of FILES.BBS while the commit makes
// FILES.BAK: the backup is a copy of the list the commit checked.
TEST_F(AreaRaceTest, ListSwappedForALinkWhileTheBackupIsMade) {
  EXPECT_EQ(RunAttacked("unlink FILES.BAK symlink " + victim_ + " AREA1/FILES.BBS"), 0) << console_;
  EXPECT_EQ(dir_.Read("AREA1/FILES.BAK"), SharedCleanRun().lists[0].front());
  EXPECT_FALSE(fs::is_symlink(dir_.path() + "/AREA1/FILES.BBS"));
  ExpectCountedOnce();
}

// The user renames a second name of root's file onto the pending list before the commit
// writes the list it kept in memory out to it.
TEST_F(AreaRaceTest, HardLinkRenamedOntoThePendingList) {
  EXPECT_EQ(RunAttacked("flock 2 hardlink " + victim_ + " " + Pending("AREA1")), 0) << console_;
  ExpectCountedOnce();
}

}  // namespace
}  // namespace frq::test
