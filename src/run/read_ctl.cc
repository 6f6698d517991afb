// ReadCtl and SettingsReport: the steps of the run that read FRQTALLY.CTL into the run's
// settings, with their messages and pauses, and write the settings report.
#include "run/read_ctl.h"

#include <memory>

#include "config/control_file.h"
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

void ReportUnknownKey(RunContext& ctx, const std::string& key, int line_number) {
  ReportCtlWarning(ctx,
                   "Unknown \"" + key + "\" in FRQTALLY.CTL, line " + std::to_string(line_number));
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
  ctx.SetProcName("ReadCtl");
  std::unique_ptr<InputFile> file;
  if (ctx.platform.OpenRead(ctx.paths.ResolveIn("", kControlFileName), &file) != 0) {
    ReportFailure(ctx, "Cannot open FRQTALLY.CTL", "Cannot open FRQTALLY.CTL");
    EndRun(5);
  }
  ctx.console.Write(kReadingText);
  TextReader reader(*file, 1 << 14);
  std::string raw;
  LineEnd end;
  for (int line_number = 1; reader.ReadWholeLine(&raw, &end); ++line_number) {
    std::optional<CtlLine> line = ParseCtlLine(raw);
    if (!line) continue;
    CtlEffect effect = ApplyCtlKey(*line, &ctx.settings);
    if (effect == CtlEffect::kUnknownKey) ReportUnknownKey(ctx, line->key, line_number);
    if (std::optional<std::string> warning = TemplateValueWarning(*line)) {
      ReportCtlWarning(ctx, *warning);
    }
    if (effect == CtlEffect::kLoggingOff) ctx.log.CloseAndDelete();
  }
  if (ctx.settings.log_file.empty() || ctx.settings.freq_dirslist.empty()) {
    StopForMissingPaths(ctx);
  }
  ctx.console.Write("done.");
  ctx.console.LineEnd();
  file.reset();
  ctx.SetProcName("Main");
}

void SettingsReport(RunContext& ctx) {
  if (!ctx.log.logging() || !ctx.settings.extra_info_to_log) return;
  for (const std::string& line : SettingsReportLines(ctx.settings)) ctx.log.Line(line);
}

}  // namespace frq
