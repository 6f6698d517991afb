// The line that goes with a failure met on a path that the sysop wrote (a listed directory, a
// path of the control file): it names the path as it is written, says what is wrong with it
// and where it was looked for, e.g. "Directory not found: files/nodelst (line 3 of
// FREQDIRS.LST; tried /srv/fido/files/nodelst)" or "Drive C: is not mapped: add a line
// "DRIVE C: <dir>" to FRQTALLY.CTL". The program's own message or report of the failure stands
// beside it unchanged.
#ifndef FRQTALLY_CONTEXT_PATH_PROBLEM_H_
#define FRQTALLY_CONTEXT_PATH_PROBLEM_H_

#include <string>
#include <string_view>

#include "context/run_context.h"

namespace frq {

// Where the control file's key `key` gives a path: "LOGFILE in FRQTALLY.CTL".
inline std::string SettingPlace(std::string_view key) {
  return std::string(key) + " in FRQTALLY.CTL";
}

// What the path names, for the wording of the line.
enum class PathKind { kDirectory, kFile };

// The line for error `error` on `path`; `where` tells where the path is written, such as
// "line 3 of FREQDIRS.LST", and a relative path was looked for from `current_dir`. Empty for an
// error that is not about the path itself (only 2, 3, 5, 15 and 150 are).
std::string PathProblem(const PathResolver& paths, std::string_view current_dir, int error,
                        std::string_view path, PathKind kind, std::string_view where);

// Writes the line of PathProblem, when there is one, to the console (where the cursor stands) as
// a failure message and to the activity log.
void ReportPathProblem(RunContext& ctx, int error, std::string_view path, PathKind kind,
                       std::string_view where);

// ReportPathProblem, then ends the run with run-time error `error`; nothing for 0.
void FailOnPath(RunContext& ctx, int error, std::string_view path, PathKind kind,
                std::string_view where);

}  // namespace frq

#endif  // FRQTALLY_CONTEXT_PATH_PROBLEM_H_
