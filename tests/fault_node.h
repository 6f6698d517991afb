// The node of the fault, kill and full-disk tests: three file-request directories and a mailer
// log with more than 300 distinct delivered names, so that a run fills FreqTally twice in the
// middle of the scan and makes three or more passes over every FILES.BBS. Also the record of a
// clean run on the test double (every file operation in order with the step it ran in, and each
// FILES.BBS after every pass), and the counter arithmetic that tells what a list must hold when a
// pass skipped it.
#ifndef FRQTALLY_TESTS_FAULT_NODE_H_
#define FRQTALLY_TESTS_FAULT_NODE_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake_platform.h"

namespace frq::test {

// The directories as they stand on disk, and as the program shows them in its messages.
inline const std::vector<std::string> kAreaDirs = {"AREA1", "area2", "AREA3"};
inline const std::vector<std::string> kAreaShown = {"AREA1\\", "area2\\", "AREA3\\"};

// The directory of the node (index into kAreaDirs) that `path` is or lies in, or -1.
int AreaOfPath(const std::string& path);

// What the second directory holds as FILES.BAK before any run.
inline constexpr char kOlderBackup[] = "an older backup\r\n";

// Writes the node into the directory `root` (FRQTALLY.CTL, DIRS.LST, T-MAIL.LOG, LOGEVENT.DAT
// and the three directories). With `control_extra`, those lines are added to FRQTALLY.CTL.
void WriteFaultNode(const std::string& root, const std::string& control_extra = "");

// Moves the list of every directory of the node in `root` to LISTS/<directory>.BBS there and
// puts a symbolic link in its place, so that the run makes each new list in LISTS.
void LinkListsFromElsewhere(const std::string& root);
inline constexpr char kListsDir[] = "LISTS";

// A session later than every event of the node's mailer log, which delivers one file of each
// directory that the log itself never delivers: appended to the log, it makes a run update
// every directory.
std::string LaterSession();

// FILES.BBS of a directory of the node as it is written before any run: `entries` file entries,
// each with a counter, and some description lines between them.
std::string FaultNodeList(int area, int entries);

struct FileOperation {
  FakeOp op;
  std::string path;
  std::string step;  // CurrentProcName while it ran: the step a failure of it is reported in
};

// A run on the test double of a freshly written node, without faults.
struct CleanRun {
  int errorlevel = -1;
  std::vector<FileOperation> trace;  // every file operation the test double counts, in order
  // For each directory (index into kAreaDirs): FILES.BBS before the run, then after each pass.
  std::vector<std::vector<std::string>> lists;
  // For each directory and pass, the number (from 1) of the operation that ends the pass there:
  // the rename of its new list over the run's pending one.
  std::vector<std::vector<int>> pass_ops;
  std::string event_info_before, event_info_after;
  // The event info file after one more run: that run reads again the lines after the stored
  // event that carry a later time.
  std::string event_info_after_next;
  std::string activity_log;
  // For each write of the activity log, in order: the size of the log before it.
  std::vector<size_t> log_sizes;
  int passes() const { return static_cast<int>(pass_ops.front().size()); }
};

// Writes the node into a fresh temporary directory, runs it there and records what happened.
CleanRun RecordCleanRun();

// The clean run of the fault node, recorded once for the whole test binary.
const CleanRun& SharedCleanRun();

// The counter of every line of a list (-1 for a line without one), and the list with its
// counters replaced; counters are written as [ddd].
std::vector<int> Counters(const std::string& list);
std::string WithCounters(const std::string& list, const std::vector<int>& counters);

// What directory `area` holds after a run that made every pass but `skipped` (from 1).
std::string ListWithoutPass(const CleanRun& clean, int area, int skipped);

// Whether `list` is one of the states FILES.BBS of `area` passes through in a clean run.
bool IsCleanState(const CleanRun& clean, int area, const std::string& list);

// The names of the files in `dir` (a Linux path).
std::vector<std::string> FilesIn(const std::string& dir);

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_FAULT_NODE_H_
