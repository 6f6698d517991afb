// The line that goes before the report of a run-time error met on a path that the sysop wrote
// (a listed directory, a path of the control file): it names the path as it is written and says
// what is wrong with it, e.g. "Directory not found: files/nodelst (line 3 of FREQDIRS.LST)" or
// "Drive C: is not mapped: add a line "DRIVE C: <dir>" to FRQTALLY.CTL". The report itself,
// which names the error and the step, follows unchanged.
#ifndef FRQTALLY_CONTEXT_PATH_PROBLEM_H_
#define FRQTALLY_CONTEXT_PATH_PROBLEM_H_

#include <string>
#include <string_view>

#include "context/run_context.h"

namespace frq {

// What the path names, for the wording of the line.
enum class PathKind { kDirectory, kFile };

// The line for run-time error `error` on `path`; `where` tells where the path is written, such
// as "line 3 of FREQDIRS.LST". Empty for an error that is not about the path itself (only 3,
// 5 and 15 are).
std::string PathProblem(const PathResolver& paths, int error, std::string_view path, PathKind kind,
                        std::string_view where);

// Writes the line of PathProblem, when there is one, to the console (where the cursor stands)
// and the activity log, then ends the run with run-time error `error`; nothing for 0.
void FailOnPath(RunContext& ctx, int error, std::string_view path, PathKind kind,
                std::string_view where);

}  // namespace frq

#endif  // FRQTALLY_CONTEXT_PATH_PROBLEM_H_
