// Tests of the FILES.BBS update: the directory walk, FILES.BAK on the first pass, the safe
// replacement of each list, its line ends, its messages and the failures that end the run.
#include "filelist/update_files_bbs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "filelist/freq_tally.h"
#include "filelist/transaction.h"
#include "platform/fake_platform.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

const std::string kList = CrLf({"; Node file area", "A.ZIP [004] Archive A",
                                "  continued description", "B.ZIP [000] Archive B"});

uint32_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// One call of UpdateFilesBBS at a time, on the test double, with the activity log open and
// the directory list FREQDIRS.LST.
class UpdateFilesBBSTest : public ::testing::Test {
 protected:
  UpdateFilesBBSTest() {
    run_.ctx.settings.freq_dirslist = "FREQDIRS.LST";
    run_.ctx.settings.drives['C'] = ".";
    run_.ctx.log.Open("FRQTALLY.LOG");
    dir_.Write("FREQDIRS.LST", CrLf({"FILES"}));
  }

  // A run of `passes` passes, each with the tally of `delivered` (one delivery per name as
  // listed), and its commit.
  void Pass(const std::vector<std::string>& delivered, int passes = 1) {
    Transaction transaction(run_.ctx);
    for (int pass = 0; pass < passes; ++pass) {
      FreqTally tally;
      for (const std::string& name : delivered) tally.Count(name);
      UpdateFilesBBS(run_.ctx, tally, transaction);
      EXPECT_TRUE(tally.empty());
    }
    transaction.Commit();
  }

  bool Shown(const std::string& text) const {
    return run_.platform.transcript.find(text) != std::string::npos;
  }
  bool Logged(const std::string& text) {
    run_.ctx.log.Flush();  // the lines the log still holds
    return dir_.Read("FRQTALLY.LOG").find(text + "\r\n") != std::string::npos;
  }

  test::TempDir dir_;
  test::FakeRun run_;
};

uint64_t LinksOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
}

TEST_F(UpdateFilesBBSTest, TheFirstPassKeepsTheOldListAsFilesBak) {
  dir_.Write("FILES/FILES.BAK", "an older backup");
  dir_.Write("FILES/FILES.BBS", kList);
  ASSERT_EQ(chmod("FILES/FILES.BBS", 0640), 0);
  Transaction transaction(run_.ctx);
  FreqTally tally;
  tally.Count("A.ZIP");
  UpdateFilesBBS(run_.ctx, tally, transaction);
  EXPECT_EQ(run_.ctx.freqed_total, 1u);
  // The lists change only when the run commits.
  EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), "an older backup");
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), kList);

  // The later pass builds on the first; FILES.BAK is the list as it was before the run, a copy
  // of its own with the list's permission bits.
  tally.Count("B.ZIP");
  tally.Count("A.ZIP");
  tally.Count("B.ZIP");
  UpdateFilesBBS(run_.ctx, tally, transaction);
  EXPECT_EQ(run_.ctx.freqed_total, 3u);
  transaction.Commit();
  EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), kList);
  EXPECT_EQ(LinksOf("FILES/FILES.BAK"), 1u);
  EXPECT_EQ(ModeOf("FILES/FILES.BAK"), 0640u);
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"),
            CrLf({"; Node file area", "A.ZIP [006] Archive A", "  continued description",
                  "B.ZIP [002] Archive B"}));
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
  EXPECT_EQ(test::OwnFilesIn(dir_.path()), std::vector<std::string>{});
}

// A pass that changes no line of a list makes nothing of the run's own for it, and the commit
// leaves it and its FILES.BAK alone, however many passes the run makes.
TEST_F(UpdateFilesBBSTest, AListNoPassChangesIsLeftAlone) {
  dir_.Write("FREQDIRS.LST", CrLf({"FILES", "MORE"}));
  dir_.Write("FILES/FILES.BBS", kList);
  dir_.Write("FILES/FILES.BAK", "an older backup");
  dir_.Write("MORE/FILES.BBS", CrLf({"C.ZIP [000] Archive C"}));
  Transaction transaction(run_.ctx);
  for (const char* delivered : {"A.ZIP", "C.ZIP"}) {
    FreqTally tally;
    tally.Count(delivered);
    UpdateFilesBBS(run_.ctx, tally, transaction);
    // The second pass's pending list.
    EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/MORE").size(), delivered[0] == 'A' ? 0u : 1u);
  }
  ASSERT_EQ(transaction.directories().size(), 2u);
  transaction.Commit();
  // The second pass changed the other list: its FILES.BAK is the list before the run.
  EXPECT_EQ(dir_.Read("MORE/FILES.BAK"), CrLf({"C.ZIP [000] Archive C"}));
  EXPECT_EQ(dir_.Read("MORE/FILES.BBS"), CrLf({"C.ZIP [001] Archive C"}));

  dir_.Write("FILES/FILES.BBS", kList);
  Transaction unchanged(run_.ctx);
  FreqTally tally;
  tally.Count("NOT.LISTED");
  UpdateFilesBBS(run_.ctx, tally, unchanged);
  EXPECT_TRUE(unchanged.directories().empty());
  unchanged.Commit();
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), kList);
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
}

struct ListCase {
  std::string why;
  std::string old_list;
  std::string new_list;
};

TEST_F(UpdateFilesBBSTest, TheNewListKeepsEverythingButTheCountersAndItsLineEndStyle) {
  const std::string long_text(300, 'd');
  const std::vector<ListCase> cases = {
      {"CR LF", "A.ZIP [000] a\r\n\r\n b\r\n", "A.ZIP [001] a\r\n\r\n b\r\n"},
      {"LF only", "A.ZIP [000] a\n\n b\n", "A.ZIP [001] a\n\n b\n"},
      {"the first line decides", "x\nA.ZIP [000] a\r\n", "x\nA.ZIP [001] a\n"},
      {"the first line decides", "x\r\nA.ZIP [000] a\n", "x\r\nA.ZIP [001] a\r\n"},
      {"a last line without a line end gets one", "x\r\nA.ZIP [000] a", "x\r\nA.ZIP [001] a\r\n"},
      {"a last LF line without a line end gets LF", "x\nA.ZIP [000] a", "x\nA.ZIP [001] a\n"},
      {"a list without any line end gets CR LF", "A.ZIP [000] a", "A.ZIP [001] a\r\n"},
      {"a Ctrl-Z drops itself and the rest", "A.ZIP [000] a\r\nB.ZIP [000] b\x1A junk\r\nC\r\n",
       "A.ZIP [001] a\r\nB.ZIP [000] b\r\n"},
      {"a Ctrl-Z at a line start", "A.ZIP [000] a\r\n\x1A", "A.ZIP [001] a\r\n"},
      {"an empty list", "", ""},
      {"a line longer than 255 characters is carried whole",
       "A.ZIP [000] " + long_text + "\r\nB.ZIP [000] b\r\n",
       "A.ZIP [001] " + long_text + "\r\nB.ZIP [000] b\r\n"},
      {"a counter field beyond column 255 is rewritten", "A.ZIP " + long_text + " [000] a\r\n",
       "A.ZIP " + long_text + " [001] a\r\n"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.why);
    dir_.Write("FILES/FILES.BBS", c.old_list);
    Pass({"A.ZIP"});
    EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), c.new_list);
  }
}

TEST_F(UpdateFilesBBSTest, TheNewListKeepsThePermissionBits) {
  for (uint32_t mode : {0604u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    dir_.Write("FILES/FILES.BBS", kList);
    ASSERT_EQ(chmod("FILES/FILES.BBS", mode), 0);
    Pass({"A.ZIP"});
    EXPECT_EQ(ModeOf("FILES/FILES.BBS"), mode);
  }
}

// The new list is made beside the list a symbolic link leads to, and renamed over it there:
// on another file system too. FILES.BAK stays beside the link.
TEST_F(UpdateFilesBBSTest, AListThatIsASymbolicLinkIsRewrittenBesideItsTarget) {
  dir_.Write("SHARED/AREA.BBS", kList);
  dir_.Write("FILES/FILES.BAK", "an older backup");
  ASSERT_EQ(symlink("../SHARED/AREA.BBS", "FILES/FILES.BBS"), 0);
  Transaction transaction(run_.ctx);
  FreqTally tally;
  tally.Count("A.ZIP");
  UpdateFilesBBS(run_.ctx, tally, transaction);
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/SHARED").size(), 1u);  // the pending list
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
  transaction.Commit();
  EXPECT_EQ(run_.platform.ReadLink("FILES/FILES.BBS"), "../SHARED/AREA.BBS");
  EXPECT_EQ(dir_.Read("SHARED/AREA.BBS"),
            CrLf({"; Node file area", "A.ZIP [005] Archive A", "  continued description",
                  "B.ZIP [000] Archive B"}));
  EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), kList);
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/SHARED"), std::vector<std::string>{});
  EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
}

TEST_F(UpdateFilesBBSTest, ALeftOverTemporaryFileIsSimplyReplaced) {
  dir_.Write("FILES/FILES.BBS", kList);
  NodeFiles node = NodeFilesFor(run_.ctx);
  for (const char* kind : {"BBS", "NEW"}) {
    SCOPED_TRACE(kind);
    dir_.Write(node.OwnName("FILES", kind), "left over from an interrupted run\r\n");
    Pass({"B.ZIP"});
    EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/FILES"), std::vector<std::string>{});
  }
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"),
            CrLf({"; Node file area", "A.ZIP [004] Archive A", "  continued description",
                  "B.ZIP [002] Archive B"}));
}

TEST_F(UpdateFilesBBSTest, AMissingFilesBbsIsReportedAndPassedOver) {
  dir_.Write("FREQDIRS.LST", CrLf({"EMPTY", "FILES"}));
  dir_.Write("EMPTY/FILES.BAK", "kept");
  dir_.Write("FILES/FILES.BBS", kList);
  Pass({"B.ZIP"});
  EXPECT_TRUE(Shown("\aCannot open EMPTY\\FILES.BBS !\n"));
  EXPECT_TRUE(Logged("Cannot open EMPTY\\FILES.BBS"));
  EXPECT_EQ(run_.platform.Row(7), "Processing FILES\\FILES.BBS");
  EXPECT_EQ(run_.platform.Row(8), "Cannot open EMPTY\\FILES.BBS !");
  EXPECT_EQ(dir_.Read("EMPTY/FILES.BAK"), "kept");
  EXPECT_FALSE(dir_.Exists("EMPTY/FILES.BBS"));
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"),
            CrLf({"; Node file area", "A.ZIP [004] Archive A", "  continued description",
                  "B.ZIP [001] Archive B"}));
}

TEST_F(UpdateFilesBBSTest, ANewListThatCannotBeCreatedLeavesTheOldOne) {
  dir_.Write("FREQDIRS.LST", CrLf({"FILES", "MORE"}));
  dir_.Write("FILES/FILES.BBS", kList);
  dir_.Write("FILES/FILES.BAK", "an older backup");
  dir_.Write("MORE/FILES.BBS", kList);
  run_.platform.faults().FailOn(FakeOp::kCreate, "FILES/FRQTY", EACCES);
  Pass({"A.ZIP"});
  EXPECT_TRUE(Shown("\aCannot create FILES\\FILES.BBS !\n"));
  EXPECT_TRUE(Logged("Cannot create FILES\\FILES.BBS"));
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), kList);
  EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), "an older backup");
  EXPECT_NE(dir_.Read("MORE/FILES.BBS"), kList);
}

TEST_F(UpdateFilesBBSTest, TheDirectoryListNamesEachDirectoryByItsFirstWord) {
  dir_.Write("FREQDIRS.LST",
             CrLf({";FILES", "", " FILES", "C:\\FILES", "C:\\FILES\\   main file area", "files"}));
  dir_.Write("FILES/FILES.BBS", kList);
  dir_.Write("FILES/FILES.BAK", "an older backup");
  Pass({"A.ZIP"});
  // The same directory, written three ways, is updated once; its FILES.BAK holds the list as
  // it was before the run.
  EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), kList);
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"),
            CrLf({"; Node file area", "A.ZIP [005] Archive A", "  continued description",
                  "B.ZIP [000] Archive B"}));
  std::string shown = run_.platform.transcript;
  int times = 0;
  for (size_t at = 0; (at = shown.find("Processing C:\\FILES\\FILES.BBS", at)) != shown.npos;
       ++at) {
    ++times;
  }
  EXPECT_EQ(times, 2);
  EXPECT_EQ(run_.platform.Row(7), "Processing files\\FILES.BBS");
}

struct TwiceListedCase {
  std::string why;
  std::vector<std::string> lines;
};

// One directory reached through several lines of the list is updated at its first line; every
// line still shows its "Processing" line.
TEST_F(UpdateFilesBBSTest, ADirectoryListedTwiceIsUpdatedOncePerPass) {
  run_.ctx.settings.drives['D'] = "FILES";
  const std::vector<TwiceListedCase> cases = {
      {"two spellings", {"FILES", "files/"}},
      {"two drive letters", {"C:\\FILES", "D:\\"}},
      {"a link to the directory, a tab and a remark", {"LINK\tthe same area", "C:\\Files\\"}},
      {"another directory between", {"FILES", "OTHER", "D:"}},
  };
  ASSERT_EQ(symlink("FILES", "LINK"), 0);
  dir_.Write("OTHER/FILES.BBS", kList);
  for (const TwiceListedCase& c : cases) {
    SCOPED_TRACE(c.why);
    dir_.Write("FREQDIRS.LST", CrLf(c.lines));
    dir_.Write("FILES/FILES.BBS", kList);
    run_.platform.transcript.clear();
    Pass({"A.ZIP"}, 2);
    EXPECT_EQ(dir_.Read("FILES/FILES.BAK"), kList);
    EXPECT_EQ(dir_.Read("FILES/FILES.BBS"),
              CrLf({"; Node file area", "A.ZIP [006] Archive A", "  continued description",
                    "B.ZIP [000] Archive B"}));
    const std::string& shown_text = run_.platform.transcript;
    size_t shown = 0;
    for (size_t at = 0; (at = shown_text.find("Processing ", at)) != std::string::npos; ++at) {
      ++shown;
    }
    EXPECT_EQ(shown, 2 * c.lines.size());
  }
  EXPECT_EQ(dir_.Read("OTHER/FILES.BBS"),
            CrLf({"; Node file area", "A.ZIP [006] Archive A", "  continued description",
                  "B.ZIP [000] Archive B"}));
}

// Each pass walks the directories the list holds at that pass: another program may change it
// while the run goes on.
TEST_F(UpdateFilesBBSTest, EachPassWalksTheDirectoryListAsItIsThen) {
  dir_.Write("FILES/FILES.BBS", kList);
  dir_.Write("OTHER/FILES.BBS", kList);
  Transaction transaction(run_.ctx);
  auto pass = [&] {
    FreqTally tally;
    tally.Count("A.ZIP");
    UpdateFilesBBS(run_.ctx, tally, transaction);
  };
  pass();
  dir_.Write("FREQDIRS.LST", CrLf({"FILES", "OTHER"}));
  pass();
  dir_.Write("FREQDIRS.LST", CrLf({"OTHER"}));
  pass();
  transaction.Commit();
  const auto raised = [](const char* count) {
    return CrLf({"; Node file area", std::string("A.ZIP [") + count + "] Archive A",
                 "  continued description", "B.ZIP [000] Archive B"});
  };
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), raised("006"));
  EXPECT_EQ(dir_.Read("OTHER/FILES.BBS"), raised("006"));
  EXPECT_TRUE(Shown("Processing OTHER\\FILES.BBS"));
}

TEST_F(UpdateFilesBBSTest, TheTallyDumpRightAlignsNamesIn12Characters) {
  dir_.Write("FILES/FILES.BBS", kList);
  Pass({"A.ZIP"});
  EXPECT_TRUE(Logged("Updating FILES.BBS in all directories"));
  EXPECT_FALSE(Logged("Found freqed files at the moment:"));

  run_.ctx.settings.freqs_info_to_log = true;
  Pass({"NODELIST.Z12", "A.ZIP", "NODELIST.Z12", "LONGER_NAME.ZIP"});
  std::string activity = dir_.Read("FRQTALLY.LOG");
  EXPECT_NE(activity.find(" Found freqed files at the moment:\r\n"
                          "03/08/95 09:05:07 NODELIST.Z12 2\r\n"
                          "03/08/95 09:05:07        A.ZIP 1\r\n"
                          "03/08/95 09:05:07 LONGER_NAME.ZIP 1\r\n"),
            std::string::npos)
      << activity;
}

}  // namespace
}  // namespace frq
