// Full disks and read-only media, on real file systems: a small tmpfs that the test mounts when
// it runs as root (skipped otherwise), filled up or remounted read-only, and directories
// without write access. Each run ends with the error number the platform mapping gives, or
// the message of a handled failure; a run that ends so applies nothing.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fault_node.h"
#include "process_util.h"
#include "run/run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

// A tmpfs of `size` mounted on `dir` (made empty) for the object's lifetime.
class TmpfsMount {
 public:
  TmpfsMount(std::string dir, const std::string& size) : dir_(std::move(dir)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string options = "size=" + size;
    if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~TmpfsMount() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool RemountReadOnly() {
    return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  bool RemountWritable() { return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, nullptr) == 0; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string error_;
};

#define SKIP_UNLESS_MOUNTED(mount)                                   \
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root"; \
  if (!(mount).mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << (mount).error()

const char kStoringPhase[] = "ReadLog - Last log event infofile processing";

class FullDiskTest : public ::testing::Test {
 protected:
  const CleanRun& clean_ = SharedCleanRun();
};

TEST_F(FullDiskTest, FullDiskEndsWithError101AndLeavesEveryListWhole) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  // The second directory lies on a disk that holds its list once, but not a second copy.
  const std::string large = FaultNodeList(2, 12000);
  TmpfsMount disk(dir.path() + "/area2", "1m");
  SKIP_UNLESS_MOUNTED(disk);
  dir.Write("area2/FILES.BBS", large);
  dir.Write("area2/FILES.BAK", kOlderBackup);

  FakePlatform fake;
  EXPECT_EQ(Main(fake, fake, {}), 254);
  EXPECT_NE(fake.transcript.find(
                "\a Run-time error 101 in procedure \"UpdateFilesBBS\" : \"Disk write error\""),
            std::string::npos)
      << fake.transcript;
  EXPECT_NE(dir.Read("FRQTALLY.LOG")
                .find("Error 101 in proc \"UpdateFilesBBS\" : \"Disk write error\"\r\n"),
            std::string::npos);
  // The run ended before its commit: nothing is applied, the first directory's pending list
  // included, and no new list is left to fill the disk.
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0][0]);
  EXPECT_TRUE(dir.Read("area2/FILES.BBS") == large);
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), kOlderBackup);
  EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), clean.lists[2][0]);
  EXPECT_EQ(FilesIn(dir.path() + "/area2").size(), 2u);
  EXPECT_EQ(FilesIn(dir.path() + "/AREA1").size(), 1u);
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean.event_info_before);
}

TEST_F(FullDiskTest, ListOnReadOnlyMediaIsReportedAndKept) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path());
  TmpfsMount disk(dir.path() + "/area2", "1m");
  SKIP_UNLESS_MOUNTED(disk);
  dir.Write("area2/FILES.BBS", clean.lists[1][0]);
  dir.Write("area2/FILES.BAK", kOlderBackup);
  ASSERT_TRUE(disk.RemountReadOnly());

  // A list the run may not write is a failure the update handles: the pass goes on, the event
  // moves on, and the list's counts are kept for the next run.
  FakePlatform fake;
  EXPECT_EQ(Main(fake, fake, {}), 1) << fake.transcript;
  EXPECT_NE(fake.transcript.find("\aCannot update area2\\FILES.BBS: permission denied\n"),
            std::string::npos)
      << fake.transcript;
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean.lists[1][0]);
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), kOlderBackup);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0].back());
  EXPECT_EQ(dir.Read("AREA3/FILES.BBS"), clean.lists[2].back());
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean.event_info_after);

  // Made writable, the area gets all of its counts with the next run, once.
  ASSERT_TRUE(disk.RemountWritable());
  FakePlatform next;
  EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean.lists[1].back());
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), clean.lists[1][0]);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0].back());
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), clean.event_info_after_next);
  EXPECT_FALSE(dir.Exists("LOGEVENT.DAT.owed"));
}

TEST_F(FullDiskTest, EventInfoFileOnReadOnlyMediaEndsWithError150) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path(), "EVENTINFOFILE RO\\LOGEVENT.DAT\r\n");
  TmpfsMount disk(dir.path() + "/RO", "64k");
  SKIP_UNLESS_MOUNTED(disk);
  dir.Write("RO/LOGEVENT.DAT", clean.event_info_before);
  ASSERT_TRUE(disk.RemountReadOnly());

  // The run record beside it cannot be made either, so the first pass ends the run, in the
  // event info file's step, and nothing is applied.
  FakePlatform fake;
  EXPECT_EQ(Main(fake, fake, {}), 254);
  std::string report =
      "150 in procedure \"" + std::string(kStoringPhase) + "\" : \"Disk is write-protected\"";
  EXPECT_NE(fake.transcript.find("\a Run-time error " + report), std::string::npos)
      << fake.transcript;
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a][0]);
  }
  EXPECT_EQ(dir.Read("RO/LOGEVENT.DAT"), clean.event_info_before);
}

// Without write access (a directory of mode 555, the run made as an ordinary user: as "nobody"
// when the test runs as root, since root passes by the modes): the event info file's directory,
// where the run keeps its records, gives error 5 at the first pass, and nothing is applied.
TEST_F(FullDiskTest, DirectoriesWithoutWriteAccessGiveError5) {
  const CleanRun& clean = clean_;
  TempDir dir;
  WriteFaultNode(dir.path(), "EVENTINFOFILE RO\\LOGEVENT.DAT\r\n");
  dir.Write("RO/LOGEVENT.DAT", clean.event_info_before);
  BinaryOptions run;
  run.dir = dir.path();
  run.output = dir.path() + "/../" + fs::path(dir.path()).filename().string() + ".out";
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run as";
    run.run_as_user = static_cast<int>(nobody->pw_uid);
    // The user may enter, read and write everything but the two read-only directories.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      fs::permissions(entry.path(), fs::perms::all);
    }
    fs::permissions(dir.path(), fs::perms::all);
  }
  fs::permissions(dir.path() + "/RO", fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.path() + "/area2", fs::status(dir.path() + "/RO").permissions());

  EXPECT_EQ(RunBinary(run), 254);
  std::string output = ReadFile(run.output);
  fs::remove(run.output);
  EXPECT_NE(output.find("Run-time error 5 in procedure \"" + std::string(kStoringPhase) +
                        "\" : \"File access denied\""),
            std::string::npos)
      << output;
  EXPECT_EQ(dir.Read("area2/FILES.BBS"), clean.lists[1][0]);
  EXPECT_EQ(dir.Read("area2/FILES.BAK"), kOlderBackup);
  EXPECT_EQ(dir.Read("RO/LOGEVENT.DAT"), clean.event_info_before);
  EXPECT_EQ(dir.Read("AREA1/FILES.BBS"), clean.lists[0][0]);
  EXPECT_EQ(FilesIn(dir.path() + "/AREA1").size(), 1u);
}

}  // namespace
}  // namespace frq::test
