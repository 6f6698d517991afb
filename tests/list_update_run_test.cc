// Whole runs of the program over a node whose FILES.BBS update fails: a missing directory list,
// a listed directory that cannot be entered, and a failure at each step of replacing a list,
// after which the next run counts every delivery once.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/error_table.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "test_util.h"

namespace frq {
namespace {

using test::CrLf;

const std::string kList = CrLf({"; Node file area", "A.ZIP [004] Archive A",
                                "  continued description", "B.ZIP [000] Archive B"});

// A whole node for runs of Main: FRQTALLY.CTL, a mailer log in which A.ZIP is requested and
// sent, and the directory list FREQDIRS.LST with `dir_list`.
void WriteNode(const test::TempDir& dir, const std::vector<std::string>& dir_list) {
  dir.Write("FRQTALLY.CTL", CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST FREQDIRS.LST"}));
  dir.Write("T-MAIL.LOG",
            CrLf({"12/07 10:00:01 Requesting a.zip", "12/07 10:00:02 ZS A.ZIP 1000 OK: 2400 cps",
                  "12/07 10:00:03 \376 End of call"}));
  if (!dir_list.empty()) dir.Write("FREQDIRS.LST", CrLf(dir_list));
}

TEST(UpdateFilesBBSRunTest, AMissingDirectoryListEndsTheRunWithCode2) {
  test::TempDir dir;
  WriteNode(dir, {});
  dir.Write("FILES/FILES.BBS", kList);
  FakePlatform platform;
  EXPECT_EQ(Main(platform, platform, {}), 2);
  EXPECT_NE(platform.transcript.find("\aCannot open frequable directories list: FREQDIRS.LST\n"),
            std::string::npos);
  std::string activity = dir.Read("FRQTALLY.LOG");
  EXPECT_NE(activity.find("Cannot open FREQDIRS.LST\r\n"), std::string::npos);
  EXPECT_NE(activity.find("Normal shutdown\r\n"), std::string::npos);
  // The run ends before its commit: not even the event info file is written.
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"), "<missing>");
  EXPECT_EQ(dir.Read("FILES/FILES.BBS"), kList);
}

struct DirectoryCase {
  std::string line;
  std::string report;
};

TEST(UpdateFilesBBSRunTest, ADirectoryThatCannotBeEnteredIsARunTimeError) {
  const std::vector<DirectoryCase> cases = {
      {"MISSING", "Run-time error 3 in procedure \"UpdateFilesBBS\" : \"Path not found\""},
      {"FILES\\FILES.BBS", "Run-time error 3 in procedure \"UpdateFilesBBS\" : \"Path not found\""},
      {"Z:\\FILES", "Run-time error 15 in procedure \"UpdateFilesBBS\" : \"Invalid drive number\""},
  };
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.line);
    test::TempDir dir;
    WriteNode(dir, {c.line});
    dir.Write("FILES/FILES.BBS", kList);
    FakePlatform platform;
    EXPECT_EQ(Main(platform, platform, {}), 254);
    EXPECT_NE(platform.transcript.find(c.report), std::string::npos) << platform.transcript;
    EXPECT_EQ(dir.Read("FILES/FILES.BBS"), kList);
  }
}

struct FaultCase {
  FakeOp op;
  std::string path_part;
  int err;
  int number;
};

TEST(UpdateFilesBBSRunTest, AFailureWhileReplacingTheListLeavesItWholeAndTheNextRunCountsOnce) {
  // Long enough that the new list is written in several blocks, the first during the copy.
  std::vector<std::string> lines = {"A.ZIP [004] Archive A"};
  // (Appended to "F" rather than "F" + std::to_string(i), which g++ 12 takes for an
  // overlapping copy in an optimised build.)
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(std::string("F").append(std::to_string(i)).append(".ZIP [000] x"));
  }
  const std::string big_list = CrLf(lines);
  const std::vector<FaultCase> cases = {
      {FakeOp::kWrite, "FILES/FRQTY", ENOSPC, kErrorDiskWrite},
      {FakeOp::kSync, "FILES/FRQTY", EIO, kErrorDiskWrite},
      {FakeOp::kClose, "FILES/FRQTY", EIO, kErrorDiskWrite},
      {FakeOp::kRead, "FILES/FILES.BBS", EIO, kErrorDiskRead},
      {FakeOp::kRename, "FILES/FILES.BBS", EACCES, kErrorAccessDenied},
      {FakeOp::kCreate, "FILES/FILES.BAK", EIO, kErrorDiskWrite},
      {FakeOp::kWrite, "FILES/FILES.BAK", ENOSPC, kErrorDiskWrite},
      {FakeOp::kDelete, "FILES/FILES.BAK", EACCES, kErrorAccessDenied},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " on " + c.path_part);
    test::TempDir dir;
    WriteNode(dir, {"FILES"});
    dir.Write("FILES/FILES.BBS", big_list);
    dir.Write("FILES/FILES.BAK", "an older backup");
    FakePlatform platform;
    platform.faults().FailOn(c.op, c.path_part, c.err);
    EXPECT_EQ(Main(platform, platform, {}), 254);
    std::string report =
        "Run-time error " + std::to_string(c.number) + " in procedure \"UpdateFilesBBS\"";
    EXPECT_NE(platform.transcript.find(report), std::string::npos) << platform.transcript;
    EXPECT_EQ(dir.Read("FILES/FILES.BBS"), big_list);
    // The next run finishes or undoes the failed one: A.ZIP is counted once.
    FakePlatform next;
    EXPECT_EQ(Main(next, next, {}), 0);
    std::string updated = big_list;
    updated.replace(updated.find("[004]"), 5, "[005]");
    EXPECT_EQ(dir.Read("FILES/FILES.BBS"), updated);
    EXPECT_EQ(dir.Read("FILES/FILES.BAK"), big_list);
    EXPECT_EQ(test::OwnFilesIn(dir.path() + "/FILES"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace frq
