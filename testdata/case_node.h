// The node of the benchmark of directories spelled in other case: many file areas area00001
// ..., which DIRS.LST lists in capitals (AREA00001 ...), each holding FILE1.ZIP and FILE2.ZIP
// (empty, named in small letters on the disk) and a FILES.BBS that lists both at [000]; and a
// mailer log of sessions that each request the wildcard FILE?.ZIP, which matches a file in
// every area, and are sent FILE1.ZIP or FILE2.ZIP, with "OK:" or aborted.
#ifndef FRQTALLY_TESTDATA_CASE_NODE_H_
#define FRQTALLY_TESTDATA_CASE_NODE_H_

#include <string>

#include "testdata/generated_node.h"

namespace frq::testdata {

struct CaseNodeOptions {
  int dirs = 10'000;
  int sessions = 30;
  bool deliveries = true;  // false: every transfer is aborted, so no pass comes at the end
};

// FILES.BBS of every area of the node, as it stands before a run.
std::string CaseNodeList();

// Writes the node into `root` (made when missing; it gets no LOGEVENT.DAT). Returns what it
// wrote; throws std::runtime_error when a file cannot be written.
GeneratedNode WriteCaseNode(const std::string& root, const CaseNodeOptions& options);

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_CASE_NODE_H_
