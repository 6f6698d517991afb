// Checks of the fault node after a stopped run and after the run that follows it.
#include "stopped_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/fake_platform.h"
#include "run/run.h"

namespace frq::test {

namespace fs = std::filesystem;

// Judges a node directory by comparing its files with the contents recorded in a CleanRun. A
// stopped run is checked first, and the bool that this returns goes into the check after the next
// run as `applied`, where it selects the LOGEVENT.DAT to expect. MakeNodeOwe and
// ExpectWholeAfterStoppedPay form a second pair, for a run that is stopped while it pays owed
// counts.
bool ExpectWholeAfterStop(const CleanRun& clean, const TempDir& dir, const std::string& added) {
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    const std::string end = a == 0 ? added : "";
    std::string list = dir.Read(kAreaDirs[a] + "/FILES.BBS");
    // Each list is judged on its own, so a stop between two lists, one new and the next still old,
    // passes; a cut-off list matches neither text.
    EXPECT_TRUE(list == clean.lists[a].front() + end || list == clean.lists[a].back() + end)
        << kAreaDirs[a];
  }
  std::string event_info = dir.Read("LOGEVENT.DAT");
  EXPECT_TRUE(event_info == clean.event_info_before || event_info == clean.event_info_after)
      << event_info;
  // Either sign is enough: the record can stand while LOGEVENT.DAT still has its old content.
  return dir.Exists("LOGEVENT.DAT.commit") || event_info == clean.event_info_after;
}

void ExpectOnlyNodeFiles(const TempDir& dir) {
  // These names are allowed, not required. LOGEVENT.DAT.commit and LOGEVENT.DAT.owed are not among
  // them, so either one left behind fails the check.
  const std::set<std::string> node_files = {
      "FRQTALLY.CTL", "DIRS.LST",     "T-MAIL.LOG", "LOGEVENT.DAT", "LOGEVENT.DAT.hint",
      "FRQTALLY.LOG", "FRQTALLY.LCK", "AREA1",      "area2",        "AREA3",
      kListsDir};
  for (const std::string& name : FilesIn(dir.path())) {
    EXPECT_TRUE(node_files.count(name)) << "in the node directory: " << name;
  }
  // The lists that the directories' FILES.BBS link to, where there are such.
  for (const std::string& name : FilesIn(dir.path() + "/" + kListsDir)) {
    // The suffix alone would let a leftover such as FRQTY$!$1.BBS through.
    EXPECT_TRUE(name.ends_with(".BBS") && !name.starts_with("FRQTY$!$")) << "in LISTS: " << name;
  }
  for (const std::string& area : kAreaDirs) {
    for (const std::string& name : FilesIn(dir.path() + "/" + area)) {
      EXPECT_TRUE(name == "FILES.BBS" || name == "FILES.BAK") << "in " << area << ": " << name;
    }
  }
}

void ExpectCleanAfterStop(const CleanRun& clean, const TempDir& dir, bool applied,
                          const std::string& added) {
  ExpectOnlyNodeFiles(dir);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    SCOPED_TRACE(kAreaDirs[a]);
    const std::string end = a == 0 ? added : "";
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a].back() + end);
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), clean.lists[a].front() + end);
  }
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"),
            applied ? clean.event_info_after_next : clean.event_info_after);
}

void MakeNodeOwe(const TempDir& dir) {
  const std::string list = dir.path() + "/" + kAreaDirs[0] + "/FILES.BBS";
  fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  FakePlatform fake;
  // A failed ASSERT leaves only this function: the caller goes on, with the list still read-only.
  ASSERT_EQ(Main(fake, fake, {}), 1) << fake.transcript;
  fs::permissions(list, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(dir.Exists("LOGEVENT.DAT.owed"));
}

void ExpectWholeAfterStoppedPay(const CleanRun& clean, const TempDir& dir) {
  const std::string first = dir.Read(kAreaDirs[0] + "/FILES.BBS");
  EXPECT_TRUE(first == clean.lists[0].front() || first == clean.lists[0].back()) << first;
  // Starts at 1 because only the first list was owed counts; old content in another list is a
  // failure.
  for (size_t a = 1; a < kAreaDirs.size(); ++a) {
    EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), clean.lists[a].back()) << kAreaDirs[a];
  }
  const std::string event_info = dir.Read("LOGEVENT.DAT");
  EXPECT_TRUE(event_info == clean.event_info_after || event_info == clean.event_info_after_next)
      << event_info;
}

}  // namespace frq::test
