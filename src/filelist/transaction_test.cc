// Tests of Transaction on its own: what a commit would change is known before it, and a
// transaction discarded (or dropped without a commit) leaves the node as it was.
#include "filelist/transaction.h"

#include <gtest/gtest.h>

#include "filelist/update_files_bbs.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

const std::string kList = CrLf({"A.ZIP [004] Archive A", "B.ZIP [000] Archive B"});

class TransactionUnitTest : public ::testing::Test {
 protected:
  TransactionUnitTest() {
    run_.ctx.settings.freq_dirslist = "FREQDIRS.LST";
    dir_.Write("FREQDIRS.LST", CrLf({"FILES", "MORE"}));
    dir_.Write("FILES/FILES.BBS", kList);
    dir_.Write("MORE/FILES.BBS", kList);
  }
  void Pass(Transaction& transaction, const char* name) {
    FreqTally tally;
    tally.Count(name);
    UpdateFilesBBS(run_.ctx, tally, transaction);
  }
  void ExpectUntouched() {
    for (const char* area : {"FILES", "MORE"}) {
      EXPECT_EQ(dir_.Read(std::string(area) + "/FILES.BBS"), kList) << area;
      EXPECT_FALSE(dir_.Exists(std::string(area) + "/FILES.BAK")) << area;
      EXPECT_EQ(test::OwnFilesIn(dir_.path() + "/" + area), std::vector<std::string>{}) << area;
    }
    EXPECT_FALSE(dir_.Exists("LOGEVENT.DAT"));
    EXPECT_FALSE(dir_.Exists("LOGEVENT.DAT.run"));
  }

  test::TempDir dir_;
  test::FakeRun run_;
};

TEST_F(TransactionUnitTest, WhatACommitWouldChangeIsKnownBeforeIt) {
  Transaction transaction(run_.ctx);
  Pass(transaction, "A.ZIP");
  Pass(transaction, "B.ZIP");
  transaction.Store({StoredFile::kRequired, "p", "LOGEVENT.DAT", "712 142310"});
  ASSERT_EQ(transaction.directories().size(), 2u);
  const PendingDirectory& files = transaction.directories().front();
  EXPECT_EQ(files.commit.list, "FILES/FILES.BBS");
  EXPECT_TRUE(files.commit.keep_backup);
  EXPECT_EQ(files.passes, (std::vector<int>{1, 2}));
  // The new list is complete beside the old one, which is as it was.
  EXPECT_EQ(dir_.Read(files.commit.pending),
            CrLf({"A.ZIP [005] Archive A", "B.ZIP [001] Archive B"}));
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), kList);
  ASSERT_EQ(transaction.stored_files().size(), 1u);
  EXPECT_EQ(transaction.stored_files()[0].content, "712 142310");
  transaction.Discard();
  ExpectUntouched();
}

TEST_F(TransactionUnitTest, ATransactionThatGoesWithoutACommitAppliesNothing) {
  {
    Transaction transaction(run_.ctx);
    Pass(transaction, "A.ZIP");
    EXPECT_TRUE(dir_.Exists("LOGEVENT.DAT.run"));
  }
  ExpectUntouched();
}

}  // namespace
}  // namespace frq
