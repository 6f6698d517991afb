// Tests of Transaction on its own: what a commit would change is known before it, and a
// transaction discarded (or dropped without a commit) leaves the node as it was.
#include "filelist/transaction.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "filelist/update_files_bbs.h"
#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

const std::string kList = CrLf({"A.ZIP [004] Archive A", "B.ZIP [000] Archive B"});

class TransactionUnitTest : public ::testing::Test {
 protected:
  TransactionUnitTest() { WriteAreas(dir_, run_); }
  // Two listed directories in `dir`, FILES and MORE, each with kList, for `run`.
  static void WriteAreas(const test::TempDir& dir, test::FakeRun& run) {
    run.ctx.settings.freq_dirslist = "FREQDIRS.LST";
    dir.Write("FREQDIRS.LST", CrLf({"FILES", "MORE"}));
    dir.Write("FILES/FILES.BBS", kList);
    dir.Write("MORE/FILES.BBS", kList);
  }
  void Pass(Transaction& transaction, const char* name) { Pass(run_, transaction, name); }
  static void Pass(test::FakeRun& run, Transaction& transaction, const char* name) {
    FreqTally tally;
    tally.Count(name);
    UpdateFilesBBS(run.ctx, tally, transaction);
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
  // The new list is complete in memory, and the old one is as it was.
  EXPECT_EQ(files.state, PendingState::kKeptAhead);
  EXPECT_EQ(files.text, CrLf({"A.ZIP [005] Archive A", "B.ZIP [001] Archive B"}));
  EXPECT_EQ(dir_.Read("FILES/FILES.BBS"), kList);
  ASSERT_EQ(transaction.stored_files().size(), 1u);
  EXPECT_EQ(transaction.stored_files()[0].content, "712 142310");
  transaction.Discard();
  ExpectUntouched();
}

// However much of the pending lists the run may keep in memory, from all of them to none, the
// commit puts the same lists in place, and a list written out holds every pass made so far.
TEST_F(TransactionUnitTest, ListsKeptInMemoryOrWrittenOutCommitAlike) {
  const std::string expected = CrLf({"A.ZIP [006] Archive A", "B.ZIP [001] Archive B"});
  struct Limits {
    size_t per_list, in_all;
  };
  for (Limits limits : {Limits{8 << 20, 64 << 20}, Limits{0, 0}, Limits{64, 64}}) {
    SCOPED_TRACE(std::to_string(limits.per_list) + " " + std::to_string(limits.in_all));
    test::TempDir dir;
    test::FakeRun run;
    WriteAreas(dir, run);
    Transaction transaction(run.ctx);
    transaction.set_memory_limits(limits.per_list, limits.in_all);
    for (const char* name : {"A.ZIP", "B.ZIP", "A.ZIP"}) Pass(run, transaction, name);
    // With room for one list only, the first is kept and the second written out.
    const PendingDirectory& more = transaction.directories().back();
    EXPECT_EQ(transaction.directories().front().kept(), limits.per_list > 0);
    EXPECT_EQ(more.kept(), limits.per_list > 64);
    if (!more.kept()) {
      EXPECT_EQ(dir.Read(more.commit.pending), expected);
    }
    transaction.Store({StoredFile::kRequired, "p", "LOGEVENT.DAT", "712 142310"});
    transaction.Commit();
    for (const char* area : {"FILES", "MORE"}) {
      EXPECT_EQ(dir.Read(std::string(area) + "/FILES.BBS"), expected) << area;
      EXPECT_EQ(dir.Read(std::string(area) + "/FILES.BAK"), kList) << area;
      EXPECT_EQ(test::OwnFilesIn(dir.path() + "/" + area), std::vector<std::string>{}) << area;
    }
  }
}

// A list kept in memory that no longer fits the room the run allows goes to its pending file;
// the passes after it work on that file. When the pending file cannot be made, that pass alone
// leaves the list out: the commit puts in place what the other passes made, and its result
// tells of the lost pass.
TEST_F(TransactionUnitTest, AListThatOutgrowsItsRoomIsSpilledToItsPendingFile) {
  for (bool spill_fails : {false, true}) {
    SCOPED_TRACE(spill_fails ? "the pending file cannot be made" : "spilled");
    test::TempDir dir;
    test::FakeRun run;
    WriteAreas(dir, run);
    Transaction transaction(run.ctx);
    Pass(run, transaction, "A.ZIP");
    const PendingDirectory& files = transaction.directories().front();
    ASSERT_EQ(files.state, PendingState::kKeptSaved);
    transaction.set_memory_limits(0, 0);
    if (spill_fails) run.platform.faults().FailOn(FakeOp::kCreate, "FILES/FRQTY$!$", EIO);
    Pass(run, transaction, "B.ZIP");
    const std::string two_passes = CrLf({"A.ZIP [005] Archive A", "B.ZIP [001] Archive B"});
    if (spill_fails) {
      EXPECT_NE(run.platform.transcript.find("\aCannot create FILES\\FILES.BBS !"),
                std::string::npos);
      EXPECT_EQ(files.state, PendingState::kKeptSaved);  // as the first pass left it
    } else {
      EXPECT_EQ(files.state, PendingState::kInFile);
      EXPECT_EQ(files.text, "");
      EXPECT_EQ(dir.Read(files.commit.pending), two_passes);
      Pass(run, transaction, "A.ZIP");  // from the pending file
    }
    const CommitResult result = transaction.Commit();
    // Without the failure both lists have all three passes; with it, the first list misses the
    // second pass and the other list has the two passes there were.
    const std::string all_passes = CrLf({"A.ZIP [006] Archive A", "B.ZIP [001] Archive B"});
    const std::string first_pass = CrLf({"A.ZIP [005] Archive A", "B.ZIP [000] Archive B"});
    EXPECT_EQ(dir.Read("FILES/FILES.BBS"), spill_fails ? first_pass : all_passes);
    EXPECT_EQ(dir.Read("MORE/FILES.BBS"), spill_fails ? two_passes : all_passes);
    ASSERT_EQ(result.updated.size(), 2u);
    EXPECT_EQ(result.updated[0].shown, "FILES\\");
    EXPECT_EQ(result.updated[1].shown, "MORE\\");
    ASSERT_EQ(result.not_updated.size(), spill_fails ? 1u : 0u);
    if (spill_fails) {
      EXPECT_EQ(result.not_updated[0].directory.shown, "FILES\\");
      EXPECT_EQ(result.not_updated[0].why, ListNotUpdated::kPassFailed);
      EXPECT_EQ(result.NotUpdatedCount(), 1u);
    }
    for (const char* area : {"FILES", "MORE"}) {
      EXPECT_EQ(dir.Read(std::string(area) + "/FILES.BAK"), kList) << area;
      EXPECT_EQ(test::OwnFilesIn(dir.path() + "/" + area), std::vector<std::string>{}) << area;
    }
  }
}

TEST_F(TransactionUnitTest, ATransactionThatGoesWithoutACommitAppliesNothing) {
  {
    Transaction transaction(run_.ctx);
    Pass(transaction, "A.ZIP");
    EXPECT_TRUE(dir_.Exists("LOGEVENT.DAT.run"));
  }
  ExpectUntouched();
}

// A required file's place is checked when it is handed over: the run record is made beside it
// at once, and goes with the transaction, committed in a dry run or dropped, pass or none.
TEST_F(TransactionUnitTest, AStoredFileWithoutAPassLeavesNoRecordBehind) {
  for (bool dry_run : {false, true}) {
    SCOPED_TRACE(dry_run ? "dry run" : "dropped");
    run_.ctx.dry_run = dry_run;
    {
      Transaction transaction(run_.ctx);
      transaction.Store({StoredFile::kRequired, "p", "LOGEVENT.DAT", "712 142310"});
      EXPECT_TRUE(dir_.Exists("LOGEVENT.DAT.run"));
      if (dry_run) transaction.Commit();
    }
    ExpectUntouched();
  }
}

struct PlaceCase {
  const char* what;
  std::string setting;  // EVENTINFOFILE
  int error;
};

TEST_F(TransactionUnitTest, AStoredFileWhosePlaceDoesNotWorkEndsTheRunWhenHandedOver) {
  dir_.Write("LOGEVENT.DAT/x", "a directory in place of the file");
  const std::vector<PlaceCase> cases = {
      {"a directory that is not there", "NOSUCH/LOGEVENT.DAT", 3},
      {"a directory in place of the file", "LOGEVENT.DAT", 5},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    run_.ctx.settings.event_info_file = c.setting;
    int error = 0;
    {
      Transaction transaction(run_.ctx);
      try {
        transaction.Store({StoredFile::kRequired, "p", c.setting, "712 142310"});
      } catch (const RunTimeError& e) {
        error = e.number;
      }
      EXPECT_EQ(transaction.stored_files().size(), 0u);
    }
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(dir_.Exists(c.setting + ".run"));
  }
}

}  // namespace
}  // namespace frq
