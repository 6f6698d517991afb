// ExitHandler: the one report of how a run ended, on the console and in the activity log.
#include <string>

#include "platform/error_table.h"
#include "run/run.h"

namespace frq {
namespace {

int ReportRunTimeError(RunContext& ctx, int number) {
  std::string where = std::to_string(number) + " in procedure \"" + ctx.proc_name + "\" : ";
  ctx.console.Write("\a Run-time error " + where + ErrorName(number));
  ctx.console.LineEnd();
  ctx.console.MarkFailure();
  ctx.console.Write(" Please report to Ivar Lodde.");
  ctx.console.LineEnd();
  ctx.log.Line("Error " + std::to_string(number) + " in proc \"" + ctx.proc_name +
               "\" : " + ErrorName(number));
  return 254;
}

int ReportBreak(RunContext& ctx) {
  ctx.console.MarkFailure();
  ctx.console.Write("Break have been pressed !");
  ctx.console.LineEnd();
  ctx.log.Line("Break have been pressed");
  return 255;
}

}  // namespace

int ExitHandler(RunContext& ctx, const RunEnding& ending) {
  // Nothing in the report may end the run a second time: failures are ignored from here on.
  ctx.console.SetEnding();
  ctx.log.SetEnding();
  int level = ending.number;
  if (ending.kind == RunEnding::kRunTimeError) level = ReportRunTimeError(ctx, ending.number);
  if (ending.kind == RunEnding::kBreak) level = ReportBreak(ctx);
  // A run that did not reach its end says so where failures are seen.
  if (level != 0) ctx.console.MarkFailure();
  ctx.console.Write("Exiting with errorlevel " + std::to_string(level));
  ctx.console.LineEnd();
  ctx.console.Flush();
  if (level < 254) ctx.log.Line("Normal shutdown");
  ctx.log.Line("\xFE Exiting with errorlevel " + std::to_string(level));
  ctx.log.EmptyLine();
  ctx.log.Close();
  return level;
}

}  // namespace frq
