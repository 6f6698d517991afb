// Fault injection: a whole run of the node of fault_node.h, once for every file or directory
// call of a clean run (the queries such as Stat and ListDirectory too), with that call failing.
// Each run must end the way the program's rules give for that operation (a run-time error naming
// the step, or the message of a handled failure), and apply the whole run or nothing of it: every
// FILES.BBS as it was before the run, or as a clean run leaves it, or, where a failure only makes a
// pass skip a directory, with every count but that pass's. Once the fault is gone, one more run
// must leave every list, FILES.BAK and the event info file byte for byte as they would be without
// the fault, and nothing of the program's own in any directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fault_node.h"
#include "platform/error_table.h"
#include "run/run.h"
#include "stopped_run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

const char kStoringPhase[] = "ReadLog - Last log event infofile processing";
const char kFinished[] = "Finished the file list update of an interrupted run";

// How a run with one failing operation must end.
struct Expectation {
  int errorlevel = 0;
  int error_number = 0;          // for errorlevel 254
  std::string procedure;         // for errorlevel 254
  std::string message;           // a console text of a handled failure or an exit
  bool runs_to_end = false;      // every pass is made and committed
  bool record_in_place = false;  // the failure came after the commit record was in place
  bool record_left = false;      // ... and before it was removed
  int skipped_area = -1;         // a pass leaves this directory out ...
  int skipped_pass = 0;          // ... this one (from 1)
  int left_area = -1;            // this directory's list is left as it was before the run
  bool logging = true;           // the activity log is written
  bool either = false;           // runs to its end, or ends with a run-time error
};

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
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

// Works out, from the clean run's operations and the step each ran in, how a run ends when
// operation `n` (from 1) fails with `err`.
class ExpectationTable {
 public:
  explicit ExpectationTable(const CleanRun& clean) : clean_(clean) {
    bool log_read = false;
    size_t log_writes = 0;
    for (const FileOperation& operation : clean.trace) {
      Where where;
      std::string name = FileName(operation.path);
      where.before_record = record_op_ == 0;
      log_read |= operation.step == "ReadLog";
      if (name == "FRQTALLY.LOG" && operation.op == FakeOp::kWrite) {
        // The log holds its lines back; the write that carries its closing lines is the exit
        // report's.
        const std::string line = LinesOfLogWrite(log_writes++).back();
        where.in_exit_report = line.find("Normal shutdown") != std::string::npos ||
                               line.find("Exiting with errorlevel") != std::string::npos ||
                               line.empty();
      } else if (name == "DIRS.LST") {
        // The directory list: neither a record nor the resume hint.
      } else if (EndsWith(name, ".commit") || EndsWith(name, ".run") || EndsWith(name, ".CMT")) {
        // The records; before the mailer log is read only read, to find what an earlier run
        // left.
        where.recovery_read = !log_read;
      } else {
        // The hint is made while the last event is stored, from the log's first kilobyte.
        where.hint = name.find("hint") != std::string::npos || EndsWith(name, ".S1") ||
                     (name == "T-MAIL.LOG" && operation.step == kStoringPhase);
      }
      if (operation.op == FakeOp::kRename && EndsWith(name, ".commit")) {
        record_op_ = static_cast<int>(where_.size()) + 1;
      }
      if (operation.op == FakeOp::kDelete && EndsWith(name, ".commit")) {
        record_removed_op_ = static_cast<int>(where_.size()) + 1;
      }
      where_.push_back(where);
    }
  }

  Expectation For(int n, int err) const {
    const FileOperation& operation = clean_.trace.at(static_cast<size_t>(n) - 1);
    const Where& where = where_.at(static_cast<size_t>(n) - 1);
    std::string name = FileName(operation.path);
    int area = AreaOfPath(operation.path);
    Expectation e;
    e.record_in_place = n > record_op_;
    e.record_left = n > record_op_ && n <= record_removed_op_;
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
    // The run lock's file, made by the first run of a node: where it cannot be made, the run
    // locks the control file.
    if (name == "FRQTALLY.LCK") return handled("Summary");
    if (name == "FRQTALLY.LOG" && operation.op == FakeOp::kOpen) {
      e.logging = false;
      return handled("Cannot create the new FRQTALLY`s log file. Will work w/o logging...");
    }
    if (where.in_exit_report || (name == "FRQTALLY.LOG" && operation.op == FakeOp::kClose)) {
      return handled("Exiting with errorlevel 0");  // the report ignores its own failures
    }
    if (IsQuery(operation.op)) {
      // Two queries end a run: the opening of a listed directory by a pass, and the move to the
      // start of the mailer log before reading it. Any other may only cost a help (a lock, a
      // link followed, a resume hint) or, where the commit cannot do without its answer, end
      // the run as a run-time error: either way, all of the run or nothing of it.
      bool area_directory = operation.op == FakeOp::kOpenDirectory && area >= 0 &&
                            name == kAreaDirs[static_cast<size_t>(area)] &&
                            n < clean_.pass_ops[static_cast<size_t>(area)].back();
      bool log_start = operation.op == FakeOp::kSeek && name == "T-MAIL.LOG" && !where.hint;
      if (!area_directory && !log_start) {
        e.either = true;
        return e;
      }
    } else if (operation.op == FakeOp::kOpen) {
      if (name == "FRQTALLY.CTL") return exit_code(5, "Cannot open FRQTALLY.CTL");
      if (name == "T-MAIL.LOG") return exit_code(3, "Cannot open T-Mail`s log: T-MAIL.LOG !");
      if (name == "DIRS.LST") {
        return exit_code(2, "Cannot open frequable directories list: DIRS.LST");
      }
      // An event info file that is there but cannot be read would have the whole log counted
      // again: the run ends before the log is read. The resume hint is only a help; records
      // that cannot be read were left by no run.
      if (where.hint || where.recovery_read) return handled("Summary");
      if (name == "LOGEVENT.DAT") {
        e.errorlevel = 254;
        e.error_number = ErrorNumberFor(err, operation.op);
        e.procedure = "ReadLog";
        return e;
      }
    }
    // A list that cannot be opened on the first visit, or whose new list cannot be made, is
    // passed over in that pass; the commit's writing out of a list kept in memory cannot be.
    if (area >= 0 && where.before_record &&
        ((operation.op == FakeOp::kOpen && name == "FILES.BBS") ||
         (operation.op == FakeOp::kCreate && EndsWith(name, ".NEW") &&
          n < clean_.pass_ops[static_cast<size_t>(area)].back()))) {
      e.skipped_area = area;
      e.skipped_pass = PassOf(area, n);
      e.errorlevel = 1;  // its counts of the pass are kept for the next run
      std::string what = operation.op == FakeOp::kOpen ? "\aCannot open " : "\aCannot create ";
      return handled(what + kAreaShown[static_cast<size_t>(area)] + "FILES.BBS !");
    }
    // The run's own pending list that it may not open (another file in its place, as far as
    // the run can tell) costs that list the pass, or at the commit all of the run's counts:
    // they are kept for the next run.
    if (area >= 0 && where.before_record && operation.op == FakeOp::kOpen && err == EACCES &&
        name.starts_with("FRQTY$!$") && EndsWith(name, ".BBS")) {
      if (n < clean_.pass_ops[static_cast<size_t>(area)].back()) {
        e.skipped_area = area;
        e.skipped_pass = PassOf(area, n);
      } else {
        e.left_area = area;
      }
      e.errorlevel = 1;
      return handled("\aCannot update " + kAreaShown[static_cast<size_t>(area)] +
                     "FILES.BBS ! Its new list of this run was replaced by another file.");
    }
    // Left-overs are removed before a new file is made, and what the run leaves at its end is
    // removed by the next run: such removals may fail. An older FILES.BAK must go.
    if (operation.op == FakeOp::kDelete && name != "FILES.BAK") return handled("Summary");
    // The run record is closed once the run has committed.
    if (operation.op == FakeOp::kClose && EndsWith(name, ".run")) return handled("Summary");
    // A file system that cannot give FILES.BBS a second name gets a copy as FILES.BAK.
    if (operation.op == FakeOp::kLink && err == EACCES) return handled("Summary");
    // A failure only drops the resume hint.
    if (where.hint) return handled("Summary");
    // Any other failure ends the run in the step that was current when the operation ran.
    e.errorlevel = 254;
    e.error_number = ErrorNumberFor(err, operation.op);
    e.procedure = operation.step;
    return e;
  }

  // The pass (from 1) in which operation `n` works on directory `area`.
  int PassOf(int area, int n) const {
    int pass = 1;
    for (int end : clean_.pass_ops[static_cast<size_t>(area)]) {
      if (end < n) ++pass;
    }
    return pass;
  }

 private:
  struct Where {
    bool in_exit_report = false;
    bool before_record = true;  // before the commit record is renamed into place
    bool recovery_read = false;
    bool hint = false;
  };
  // The lines that write `k` (from 0) of the activity log carries.
  std::vector<std::string> LinesOfLogWrite(size_t k) const {
    const std::vector<size_t>& sizes = clean_.log_sizes;
    size_t end = k + 1 < sizes.size() ? sizes[k + 1] : clean_.activity_log.size();
    return LogLines(clean_.activity_log.substr(sizes.at(k), end - sizes[k]));
  }

  const CleanRun& clean_;
  std::vector<Where> where_;
  int record_op_ = 0;          // the rename of the commit record
  int record_removed_op_ = 0;  // its removal, the end of the commit
};

class FaultInjectionTest : public ::testing::Test {
 protected:
  // Runs the node with operation `n` failing with `err` and checks the outcome.
  void RunWithFault(const ExpectationTable& table, int n, int err);

  const CleanRun& clean_ = SharedCleanRun();
};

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
  fake.faults().FailNth(n, err);
  int errorlevel = Main(fake, fake, {});

  if (expected.either) {
    ASSERT_TRUE(errorlevel == 0 || errorlevel == 254) << fake.transcript;
    expected.runs_to_end = errorlevel == 0;
    expected.errorlevel = errorlevel;
    expected.message = errorlevel == 0 ? "Summary" : "Run-time error";
  }
  ASSERT_EQ(errorlevel, expected.errorlevel) << fake.transcript;
  std::string log = dir.Read("FRQTALLY.LOG");
  if (expected.either && errorlevel == 254) {
    EXPECT_NE(fake.transcript.find("\a Run-time error "), std::string::npos) << fake.transcript;
  } else if (expected.errorlevel == 254) {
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
  if (expected.skipped_area >= 0 || expected.left_area >= 0) {
    EXPECT_NE(fake.transcript.find(
                  "\a1 list could not be updated: their counts are kept for the next run"),
              std::string::npos)
        << fake.transcript;
  }

  // All of the run or nothing of it, once the commit record is in place: whole lists of
  // before or after the run.
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    SCOPED_TRACE(kAreaDirs[a]);
    const std::vector<std::string>& lists = clean.lists[a];
    std::string list = dir.Read(kAreaDirs[a] + "/FILES.BBS");
    int area = static_cast<int>(a);
    if (area == expected.skipped_area) {
      EXPECT_EQ(list, ListWithoutPass(clean, area, expected.skipped_pass));
    } else if (area == expected.left_area) {
      EXPECT_EQ(list, lists.front());
    } else if (expected.runs_to_end) {
      EXPECT_EQ(list, lists.back());
    } else if (!expected.record_in_place) {
      EXPECT_EQ(list, lists.front());
    } else {
      EXPECT_TRUE(list == lists.front() || list == lists.back());
    }
  }
  std::string event_info = dir.Read("LOGEVENT.DAT");
  if (expected.runs_to_end) {
    EXPECT_EQ(event_info, clean.event_info_after);
  } else if (!expected.record_in_place) {
    EXPECT_EQ(event_info, clean.event_info_before);
  }

  // The next run, without faults, finishes or undoes what the failed one left.
  FakePlatform next;
  EXPECT_EQ(Main(next, next, {}), 0) << next.transcript;
  if (expected.errorlevel == 254 && expected.record_left) {
    EXPECT_NE(next.transcript.find(kFinished), std::string::npos) << next.transcript;
  }
  ExpectOnlyNodeFiles(dir);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    SCOPED_TRACE(kAreaDirs[a]);
    const std::vector<std::string>& lists = clean.lists[a];
    int area = static_cast<int>(a);
    if (area == expected.skipped_area) {
      // The counts of the skipped pass, kept, arrive once: FILES.BAK is the list without them.
      EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), lists.back());
      EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"),
                ListWithoutPass(clean, area, expected.skipped_pass));
    } else {
      EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BBS"), lists.back());
      EXPECT_EQ(dir.Read(kAreaDirs[a] + "/FILES.BAK"), lists.front());
    }
  }
  // A run that applied its changes makes the next one a second run.
  bool applied = expected.runs_to_end || expected.record_in_place;
  EXPECT_EQ(dir.Read("LOGEVENT.DAT"),
            applied ? clean.event_info_after_next : clean.event_info_after);
}

TEST_F(FaultInjectionTest, CleanRunMakesSeveralPassesOverEveryDirectory) {
  EXPECT_EQ(clean_.errorlevel, 0);
  EXPECT_GE(clean_.passes(), 3);
  for (size_t a = 0; a < kAreaDirs.size(); ++a) {
    ASSERT_EQ(clean_.pass_ops[a].size(), clean_.pass_ops.front().size());
    // Every pass changes every list, so a list tells which passes reached it.
    for (size_t p = 1; p < clean_.lists[a].size(); ++p) {
      EXPECT_NE(clean_.lists[a][p], clean_.lists[a][p - 1]) << kAreaDirs[a] << " pass " << p;
    }
  }
  EXPECT_NE(clean_.event_info_after, clean_.event_info_before);
}

// The fault table takes each failure's step from the clean run's record: the steps the record
// shows are the ones the error report names, in the run's order.
TEST_F(FaultInjectionTest, CleanRunRecordsTheStepOfEveryOperation) {
  std::vector<std::string> steps;
  for (const FileOperation& operation : clean_.trace) {
    if (steps.empty() || steps.back() != operation.step) steps.push_back(operation.step);
  }
  const std::string kUpdate = "UpdateFilesBBS";
  // The first pass, in the middle of the scan, begins with the run record, which stands beside
  // the event info file: a place there that does not work ends the run before the pass writes.
  const std::vector<std::string> expected = {
      "",  // the run lock, before the first step
      "SelfLogOpen",
      "Banner",
      "ReadCtl",
      "Main",  // the records an interrupted run may have left
      "ReadLog",
      kStoringPhase,  // the first pass's run record
      "ReadLog",      // the activity log written out before the pass
      kUpdate,
      "ReadLog",
      kUpdate,
      "ReadLog",
      kStoringPhase,  // where the event info file goes, the resume hint's fingerprint
      kUpdate,        // the last pass, the commit's locks and checks
      kStoringPhase,  // where the event info file goes
      kUpdate,        // its new file noted in the run record
      kStoringPhase,  // the new file written
      kUpdate,        // the commit record and the lists put in place
      kStoringPhase,  // the event info file and the hint stored
      kUpdate,        // the records removed
      "Main",         // the activity log written out at the end
  };
  EXPECT_EQ(steps, expected);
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
