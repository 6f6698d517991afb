// RunContext: what one run of the program holds from its start to its end: the platform of
// its files, the console, the activity log, the settings, the path resolver, the running step's
// name and the run's count of freqed files. Main makes it and passes it on by reference.
//
// Every step reaches the platform through the run's caching platform, so that what the run
// keeps of its directories and lists follows every change the run makes.
#ifndef FRQTALLY_CONTEXT_RUN_CONTEXT_H_
#define FRQTALLY_CONTEXT_RUN_CONTEXT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "context/activity_log.h"
#include "platform/caching_platform.h"
#include "platform/console.h"
#include "platform/console_device.h"
#include "platform/dos_path.h"
#include "platform/platform.h"

namespace frq {

// CurrentProcName holds at most this many characters.
inline constexpr size_t kProcNameMax = 45;

struct RunContext {
  // A run on the files of `files` and the console `device`, both of which must outlive it.
  RunContext(Platform& files, ConsoleDevice& device, std::vector<std::string> arguments)
      : cache(files),
        platform(cache),
        console(device),
        paths(cache, settings.drives),
        log(cache, device),
        args(std::move(arguments)) {
    // The console looks at the clock all the time: the activity log is written out when due.
    console.SetClockHook([this](bool now, int64_t time_ms) { log.FlushWhenDue(now, time_ms); });
  }
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // CurrentProcName: the procedure, or the phase of ReadLog, that is running.
  void SetProcName(std::string_view name) { proc_name = name.substr(0, kProcNameMax); }

  CachingPlatform cache;
  Platform& platform;  // the cache
  Console console;
  Settings settings;
  PathResolver paths;
  ActivityLog log;
  std::vector<std::string> args;  // the command line, without the program's name
  std::string proc_name;
  uint32_t freqed_total = 0;  // FreqedTotal
  // The exit code of a run that reaches its end: 1 when lists could not take counts, which are
  // kept for the next run, else 0.
  int exit_code = 0;
  // A dry run: the whole run, but its commit is discarded, and it keeps no activity log.
  bool dry_run = false;
  // A verbose run: its commit shows each counter field it changed, as a dry run shows them.
  bool verbose = false;
  // The run lock (FRQTALLY.LCK) that keeps a second run on the node waiting; held until the
  // run context goes, after the exit report.
  std::unique_ptr<FileLock> run_lock;
};

// A failure the run reports, in the one shape every "Cannot ..." message has: the bell and
// `shown` (control characters shown as "?") on the console, ended by a line end, and `logged`
// in the activity log.
inline void ReportFailure(RunContext& ctx, std::string_view shown, std::string_view logged) {
  ctx.console.Write("\a");
  ctx.console.WriteText(shown);
  ctx.console.LineEnd();
  ctx.log.Line(logged);
}

}  // namespace frq

#endif  // FRQTALLY_CONTEXT_RUN_CONTEXT_H_
