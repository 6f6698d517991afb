// The node check of --check: the control file and every list read the way a run reads them,
// every path resolved, and what would go wrong said in one line per problem, without touching
// any file (the activity log included).
#ifndef FRQTALLY_RUN_CHECK_NODE_H_
#define FRQTALLY_RUN_CHECK_NODE_H_

#include <string>
#include <vector>

#include "platform/console_device.h"
#include "platform/platform.h"

namespace frq {

// The problems of the node in the current directory, in the order of the control file, then
// of its paths: the findings of the control file's lines (an unknown key, a template refused or
// warned about, a key given twice, a template that does not fit the brackets), a required key
// missing, a mailer log, directory list or magic names list that cannot be read, a listed
// directory that cannot be entered or whose FILES.BBS is missing or cannot be rewritten, a line
// of the magic names list that stands for nothing, and an event info file that cannot be read,
// holds no event, or whose place takes no new file. None when all is well.
std::vector<std::string> NodeProblems(Platform& platform, ConsoleDevice& console);

// --check: writes the lines of NodeProblems to the standard output and, unless `quiet`,
// "FRQTALLY.CTL: no problem found" or the number found; returns 0 when none was found, else
// 78 (254 when the output cannot be written).
int CheckNode(Platform& platform, ConsoleDevice& console, bool quiet);

}  // namespace frq

#endif  // FRQTALLY_RUN_CHECK_NODE_H_
