// Fault injection: a whole run of the node of fault_node.h, once for every file or directory
// call of a clean run (the queries such as Stat and ListDirectory too), with that call failing. Each run must end the way the program's rules give
// for that operation (a run-time error naming the step, or the message of a handled failure),
// and leave every FILES.BBS complete: either as it was before the run, or as a clean run leaves
// it after some pass, or, where a failure only makes a pass skip a directory, with every count
// but that pass's. No temporary file may stay behind, and the next run must succeed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "fault_node.h"
#include "platform/error_table.h"
#include "run/run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

const char kStoringPhase[] = "ReadLog - Last log event infofile processing";

// How a run with one failing operation must end.
struct Expectation {
  int errorlevel = 0;
  int error_number = 0;      // for errorlevel 254
  std::string procedure;     // for errorlevel 254
  std::string message;       // a console text of a handled failure or an exit
  bool runs_to_end = false;  // every pass is made
  int skipped_area = -1;     // a pass leaves this directory out ...
  int skipped_pass = 0;      // ... this one (from 1)
  bool logging = true;       // the activity log is written
};

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// The directory of the node that `path` lies in (or is), or -1.
int AreaOf(const std::string& path) {
  std::string dir = fs::path(path).parent_path().filename().string();
  if (dir.empty()) dir = path;
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    if (dir == kAreaDirs[a]) return static_cast<int>(a);
  }
  return -1;
}

bool IsWriteKind(FakeOp op) {
  return op == FakeOp::kCreate || op == FakeOp::kWrite || op == FakeOp::kSync ||
         op == FakeOp::kClose || op == FakeOp::kRename || op == FakeOp::kLink;
}

// The error number of the program's table for `err` failing an operation of kind `op`.
int ErrorNumberFor(int err, FakeOp op) {
  if (err == EACCES) return kErrorAccessDenied;
  if (err == EIO && (op == FakeOp::kRead || op == FakeOp::kSeek)) return kErrorDiskRead;
  return kErrorDiskWrite;  // EIO for everything but a read, ENOSPC
}

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  return lines;
}

// Works out, from the clean run's operations, how a run ends when operation `n` (from 1)
// fails with `err`.
class ExpectationTable {
 public:
  explicit ExpectationTable(const CleanRun& clean) : clean_(clean) {
    std::string phase = "ReadLog";
    bool stored = false;   // the event info file is in place and on disk
    bool renamed = false;  // the event info file has been renamed into place
    size_t log_writes = 0;
    for (const FileOperation& operation : clean.trace) {
      Where where;
      std::string name = FileName(operation.path);
      if (clean.storing_op > 0 && where_.size() == clean.storing_op) phase = kStoringPhase;
      if (name == "FRQTALLY.LOG" && operation.op == FakeOp::kWrite) {
        // The log holds its lines back; a write carries those since the one before, and fails
        // in the step that writes them out.
        const std::vector<std::string> lines = LinesOfLogWrite(log_writes++);
        auto holds = [&](const char* text) {
          for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
          }
          return false;
        };
        const std::string& line = lines.back();
        if (line.find("Firing up") != std::string::npos) {
          where.procedure = "Banner";
        } else if (holds("Updating FILES.BBS")) {
          where.procedure = phase;  // written out before UpdateFilesBBS names itself
        } else if (line.find("Normal shutdown") != std::string::npos ||
                   line.find("Exiting with errorlevel") != std::string::npos || line.size() == 0) {
          where.in_exit_report = true;
        } else if (line.find("Summary") != std::string::npos) {
          where.procedure = "Main";  // written out when the run's steps are done
        } else {
          where.procedure = "ReadLog";
        }
        if (holds("Summary")) phase = "ReadLog";
      } else if (AreaOf(operation.path) >= 0 || name == "DIRS.LST") {
        where.procedure = "UpdateFilesBBS";
      } else if (name == "FRQTALLY.CTL") {
        where.procedure = "ReadCtl";
      } else {
        where.procedure = phase;
        where.after_storing = stored;
        if (operation.op == FakeOp::kRename && name == "LOGEVENT.DAT") renamed = true;
        if (operation.op == FakeOp::kSync && renamed) stored = true;  // its directory synced
      }
      where_.push_back(where);
    }
  }

  Expectation For(int n, int err) const {
    const FileOperation& operation = clean_.trace.at(static_cast<size_t>(n) - 1);
    const Where& where = where_.at(static_cast<size_t>(n) - 1);
    std::string name = FileName(operation.path);
    int area = AreaOf(operation.path);
    Expectation e;
    auto handled = [&](std::string message) {
      e.runs_to_end = true;
      e.message = std::move(message);
      return e;
    };
    auto exit_code = [&](int code, std::string message) {
      e.errorlevel = code;
      e.message = std::move(message);
      return e;
    };
    if (name == "FRQTALLY.LOG" && operation.op == FakeOp::kOpen) {
      e.logging = false;
      return handled("Cannot create the new FRQTALLY`s log file. Will work w/o logging...");
    }
    if (where.in_exit_report || (name == "FRQTALLY.LOG" && operation.op == FakeOp::kClose)) {
      return handled("Exiting with errorlevel 0");  // the report ignores its own failures
    }
    if (IsQuery(operation.op)) {
      // Two queries end a run: the look at a list's directory itself (the one right after the
      // path to it has been resolved, with a look at the same path), and the move to the start
      // of the mailer log before reading it. Every other one only costs a help: a lock, a link
      // followed, a name found without listing its directory, a resume hint.
      bool area_directory = operation.op == FakeOp::kStat && area >= 0 &&
                            name == kAreaDirs[static_cast<size_t>(area)] &&
                            clean_.trace.at(static_cast<size_t>(n)).path != operation.path;
      bool log_start =
          operation.op == FakeOp::kSeek && name == "T-MAIL.LOG" && !where.after_storing;
      if (!area_directory && !log_start) return handled("Summary");
    } else if (operation.op == FakeOp::kOpen) {
      if (name == "FRQTALLY.CTL") return exit_code(5, "Cannot open FRQTALLY.CTL");
      if (name == "T-MAIL.LOG") return exit_code(3, "Cannot open T-Mail`s log: T-MAIL.LOG !");
      if (name == "DIRS.LST") {
        return exit_code(2, "Cannot open frequable directories list: DIRS.LST");
      }
      // Without the event info file the whole log is read, which counts the same here; the
      // resume hint is only a help.
      if (name == "LOGEVENT.DAT" || name == "LOGEVENT.DAT.hint") return handled("Summary");
    }
    if (area >= 0 && (operation.op == FakeOp::kOpen || operation.op == FakeOp::kCreate)) {
      e.skipped_area = area;
      e.skipped_pass = PassOf(area, n);
      std::string what = operation.op == FakeOp::kOpen ? "\aCannot open " : "\aCannot create ";
      return handled(what + kAreaShown[static_cast<size_t>(area)] + "FILES.BBS !");
    }
    // A left-over temporary file is removed before a new one is made; when that fails, the
    // create replaces it all the same.
    if (operation.op == FakeOp::kDelete && name == "FRQTY$!$.TMP") return handled("Summary");
    // A file system that cannot give FILES.BBS a second name gets a copy as FILES.BAK.
    if (operation.op == FakeOp::kLink && err == EACCES) return handled("Summary");
    // The resume hint is written after the event info file; a failure only drops the hint.
    if (where.after_storing) return handled("Summary");
    e.errorlevel = 254;
    e.error_number = ErrorNumberFor(err, operation.op);
    e.procedure = where.procedure;
    return e;
  }

  // The pass (from 1) in which operation `n` works on directory `area`.
  int PassOf(int area, int n) const {
    int pass = 1;
    for (int commit : clean_.commit_ops[static_cast<size_t>(area)]) {
      if (commit < n) ++pass;
    }
    return pass;
  }

 private:
  struct Where {
    std::string procedure;  // CurrentProcName while the operation runs
    bool in_exit_report = false;
    bool after_storing = false;
  };
  // The lines that write `k` (from 0) of the activity log carries.
  std::vector<std::string> LinesOfLogWrite(size_t k) const {
    const std::vector<size_t>& sizes = clean_.log_sizes;
    size_t end = k + 1 < sizes.size() ? sizes[k + 1] : clean_.activity_log.size();
    return LogLines(clean_.activity_log.substr(sizes.at(k), end - sizes[k]));
  }

  const CleanRun& clean_;
  std::vector<Where> where_;
};

class FaultInjectionTest : public ::testing::Test {
 protected:

  // Runs the node with operation `n` failing with `err` and checks the outcome.
  void RunWithFault(const ExpectationTable& table, int n, int err);

  const CleanRun& clean_ = SharedCleanRun();
};

// Only FILES.BBS and FILES.BAK may stand in a directory after a run, and only the node's own
// files in the node's directory.
void ExpectNoStrayFiles(const TempDir& dir) {
  const std::set<std::string> node_files = {
      "FRQTALLY.CTL", "DIRS.LST", "T-MAIL.LOG", "LOGEVENT.DAT", "LOGEVENT.DAT.hint",
      "FRQTALLY.LOG", "AREA1",    "area2",      "AREA3"};
  for (const std::string& name : FilesIn(dir.path())) {
    EXPECT_TRUE(node_files.count(name)) << "left in the node directory: " << name;
  }
  for (const std::string& area : kAreaDirs) {
    for (const std::string& name : FilesIn(dir.path() + "/" + area)) {
      EXPECT_TRUE(name == "FILES.BBS" || name == "FILES.BAK") << "left in " << area << ": " << name;
    }
  }
}

void FaultInjectionTest::RunWithFault(const ExpectationTable& table, int n, int err) {
  const CleanRun& clean = clean_;
  const FileOperation& operation = clean.trace.at(static_cast<size_t>(n) - 1);
  SCOPED_TRACE("operation " + std::to_string(n) + " (kind " +
               std::to_string(static_cast<int>(operation.op)) + ") on " + operation.path +
               " fails with " + std::strerror(err));
  Expectation expected = table.For(n, err);
  TempDir dir;
  WriteFaultNode(dir.path());
  FakePlatform fake;
  fake.FailNth(n, err);
  int errorlevel = Main(fake, {});

  ASSERT_EQ(errorlevel, expected.errorlevel) << fake.transcript;
  std::string log = dir.Read("FRQTALLY.LOG");
  if (expected.errorlevel == 254) {
    std::string number = std::to_string(expected.error_number);
    std::string what = "\"" + expected.procedure + "\" : " + ErrorName(expected.error_number);
    EXPECT_NE(fake.transcript.find("\a Run-time error " + number + " in procedure " + what),
              std::string::npos)
        << fake.transcript;
    EXPECT_NE(log.find("Error " + number + " in proc " + what), std::string::npos) << log;
    EXPECT_EQ(log.find("Normal shutdown"), std::string::npos);
  } else {
    EXPECT_NE(fake.transcript.find(expected.message), std::string::npos) << fake.transcript;
    EXPECT_EQ(fake.transcript.find("Run-time error"), std::string::npos) << fake.transcript;
  }
  if (!expected.logging) {
    EXPECT_EQ(log, "<missing>");
  }

  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    SCOPED_TRACE(kAreaDirs[a]);
    const std::vector<std::string>& lists = clean.lists[a];
    std::string list = dir.Read(kAreaDirs[a] + "/FILES.BBS");
    std::string backup = dir.Read(kAreaDirs[a] + "/FILES.BAK");
    std::string older_backup = a == 1 ? kOlderBackup : "<missing>";
    int area = static_cast<int>(a);
    if (area == expected.skipped_area) {
      EXPECT_EQ(list, ListWithoutPass(clean, area, expected.skipped_pass));
      // Only the first pass keeps a backup; a skipped first pass leaves the older one.
      EXPECT_EQ(backup, expected.skipped_pass == 1 ? older_backup : lists.front());
      continue;
    }
    if (expected.runs_to_end) {
      EXPECT_EQ(list, lists.back());
      EXPECT_EQ(backup, lists.front());
      continue;
    }
    // The run ended at the failure: exactly the passes renamed into place before it count.
    size_t done = 0;
    for (int commit : clean.commit_ops[a]) done += commit < n ? 1 : 0;
    EXPECT_EQ(list, lists[done]);
    if (done > 0) {
      EXPECT_EQ(backup, lists.front());
    } else {
      EXPECT_TRUE(backup == older_backup || backup == "<missing>" || backup == lists.front());
    }
  }
  std::string event_info = dir.Read("LOGEVENT.DAT");
  EXPECT_TRUE(event_info == clean.event_info_before || event_info == clean.event_info_after)
      << event_info;
  if (expected.runs_to_end) {
    EXPECT_EQ(event_info, clean.event_info_after);
  }
  ExpectNoStrayFiles(dir);

  // The next run, without faults, is not blocked by anything the failed one left.
  FakePlatform next;
  EXPECT_EQ(Main(next, {}), 0) << next.transcript;
  ExpectNoStrayFiles(dir);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    std::string list = dir.Read(kAreaDirs[a] + "/FILES.BBS");
    // Whatever was counted twice, the list keeps every line and changes only its counters.
    EXPECT_EQ(WithCounters(list, Counters(clean.lists[a].front())), clean.lists[a].front());
  }
}

TEST_F(FaultInjectionTest, CleanRunMakesSeveralPassesOverEveryDirectory) {
  EXPECT_EQ(clean_.errorlevel, 0);
  EXPECT_GE(clean_.passes(), 3);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    ASSERT_EQ(clean_.commit_ops[a].size(), clean_.commit_ops.front().size());
    // Every pass changes every list, so a list tells which passes reached it.
    for (size_t p = 1; p < clean_.lists[a].size(); ++p) {
      EXPECT_NE(clean_.lists[a][p], clean_.lists[a][p - 1]) << kAreaDirs[a] << " pass " << p;
    }
  }
  EXPECT_NE(clean_.event_info_after, clean_.event_info_before);
}

TEST_F(FaultInjectionTest, EveryOperationFailingWithEioOrAccessDenied) {
  ExpectationTable table(clean_);
  int points = 0;
  for (int err : {EIO, EACCES}) {
    for (int n = 1; n <= static_cast<int>(clean_.trace.size()); ++n) {
      RunWithFault(table, n, err);
      ++points;
      if (HasFatalFailure()) return;
    }
  }
  RecordProperty("fault_points", points);
  std::printf("fault points tried (EIO, EACCES): %d\n", points);
}

TEST_F(FaultInjectionTest, EveryWriteFailingOnAFullDisk) {
  ExpectationTable table(clean_);
  int points = 0;
  for (int n = 1; n <= static_cast<int>(clean_.trace.size()); ++n) {
    if (!IsWriteKind(clean_.trace[static_cast<size_t>(n) - 1].op)) continue;
    RunWithFault(table, n, ENOSPC);
    ++points;
    if (HasFatalFailure()) return;
  }
  RecordProperty("fault_points", points);
  std::printf("fault points tried (ENOSPC): %d\n", points);
}

}  // namespace
}  // namespace frq::test
