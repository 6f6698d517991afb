// ReadCtl and SettingsReport: the steps of the run that read FRQTALLY.CTL into the run's
// settings, with their messages and pauses, and write the settings report.
#include "run/read_ctl.h"

#include <memory>

#include "config/control_file.h"
#include "config/ctl_reading.h"
#include "context/path_problem.h"
#include "context/run_step.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

constexpr char kReadingText[] = "Reading FRQTALLY.CTL...";
// Where "done." follows the reading text on its row (its size counts the final NUL).
constexpr int kAfterReadingText = static_cast<int>(sizeof kReadingText);

// A warning about a control-file line, on the row below the reading text during a pause; the
// cursor then goes back behind that text, where "done." will follow.
void ReportCtlWarning(RunContext& ctx, const std::string& text) {
  ctx.console.LineEnd();
  ctx.console.Write("  ");
  ctx.console.WriteText(text);
  ctx.console.LineEnd();
  ctx.console.Pause(2000);
  ctx.console.GotoRow(StatusRow::kControlFile, kAfterReadingText);
  ctx.log.Line(text);
}

// A line that would damage the lists ends the run before anything is written.
[[noreturn]] void StopForRefusedLine(RunContext& ctx, const std::string& text) {
  ctx.console.LineEnd();
  ctx.console.Write("\a");
  ctx.console.WriteText(text);
  ctx.console.LineEnd();
  ctx.log.Line(text);
  EndRun(4);
}

void Report(RunContext& ctx, const CtlFinding& finding) {
  if (finding.kind == CtlFinding::kRefused) StopForRefusedLine(ctx, finding.text);
  ReportCtlWarning(ctx, finding.text);
}

// Where the control file was looked for, and how to name the node directory.
void ReportNoControlFile(RunContext& ctx, int error) {
  if (error != kErrorFileNotFound) {
    ReportPathProblem(ctx, error, kControlFileName, PathKind::kFile, "the current directory");
    return;
  }
  const std::string text = NoControlFileProblem(ctx.platform.CurrentDirectory());
  ctx.console.MarkFailure();
  ctx.console.WriteText(text);
  ctx.console.LineEnd();
  ctx.log.Line(text);
}

[[noreturn]] void StopForMissingPaths(RunContext& ctx) {
  ctx.console.LineEnd();
  ctx.console.Write(
      "\aParameters \"LogFile\" and \"Freqdirslist\" must be specified in FRQTALLY.CTL !");
  ctx.console.LineEnd();
  ctx.log.Line("\"LogFile\" and/or \"Freqdirslist\" aren`t in FRQTALLY.CTL");
  EndRun(4);
}

}  // namespace

void ReadCtl(RunContext& ctx) {
  RunStep step(ctx, "ReadCtl", "Main");
  std::unique_ptr<InputFile> file;
  if (int error = ctx.platform.OpenRead(ctx.paths.ResolveIn("", kControlFileName), &file)) {
    ReportFailure(ctx, "Cannot open FRQTALLY.CTL", "Cannot open FRQTALLY.CTL");
    ReportNoControlFile(ctx, error);
    EndRun(5);
  }
  ctx.console.Write(kReadingText);
  TextReader reader(*file, 1 << 14);
  CtlReading reading(&ctx.settings);
  std::string raw;
  LineEnd end;
  while (reader.ReadWholeLine(&raw, &end)) {
    CtlReading::LineOutcome outcome = reading.Take(raw);
    for (const CtlFinding& finding : outcome.findings) Report(ctx, finding);
    if (outcome.logging_off) ctx.log.CloseAndDelete();
  }
  for (const CtlFinding& finding : reading.Finish()) Report(ctx, finding);
  if (ctx.settings.log_files.empty() || ctx.settings.freq_dirslist.empty()) {
    StopForMissingPaths(ctx);
  }
  ctx.console.Write("done.");
  ctx.console.LineEnd();
  file.reset();
}

std::string NoControlFileProblem(std::string_view dir) {
  return std::string("No ") + kControlFileName + " in " + std::string(dir) +
         ": start frqtally in the node directory, or name it with -C DIR";
}

void SettingsReport(RunContext& ctx) {
  if (!ctx.log.logging() || !ctx.settings.extra_info_to_log) return;
  for (const std::string& line : SettingsReportLines(ctx.settings)) ctx.log.Line(line);
}

}  // namespace frq
