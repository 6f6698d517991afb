// No count lost, unchanged lists untouched. End to end on the real program: a list it
// may not write keeps its counts for the next run (exit code 1) while the event moves on, and
// gets them once it may be written, exactly once, before the counts of newer deliveries; the
// counts of a list that leaves the directory list are dropped, and said so; a dry run changes
// nothing of what is owed; a list only root may write is left alone by a run as another user;
// and a run that changes one of three lists leaves the other two and their FILES.BAK as they
// were, to the inode.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_util.h"
#include "setup_node.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;
using setup::At;
using setup::Session;
using test::TempDir;

const std::vector<std::string> kAreas = {"a", "b", "c"};
const std::string kOwed = "node/LOGEVENT.DAT.owed";

// A node in node/ of `dir`: the areas a, b and c, each with its file, a list of one line whose
// counter field is `fields[i]`, and an older FILES.BAK; a mailer log of one session that is
// sent A.ZIP only. `ctl` is added to the control file.
void WriteNode(const TempDir& dir,
               const std::vector<std::string>& fields = {"[001]", "[002]", "[003]"},
               const std::vector<std::string>& ctl = {}) {
  std::vector<std::string> control = {"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST"};
  control.insert(control.end(), ctl.begin(), ctl.end());
  dir.Write("node/FRQTALLY.CTL", test::CrLf(control));
  dir.Write("node/DIRS.LST", test::CrLf({"A", "B", "C"}));
  for (size_t i = 0; i < kAreas.size(); ++i) {
    const std::string name = std::string(1, static_cast<char>('A' + i)) + ".ZIP";
    dir.Write("node/" + kAreas[i] + "/" + name, "file");
    dir.Write("node/" + kAreas[i] + "/FILES.BBS", test::CrLf({name + "        " + fields[i]}));
    dir.Write("node/" + kAreas[i] + "/FILES.BAK", "an older backup\r\n");
  }
  dir.Write("node/T-MAIL.LOG", Session({"A.ZIP"}, {"A.ZIP"}));
}

// Appends a session of 13 July that is sent `name`.
void AddSession(const TempDir& dir, const std::string& name) {
  dir.Write("node/T-MAIL.LOG", dir.Read("node/T-MAIL.LOG") + "13/07 10:00:00 Incoming call\r\n" +
                                   "13/07 10:00:01 Requesting " + name + "\r\n" +
                                   "13/07 10:00:02 ZS " + name + " 300 OK: 2400 cps\r\n" +
                                   "13/07 10:00:03 \xFE End of call\r\n");
}

std::string List(const TempDir& dir, const std::string& area) {
  return dir.Read("node/" + area + "/FILES.BBS");
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(KeptCountsTest, AReadOnlyListKeepsItsCountsUntilItMayBeWrittenAndGetsThemOnce) {
  TempDir dir;
  WriteNode(dir);
  const std::string list = dir.path() + "/node/a/FILES.BBS";
  fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  test::CaughtRun run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("\aCannot update A\\FILES.BBS: permission denied\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\a1 list could not be updated: their counts are kept for the next run\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [001]\r\n");
  EXPECT_EQ(dir.Read("node/LOGEVENT.DAT"), "712 100003");  // the event moves on
  EXPECT_TRUE(dir.Exists(kOwed));
  // Still read-only: the counts stay kept, and so does the exit code.
  run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [001]\r\n");

  // Made writable, and sent A.ZIP once more meanwhile: the kept count comes first, in a commit
  // of its own with FILES.BAK, then the new one; each once.
  fs::permissions(list, fs::perms::owner_write, fs::perm_options::add);
  AddSession(dir, "A.ZIP");
  run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Applied the counts kept for 1 list by an earlier run\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [003]\r\n");
  EXPECT_EQ(dir.Read("node/a/FILES.BAK"), "A.ZIP        [002]\r\n");
  EXPECT_FALSE(dir.Exists(kOwed));
  run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [003]\r\n");
  EXPECT_EQ(List(dir, "b"), "B.ZIP        [002]\r\n");
}

TEST(KeptCountsTest, KeptCountsOfAListNoLongerListedAreDroppedAndADryRunKeepsThem) {
  TempDir dir;
  WriteNode(dir);
  const std::string list = dir.path() + "/node/a/FILES.BBS";
  fs::permissions(list, fs::perms::owner_read);
  ASSERT_EQ(setup::RunNode(dir).status, 1);
  fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write);

  // A dry run shows what it would write, and changes nothing.
  const auto before = test::FileTree(dir.path());
  test::CaughtRun dry = setup::RunNode(dir, {"--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.out;
  EXPECT_NE(dry.out.find("A\\FILES.BBS  A.ZIP  [001] -> [002]"), std::string::npos) << dry.out;
  EXPECT_EQ(test::FileTree(dir.path()), before);

  // The sysop takes the area out of the directory list: its kept counts go, with a message,
  // and the list stays as it is.
  dir.Write("node/DIRS.LST", test::CrLf({"B", "C"}));
  test::CaughtRun run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\aCannot update A\\FILES.BBS ! It is no longer in the directory list: "
                         "its kept counts are dropped.\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [001]\r\n");
  EXPECT_FALSE(dir.Exists(kOwed));
}

// A file of kept counts that was cut or edited stops the run before anything is counted, naming
// the file and what to do; removed, it lets the next run count as if nothing were kept.
TEST(KeptCountsTest, ADamagedFileOfKeptCountsStopsTheRunAndChangesNothing) {
  TempDir dir;
  WriteNode(dir);
  dir.Write(kOwed, "frqtally-owed 1\na\\\tA.ZIP\t");
  const auto before = test::FileTree(dir.path());
  test::CaughtRun run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 254) << run.out;
  EXPECT_NE(run.out.find("\aLOGEVENT.DAT.owed is damaged: restore it, or remove it to drop the "
                         "counts it keeps\n"),
            std::string::npos)
      << run.out;
  auto after = test::FileTree(dir.path());
  after.erase("node/FRQTALLY.LOG");
  after.erase("node/FRQTALLY.LCK");  // the run lock, made once
  auto expected = before;
  expected.erase("node/FRQTALLY.LOG");
  EXPECT_EQ(after, expected);

  fs::remove(dir.path() + "/" + kOwed);
  run = setup::RunNode(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [002]\r\n");
}

// The list of a file area that only root may write (root's, mode 644, in a directory the node's
// user may write), run as that user: it is not replaced, it keeps its counts, and gets them once
// the user may write it.
TEST(KeptCountsTest, AListOnlyRootMayWriteIsLeftByARunOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run as";
  TempDir dir;
  WriteNode(dir);
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(dir.path(), fs::perms::all);
  const std::string list = dir.path() + "/node/a/FILES.BBS";
  fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  const ino_t inode = StatOf(list).st_ino;
  test::BinaryOptions run;
  run.dir = dir.path() + "/node";
  run.run_as_user = static_cast<int>(nobody->pw_uid);
  run.output = dir.path() + "/out";
  EXPECT_EQ(test::RunBinary(run), 1) << dir.Read("out");
  EXPECT_NE(dir.Read("out").find("Cannot update A\\FILES.BBS: permission denied"),
            std::string::npos)
      << dir.Read("out");
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [001]\r\n");
  EXPECT_EQ(StatOf(list).st_ino, inode);
  EXPECT_EQ(StatOf(list).st_uid, 0u);
  EXPECT_EQ(dir.Read("node/LOGEVENT.DAT"), "712 100003");

  ASSERT_EQ(chown(list.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_EQ(test::RunBinary(run), 0) << dir.Read("out");
  EXPECT_EQ(List(dir, "a"), "A.ZIP        [002]\r\n");
  EXPECT_EQ(StatOf(list).st_uid, nobody->pw_uid);
  EXPECT_FALSE(dir.Exists(kOwed));
}

// A run that changes one list of three leaves the other two, and their FILES.BAK, byte for byte
// and inode for inode; with FORCEFORMAT, a field it reformats is a change.
TEST(KeptCountsTest, ListsTheRunDoesNotChangeAreLeftToTheInode) {
  const struct {
    const char* why;
    std::vector<std::string> fields;
    std::vector<std::string> ctl;
    std::vector<bool> changed;
    std::vector<std::string> lists = {};  // the lists of b and c in place of the usual ones
  } cases[] = {
      {"counts only", {"[001]", "[002]", "[003]"}, {}, {true, false, false}},
      {"FORCEFORMAT reformats b",
       {"[001]", "[2]", "[003]"},
       {"FORCEFORMAT YES"},
       {true, true, false}},
      // A rewrite would end b's last line and drop what follows c's Ctrl-Z: no counter changes,
      // so neither is written, and b, which no one may write, is no failure.
      {"only the line ends would change",
       {"[001]", "[002]", "[003]"},
       {},
       {true, false, false},
       {"B.ZIP        [002]", "C.ZIP        [003]\r\n\x1A old text\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    WriteNode(dir, c.fields, c.ctl);
    if (!c.lists.empty()) {
      dir.Write("node/b/FILES.BBS", c.lists[0]);
      dir.Write("node/c/FILES.BBS", c.lists[1]);
      fs::permissions(dir.path() + "/node/b/FILES.BBS", fs::perms::owner_read);
    }
    struct Kept {
      std::string text;
      struct stat st;
    };
    std::vector<Kept> before;
    for (const std::string& area : kAreas) {
      for (const char* name : {"/FILES.BBS", "/FILES.BAK"}) {
        const std::string path = dir.path() + "/node/" + area + name;
        before.push_back({test::ReadFile(path), StatOf(path)});
      }
    }
    ASSERT_EQ(setup::RunNode(dir).status, 0);
    for (size_t i = 0; i < kAreas.size(); ++i) {
      SCOPED_TRACE(kAreas[i]);
      const std::string home = dir.path() + "/node/" + kAreas[i];
      const Kept& list = before[2 * i];
      const Kept& backup = before[2 * i + 1];
      if (c.changed[i]) {
        EXPECT_NE(test::ReadFile(home + "/FILES.BBS"), list.text);
        EXPECT_EQ(test::ReadFile(home + "/FILES.BAK"), list.text);
        continue;
      }
      for (const auto& [name, kept] : {std::pair{"/FILES.BBS", list}, {"/FILES.BAK", backup}}) {
        const struct stat now = StatOf(home + name);
        EXPECT_EQ(test::ReadFile(home + name), kept.text) << name;
        EXPECT_EQ(now.st_ino, kept.st.st_ino) << name;
        EXPECT_EQ(now.st_mtim.tv_nsec, kept.st.st_mtim.tv_nsec) << name;
        EXPECT_EQ(now.st_mtim.tv_sec, kept.st.st_mtim.tv_sec) << name;
      }
    }
  }
}

}  // namespace
}  // namespace frq
