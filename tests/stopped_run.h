// The checks of what a run of the fault node (fault_node.h) leaves when it was stopped, killed
// or cut off by a power loss, and of what the run after it leaves: shared by the fault, kill and
// power-loss tests.
#ifndef FRQTALLY_TESTS_STOPPED_RUN_H_
#define FRQTALLY_TESTS_STOPPED_RUN_H_

#include <string>

#include "fault_node.h"
#include "test_util.h"

namespace frq::test {

// Checks that only the node's own files stand in the node `dir` after a run, and only FILES.BBS
// and FILES.BAK in each of its directories: nothing of the program's own is left.
void ExpectOnlyNodeFiles(const TempDir& dir);

// Checks what a run that was stopped (killed, or cut off by a power loss) left in the node `dir`:
// every FILES.BBS whole, as before the run or as after it, and the event info file as before or
// after it. Returns whether the run applied its counts (its commit record is in place, or its
// event info file is stored), which makes the next run a second run. `added` is what another
// program added at the end of the first directory's list during the run: its lists end with it.
bool ExpectWholeAfterStop(const CleanRun& clean, const TempDir& dir, const std::string& added = "");

// Checks what the run after a stopped one left in `dir`: every list, FILES.BAK and the event
// info file byte for byte as one clean run leaves them (and a second run after it, where the
// stopped run `applied` its counts), and only the node's own files. `added` as above.
void ExpectCleanAfterStop(const CleanRun& clean, const TempDir& dir, bool applied,
                          const std::string& added = "");

// Makes the node in `dir` (the current directory) owe counts, as a run that may not write the
// first directory's list leaves it: a run on the test double with that list read-only, which
// stores the event and keeps the list's counts for the next run; then the list is made
// writable again. The run that follows pays them (and is a second run of the log).
void MakeNodeOwe(const TempDir& dir);

// Checks what a run that pays the counts MakeNodeOwe left owed leaves when it was stopped: the
// first list as before the run or with its counts, the others as after a clean run, the event
// info file as after one run or two.
void ExpectWholeAfterStoppedPay(const CleanRun& clean, const TempDir& dir);

}  // namespace frq::test

#endif  // FRQTALLY_TESTS_STOPPED_RUN_H_
