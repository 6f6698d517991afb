// End to end on the real program: --check says every mistake of a node in one line,
// and touches nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filelist/run_record.h"
#include "process_util.h"
#include "setup_node.h"
#include "test_util.h"

namespace frq::setup {
namespace {

using test::CrLf;

// Runs the program with --check on two nodes in temporary directories and compares its status,
// output and file tree with what is expected. The example node must give one line saying no
// problem was found. A node built with a mistake of each kind must give one line per mistake and a
// closing total. Both tests take a snapshot of the tree before the run and compare it afterwards.
TEST(CheckOptionTest, CheckFindsNoProblemInTheExampleNodeAndTouchesNothing) {
  test::TempDir dir;
  // The run gets a copy, so even a check that wrongly wrote something would leave the source
  // tree's example alone.
  std::filesystem::copy(std::string(FRQTALLY_SOURCE_DIR) + "/examples/node", dir.path() + "/node",
                        std::filesystem::copy_options::recursive);
  const std::map<std::string, std::string> before = test::FileTree(dir.path());
  test::CaughtRun run = RunNode(dir, {"--check"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "FRQTALLY.CTL: no problem found\n");
  EXPECT_EQ(run.err, "");
  // With -q even the line that reports no problem is dropped.
  EXPECT_EQ(RunNode(dir, {"--check", "-q"}).out, "");
  // Compared after both runs, so the quiet one is covered too.
  EXPECT_EQ(test::FileTree(dir.path()), before);
}

// One mistake of each kind, one line for each; nothing is touched, no activity log made.
TEST(CheckOptionTest, CheckSaysEveryMistakeOfTheNodeInOneLine) {
  test::TempDir dir;
  WriteNode(dir,
            {"LOGFILE C:\\T-MAIL\\T-MAIL.LOG", "FREQDIRSLIST DIRS.LST",
             "DLCOUNTERMASK [00n]   ; three digits", "ZEROCLICHE (000)", "FOOBAR 1",
             "FREQDIRSLIST DIRS.LST", "MAGICNAMESLIST MAGIC.LST"},
            {"FILES\\SDF", "files/utils", "files/nodelst", "files/empty", "files/odd", "files/ro"});
  // Creates the directory without a FILES.BBS, so the missing file is reported rather than the
  // directory.
  dir.Write("node/files/empty/README.TXT", "no list here");
  // Writing a file below it turns FILES.BBS itself into a directory.
  dir.Write("node/files/odd/FILES.BBS/x", "a directory in place of the list");
  dir.Write("node/MAGIC.LST",
            CrLf({"; magic names", "FILES files\\ALLFILES.ZIP", "NODELIST (NEWST) x.*"}));
  dir.Write("node/LOGEVENT.DAT", "hello\n");
  // A list no one may write, and the counts an earlier run kept for another.
  dir.Write("node/files/ro/FILES.BBS", CrLf({"RO.ZIP [001] read-only"}));
  std::filesystem::permissions(dir.path() + "/node/files/ro/FILES.BBS",
                               std::filesystem::perms::owner_read);
  // Names and counts alternate after the area; the message counts the two names, not the three
  // downloads.
  dir.Write("node/LOGEVENT.DAT.owed",
            "frqtally-owed 1\n" + RecordLine({"files\\utils\\", "A.ZIP", "2", "B.ZIP", "1"}));
  // Taken once the whole node is set up, or the setup's own writes would show up as changes.
  const std::map<std::string, std::string> before = test::FileTree(dir.path());
  test::CaughtRun run = RunNode(dir, {"--check"});
  EXPECT_EQ(run.status, 78);
  const std::string node = NodeDir(dir);
  // Comparing the whole text also fixes the order of the messages, which doesn't follow line
  // numbers, and the total of 12.
  EXPECT_EQ(
      run.out,
      "FRQTALLY.CTL line 3: DLCOUNTERMASK holds \"; three digits\": remove the comment, "
      "everything after the key is the mask\n"
      "Unknown \"FOOBAR\" in FRQTALLY.CTL, line 5\n"
      "FRQTALLY.CTL lines 2 and 6: FREQDIRSLIST is given twice: line 6 counts\n"
      "FRQTALLY.CTL line 4: ZEROCLICHE \"(000)\" does not begin with LEFTBRACKET \"[\": "
      "counters written with it are not found again\n"
      "Drive C: is not mapped: add a line \"DRIVE C: <dir>\" to FRQTALLY.CTL\n"
      "Directory not found: files/nodelst (line 3 of DIRS.LST; tried " +
          node +
          "/files/nodelst)\n"
          "File not found: files/empty/FILES.BBS (line 4 of DIRS.LST; tried " +
          node +
          "/files/empty/FILES.BBS): the counts of that area are lost\n"
          "Access denied: files/odd/FILES.BBS (line 5 of DIRS.LST; tried " +
          node +
          "/files/odd/FILES.BBS): it is no regular file, which is never replaced\n"
          "Access denied: files/ro/FILES.BBS (line 6 of DIRS.LST; tried " +
          node +
          "/files/ro/FILES.BBS): it may not be written, so it is left as it is and its counts "
          "are kept\n"
          "MAGIC.LST line 3: (NEWST) is no keyword: (NEWEST), (OLDEST), (SMALLEST) or (BIGGEST)\n"
          "LOGEVENT.DAT holds no event (\"hello\"): delete it to count the whole log again\n"
          "files\\utils\\FILES.BBS keeps counts of 2 files that it could not take "
          "(LOGEVENT.DAT.owed): the next run that may write it applies them\n"
          "FRQTALLY.CTL: 12 problems found\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::FileTree(dir.path()), before);
}

}  // namespace
}  // namespace frq::setup
