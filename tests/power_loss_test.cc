// Power loss: the node of fault_node.h, whose run makes three passes over every directory, run on
// the test double with the power cut at each of its file operations in turn. The disk then holds
// only what the run had made durable by fsync of a file and of its directory (PowerLoss), with
// the changes of names that no sync covered dropped, all kept, or only the newest kept. Every
// FILES.BBS must be whole (as before the run or as after it), and one more run must leave every
// list, FILES.BAK and the event info file byte for byte as one clean run does, and nothing of
// the program's own in any directory.
#include "platform/power_loss.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "fault_node.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "stopped_run.h"
#include "test_util.h"

namespace frq {

// A kind of power loss as the names of the tests show it.
void PrintTo(PowerLossKind kind, std::ostream* out) {
  static const char* const kNames[] = {"UnsyncedNamesDropped", "UnsyncedNamesKept",
                                       "NewestUnsyncedNameKept"};
  *out << kNames[static_cast<int>(kind)];
}

}  // namespace frq

namespace frq::test {
namespace {

namespace fs = std::filesystem;

const auto kKinds = ::testing::Values(PowerLossKind::kDropUnsynced, PowerLossKind::kKeepNames,
                                      PowerLossKind::kKeepNewestName);

// Readies the fault layer of a run before the power is cut.
using Prepare = std::function<void(FaultInjectingPlatform& faults)>;

// Runs the node in `dir` with the power cut at operation `n` (from 1); returns whether the power
// went before the run ended.
bool RunWithCut(const TempDir& dir, int n, PowerLossKind kind, const Prepare& prepare) {
  // The model's second names stand beside the node, on the same file system.
  const std::string keep_dir = dir.path() + ".kept";
  fs::create_directory(keep_dir);
  bool lost = false;
  {
    FakePlatform fake;
    if (prepare) prepare(fake.faults());
    fake.faults().PowerLossAt(n, kind, keep_dir);
    Main(fake, fake, {});
    lost = fake.faults().power_lost();
  }
  // The cut gives up every second name; a run that ended first leaves them to be removed here.
  EXPECT_TRUE(!lost || fs::is_empty(keep_dir));
  fs::remove_all(keep_dir);
  return lost;
}

// Cuts the power at every operation from `first` on, until a run ends before it; checks the
// node after the cut and after one more run. `added` is what another program adds to the first
// directory's list (see fault_node.h); with `linked`, every list is a symbolic link into another
// directory (LinkListsFromElsewhere). Returns the number of cuts.
int CutAtEveryOperation(const CleanRun& clean, PowerLossKind kind, int first,
                        const Prepare& prepare, const std::string& added = "",
                        bool linked = false) {
  int cuts = 0;
  for (int n = first;; ++n) {
    SCOPED_TRACE("power cut at operation " + std::to_string(n));
    TempDir dir;
    WriteFaultNode(dir.path());
    if (linked) LinkListsFromElsewhere(dir.path());
    if (!RunWithCut(dir, n, kind, prepare)) break;
    ++cuts;
    bool applied = ExpectWholeAfterStop(clean, dir, added);
    FakePlatform next;
    EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
    ExpectCleanAfterStop(clean, dir, applied, added);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("power cuts tried: %d\n", cuts);
  return cuts;
}

class PowerLossTest : public ::testing::TestWithParam<PowerLossKind> {
 protected:
  const CleanRun& clean_ = SharedCleanRun();
};

TEST_P(PowerLossTest, AtEveryOperationTheNextRunGivesTheCleanResult) {
  ASSERT_GE(clean_.passes(), 3);
  // Up to the cut, the run makes the clean run's operations.
  EXPECT_EQ(CutAtEveryOperation(clean_, GetParam(), 1, nullptr),
            static_cast<int>(clean_.trace.size()));
}

// Lists that are symbolic links into another directory: each new list is made, synced and
// renamed there, beside the list, and FILES.BAK stays beside the link.
TEST_P(PowerLossTest, AtEveryOperationWithListsLinkedFromElsewhereTheNextRunGivesTheCleanResult) {
  // Each cut is checked as it is made, up to the one the run no longer reaches.
  EXPECT_GT(CutAtEveryOperation(clean_, GetParam(), 1, nullptr, "", true), 0);
}

// Another program adds a line to the first directory's list while the commit puts it in place:
// once the commit has carried the line over into the new list, no power loss loses it.
TEST_P(PowerLossTest, AfterTheCarryOverOfLinesAddedDuringTheUpdateNoneIsLost) {
  const std::string added = "Added by another program\r\n";
  const std::string list = kAreaDirs[0] + "/FILES.BBS";
  int carried_at = 0;
  const Prepare prepare = [&](FaultInjectingPlatform& faults) {
    faults.on_operation = [&faults, &carried_at, added, list](FakeOp op, const std::string& path) {
      if (faults.power_lost()) return;  // the other program has lost its power too
      // It adds the line while the run makes the directory's backup ...
      if (op == FakeOp::kCreate && path.ends_with(kAreaDirs[0] + "/FILES.BAK")) {
        std::ofstream(list, std::ios::binary | std::ios::app) << added;
      }
      // ... and the run closes the list once it has carried the line over.
      if (op == FakeOp::kClose && path.ends_with(list)) carried_at = faults.operations();
    };
  };
  {
    // A run without a cut carries the line over: where, it tells.
    TempDir dir;
    WriteFaultNode(dir.path());
    ASSERT_FALSE(RunWithCut(dir, 1 << 20, GetParam(), prepare));
    ASSERT_EQ(dir.Read(list), clean_.lists[0].back() + added);
  }
  ASSERT_GT(carried_at, 0);
  EXPECT_GT(CutAtEveryOperation(clean_, GetParam(), carried_at + 1, prepare, added), 0);
}

// The run that pays the counts a run before it could not write, with the power cut at each of
// its file operations: one more run leaves what a clean run and a second one do, and nothing
// owed.
TEST_P(PowerLossTest, RunPayingOwedCountsCutAtEveryOperationTheNextRunGivesTheCleanResult) {
  int cuts = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("power cut at operation " + std::to_string(n));
    TempDir dir;
    WriteFaultNode(dir.path());
    MakeNodeOwe(dir);
    if (!RunWithCut(dir, n, GetParam(), nullptr)) break;
    ++cuts;
    ExpectWholeAfterStoppedPay(clean_, dir);
    FakePlatform next;
    EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
    ExpectCleanAfterStop(clean_, dir, true);
    if (HasFailure()) break;
  }
  EXPECT_GT(cuts, 0);
  std::printf("power cuts tried in a run paying owed counts: %d\n", cuts);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PowerLossTest, kKinds, ::testing::PrintToStringParamName());

}  // namespace
}  // namespace frq::test
