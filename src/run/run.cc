// Main, Banner, SelfLogOpen: the fixed run sequence and its start-up screen.
#include "run/run.h"

#include <new>

#include "filelist/transaction.h"
#include "maillog/read_log.h"
#include "run/read_ctl.h"
#include "platform/run_end.h"

namespace frq {
namespace {

constexpr const char* kHelpLines[] = {
    "      This is utility for updating download counters.",
    "   You may  use it with  T-Mail mailer by  Ruud Kamps",
    "   (tested  with  2506-08 versions). Please report to",
    "   me about results  of testing  this  program. Sorry",
    "   for my bad English.",
    "      Read  FRQTALLY.DOC  for more information  about",
    "   this tiny program.",
    "                         Sincerely yours,  Ivar Lodde",
};

void ShowHelp(RunContext& ctx) {
  ctx.console.LineEnd();
  for (const char* line : kHelpLines) {
    ctx.console.Write(line);
    ctx.console.LineEnd();
  }
  ctx.console.LineEnd();
  ctx.log.Line("Showing little help requested with \"/?\"");
  EndRun(0);
}

void RunSequence(RunContext& ctx) {
  ctx.freqed_total = 0;
  ctx.console.Clear();
  // Two runs on the same node would count the same deliveries twice and write the same lists:
  // a second run waits here until the first has ended. Without a control file there is no
  // lock, and ReadCtl ends the run.
  std::string control_file = ctx.paths.ResolveIn("", kControlFileName);
  bool busy = false;
  ctx.run_lock = ctx.platform.LockFile(control_file, false, &busy);
  if (busy) {
    // Said, so that an operator who starts a run by hand knows why nothing happens yet; the
    // screen is cleared again once the other run has ended.
    ctx.console.Write("Waiting for another run of FRQTALLY on this node to end...");
    ctx.console.LineEnd();
    ctx.console.Flush();
    ctx.run_lock = ctx.platform.LockFile(control_file, true, &busy);
    ctx.console.Clear();
  }
  SelfLogOpen(ctx);
  Banner(ctx);
  ReadCtl(ctx);
  // What an interrupted run of the node left is finished or undone before the log is read.
  FinishInterruptedRun(ctx);
  ReadLog(ctx);
  if (ctx.log.logging() && ctx.settings.extra_info_to_log) SettingsReport(ctx);
  // Written out here, where a failure can still end the run as a run-time error.
  ctx.log.Flush();
  EndRun(0);
}

}  // namespace

void SelfLogOpen(RunContext& ctx) {
  ctx.SetProcName("SelfLogOpen");
  if (!ctx.log.Open(ctx.paths.ResolveIn("", kActivityLogName))) {
    ctx.console.Write("\aCannot create the new FRQTALLY`s log file. Will work w/o logging...");
    ctx.console.LineEnd();
    ctx.console.Pause(2000);
  }
  ctx.SetProcName("Main");
}

void Banner(RunContext& ctx) {
  ctx.SetProcName("Banner");
  Console& console = ctx.console;
  console.LineEnd();
  console.Write(std::string("FRQTALLY ") + kVersion + "  -  T-Mail download counters  manager (" +
                kReleaseDate + ")");
  console.LineEnd();
  console.Write("     Copyright (C) 1995 Ivar Lodde (Vantrel). Freeware, no warranty.");
  console.LineEnd();
  console.Write("                    FOR TESTING ONLY !!!!");
  console.LineEnd();
  ctx.log.Line(std::string("\xFE FRQTALLY ") + kVersion + " by Vantrel (" + kReleaseDate +
               "). Firing up.");
  if (!ctx.args.empty() && (ctx.args[0] == "/?" || ctx.args[0] == "?")) ShowHelp(ctx);
  ctx.SetProcName("Main");
}

int Main(Platform& platform, std::vector<std::string> args) {
  RunContext ctx(platform, std::move(args));
  RunEnding ending;
  try {
    RunSequence(ctx);
  } catch (const EndRunSignal& end) {
    ending = RunEnding{RunEnding::kExitCode, end.code};
  } catch (const RunTimeError& error) {
    ending = RunEnding{RunEnding::kRunTimeError, error.number};
  } catch (const BreakSignal&) {
    ending = RunEnding{RunEnding::kBreak, 255};
  } catch (const std::bad_alloc&) {
    ending = RunEnding{RunEnding::kRunTimeError, kErrorHeapOverflow};
  }
  return ExitHandler(ctx, ending);
}

}  // namespace frq
