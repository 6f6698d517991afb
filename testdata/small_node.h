// The small node of the tests that watch the console: one file area FILES, whose FILES.BBS
// lists FILES.ZIP [004] and README.TXT [001], and a mailer log of 600 waiting lines, one
// session that requests files.zip and is sent FILES.ZIP with "OK:", and a last waiting line
// after the session's end. Every log line is a line of its own, so a run on the node, which
// has no LOGEVENT.DAT, reads all of them.
#ifndef FRQTALLY_TESTDATA_SMALL_NODE_H_
#define FRQTALLY_TESTDATA_SMALL_NODE_H_

#include <string>

#include "testdata/generated_node.h"

namespace frq::testdata {

// Writes the node into `root` (made when missing); with a `control_line`, the control file
// holds it as its line 3. Returns what it wrote (the node has no LOGEVENT.DAT); throws
// std::runtime_error when a file cannot be written.
GeneratedNode WriteSmallNode(const std::string& root, const std::string& control_line = "");

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_SMALL_NODE_H_
