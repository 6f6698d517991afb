// ExitHandler: the one report of how a run ended, on the console and in the activity log.
#include <string>

#include "run/run.h"

namespace frq {
namespace {

struct ErrorNameEntry {
  int number;
  const char* name;
};

constexpr ErrorNameEntry kErrorNameTable[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {150, "Disk is write-protected"},
    {152, "Drive not ready"},
    {156, "Disk seek error"},
    {158, "Sector not found"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
};

int ReportRunTimeError(RunContext& ctx, int number) {
  std::string where = std::to_string(number) + " in procedure \"" + ctx.proc_name + "\" : ";
  ctx.console.Write("\a Run-time error " + where + ErrorName(number));
  ctx.console.LineEnd();
  ctx.console.Write(" Please report to Ivar Lodde.");
  ctx.console.LineEnd();
  ctx.log.Line("Error " + std::to_string(number) + " in proc \"" + ctx.proc_name +
               "\" : " + ErrorName(number));
  return 254;
}

int ReportBreak(RunContext& ctx) {
  ctx.console.Write("Break have been pressed !");
  ctx.console.LineEnd();
  ctx.log.Line("Break have been pressed");
  return 255;
}

}  // namespace

std::string ErrorName(int number) {
  for (const ErrorNameEntry& entry : kErrorNameTable) {
    if (entry.number == number) return std::string("\"") + entry.name + "\"";
  }
  return "\"Non-descripted error-number\"";
}

int ExitHandler(RunContext& ctx, const RunEnding& ending) {
  // Nothing in the report may end the run a second time: failures are ignored from here on.
  ctx.console.SetEnding();
  ctx.log.SetEnding();
  int level = ending.number;
  if (ending.kind == RunEnding::kRunTimeError) level = ReportRunTimeError(ctx, ending.number);
  if (ending.kind == RunEnding::kBreak) level = ReportBreak(ctx);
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
