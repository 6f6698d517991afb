// The run sequence: Main with its fixed steps, the start-up banner and help screen, the opening
// of the activity log, and the exit report through which every run ends.
#ifndef FRQTALLY_RUN_RUN_H_
#define FRQTALLY_RUN_RUN_H_

#include <string>
#include <vector>

#include "context/run_context.h"
#include "platform/console_device.h"
#include "platform/platform.h"
#include "run/version.h"

namespace frq {

// The program's release date, as the banner and the activity log show it with kVersion.
inline constexpr char kReleaseDate[] = "03.08.95";

// How a run ended, as the exit report learns it.
struct RunEnding {
  enum Kind { kExitCode, kRunTimeError, kBreak } kind = kExitCode;
  int number = 0;  // the exit code, or the run-time error's number
};

// Runs the program once on the files of `platform` and the console `console`, with the
// command-line arguments `args` (without the program's name), and returns the errorlevel, which
// is the process's exit code. Never throws.
int Main(Platform& platform, ConsoleDevice& console, const std::vector<std::string>& args);

// Runs the run's fixed sequence in `ctx`, which is made for the command line's arguments (with
// dry_run and verbose as the command line asks), through the exit report, and returns the
// errorlevel; with `add_counters`, the list edit takes the place of the mailer log's reading.
// Never throws.
int RunIn(RunContext& ctx, bool add_counters);

// Writes `text` to the standard output for an option that starts no run, and gives the exit
// code: 0, or 254 with a message on the error output when it cannot be written.
int WriteOut(ConsoleDevice& console, const std::string& text);

// Opens FRQTALLY.LOG for appending (or creates it); when that fails, warns on the console,
// pauses 2000 ms and runs without an activity log.
void SelfLogOpen(RunContext& ctx);

// Writes the start-up screen and the run's first activity-log line; with "/?" or "?" as the
// first argument shows the help screen and ends the run with exit code 0.
void Banner(RunContext& ctx);

// Reports how the run ended on the console and in the activity log, closes the log, and
// returns the errorlevel. Never throws; runs once, as the last thing a run does.
int ExitHandler(RunContext& ctx, const RunEnding& ending);

}  // namespace frq

#endif  // FRQTALLY_RUN_RUN_H_
