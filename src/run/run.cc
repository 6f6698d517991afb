// Main, Banner, SelfLogOpen: the fixed run sequence and its start-up screen.
#include "run/run.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "context/run_step.h"
#include "filelist/add_counters.h"
#include "filelist/pay_owed.h"
#include "filelist/transaction.h"
#include "maillog/read_log.h"
#include "platform/atomic_file.h"
#include "platform/run_end.h"
#include "run/check_node.h"
#include "run/command_line.h"
#include "run/read_ctl.h"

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

// The start-up screen: rows 1 to 4.
std::vector<std::string> BannerLines() {
  return {"",
          std::string("FRQTALLY ") + kVersion + "  -  T-Mail download counters  manager (" +
              kReleaseDate + ")",
          "     Copyright (C) 1995 Ivar Lodde (Vantrel). Freeware, no warranty.",
          "                    FOR TESTING ONLY !!!!"};
}

// FRQTALLY.DOC, the manual as text, where the help screen sends the sysop: installed in
// share/doc/frqtally beside the program's bin directory (/usr/bin/frqtally has it in
// /usr/share/doc/frqtally). Nothing when it is not there, as for a program in its build tree.
std::optional<std::string> InstalledManualText(Platform& platform) {
  std::string path = platform.ReadLink("/proc/self/exe");
  for (int up = 0; up < 2; ++up) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    path.resize(slash);
  }
  path += "/share/doc/frqtally/FRQTALLY.DOC";
  FileInfo info;
  if (platform.Stat(path, &info) != 0 || !info.is_regular) return std::nullopt;
  return path;
}

// --help: the start-up screen, the help screen and the options, as plain lines.
int ShowOptions(Platform& platform, ConsoleDevice& console) {
  std::string text;
  for (const std::string& line : BannerLines()) text += line + "\n";
  text += "\n";
  for (const char* line : kHelpLines) text += std::string(line) + "\n";
  text += "\n";
  for (const std::string& line : OptionLines()) text += line + "\n";
  if (std::optional<std::string> manual = InstalledManualText(platform)) {
    text += "The manual as text: " + *manual + "\n";
  }
  return WriteOut(console, text);
}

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

// The file of the run lock, beside the control file: made once, empty, and never written,
// replaced or removed, so that an editor that saves FRQTALLY.CTL by a rename changes nothing.
constexpr char kRunLockName[] = "FRQTALLY.LCK";

// The file the run lock is taken on: the lock file, made here when it is not there yet. Where it
// cannot be made (a dry run, which leaves every file as it was; a node directory the run may not
// write in), the control file, as every run on such a node does.
std::string RunLockFile(RunContext& ctx) {
  std::string control_file = ctx.paths.ResolveIn("", kControlFileName);
  std::string lock_file = ctx.paths.ResolveIn("", kRunLockName);
  FileInfo info;
  if (ctx.platform.Stat(lock_file, &info) == 0) return lock_file;
  // Only in a node: a directory without a control file gets nothing (ReadCtl ends the run).
  if (ctx.dry_run || ctx.platform.Stat(control_file, &info) != 0) return control_file;
  std::unique_ptr<Directory> node;
  std::unique_ptr<OutputFile> made;
  if (ctx.platform.OpenDirectory(DirectoryOf(lock_file), &node) != 0) return control_file;
  if (ctx.platform.CreateAt(*node, NameOf(lock_file), kDefaultFileMode, &made) == 0) {
    made->Close();
  }
  // Made now, or a moment ago by another run.
  return ctx.platform.Stat(lock_file, &info) == 0 ? lock_file : control_file;
}

// Takes the run lock: two runs on the same node would count the same deliveries twice and
// write the same lists, so a second run waits here until the first has ended. Without a control
// file there is no lock, and ReadCtl ends the run.
void LockRun(RunContext& ctx) {
  const std::string lock_file = RunLockFile(ctx);
  bool busy = false;
  ctx.run_lock = ctx.platform.LockFile(lock_file, false, &busy);
  if (!busy) return;
  // Said, so that an operator who starts a run by hand knows why nothing happens yet; the
  // screen is cleared again once the other run has ended.
  ctx.console.Write("Waiting for another run of FRQTALLY on this node to end...");
  ctx.console.LineEnd();
  ctx.console.Flush();
  ctx.run_lock = ctx.platform.LockFile(lock_file, true, &busy);
  ctx.console.Clear();
}

// A directory that has neither a control file nor an activity log is no node: a run started
// there by mistake ends at once for want of FRQTALLY.CTL (exit code 5), and leaves nothing
// behind. Where an activity log is, it gets the run's lines, as in every other run.
bool IsNodeDirectory(RunContext& ctx) {
  FileInfo info;
  for (const char* name : {kControlFileName, kActivityLogName}) {
    if (ctx.platform.Stat(ctx.paths.ResolveIn("", name), &info) != kErrorFileNotFound) return true;
  }
  return false;
}

// What an interrupted run left changes the lists once the next run finishes it, which a dry run
// cannot show; it says so and ends.
[[noreturn]] void StopDryRunAfterInterruptedRun(RunContext& ctx) {
  ctx.console.Write("An interrupted run left its update unfinished: a run without --dry-run");
  ctx.console.LineEnd();
  ctx.console.Write("finishes it first. Nothing has been changed.");
  ctx.console.LineEnd();
  EndRun(0);
}

// The fixed sequence of a run; with `add_counters`, the list edit takes the place of the mailer
// log's reading. Returning is the normal end, with exit code 0; every other end throws.
void RunSequence(RunContext& ctx, bool add_counters) {
  ctx.freqed_total = 0;
  ctx.console.Clear();
  LockRun(ctx);
  // A dry run keeps no activity log: it leaves every file as it was.
  if (!ctx.dry_run) SelfLogOpen(ctx);
  Banner(ctx);
  ReadCtl(ctx);
  if (ctx.dry_run && InterruptedRunLeft(ctx)) StopDryRunAfterInterruptedRun(ctx);
  // What an interrupted run of the node left is finished or undone before anything is read.
  FinishInterruptedRun(ctx);
  if (add_counters) {
    AddCounters(ctx);
  } else {
    // What lists could not take before goes first, in a commit of its own.
    PayOwedCounts(ctx);
    ReadLog(ctx);
  }
  if (ctx.log.logging() && ctx.settings.extra_info_to_log) SettingsReport(ctx);
  // Written out here, where a failure can still end the run as a run-time error.
  ctx.log.Flush();
}

}  // namespace

int RunIn(RunContext& ctx, bool add_counters) {
  RunEnding ending;  // the normal end: exit code 0, or 1 with counts kept for the next run
  try {
    RunSequence(ctx, add_counters);
    ending.number = ctx.exit_code;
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

int WriteOut(ConsoleDevice& console, const std::string& text) {
  int error = console.Write(text);
  if (error == 0) error = console.Flush();
  if (error == 0) return 0;
  console.ErrorWrite("frqtally: cannot write the standard output: " + ErrorName(error) + "\n");
  return 254;
}

void SelfLogOpen(RunContext& ctx) {
  RunStep step(ctx, "SelfLogOpen", "Main");
  if (!IsNodeDirectory(ctx)) return;
  if (!ctx.log.Open(ctx.paths.ResolveIn("", kActivityLogName))) {
    ctx.console.Write("\aCannot create the new FRQTALLY`s log file. Will work w/o logging...");
    ctx.console.LineEnd();
    ctx.console.Pause(2000);
  }
}

void Banner(RunContext& ctx) {
  RunStep step(ctx, "Banner", "Main");
  for (const std::string& line : BannerLines()) {
    if (!line.empty()) ctx.console.Write(line);
    ctx.console.LineEnd();
  }
  ctx.log.Line(std::string("\xFE FRQTALLY ") + kVersion + " by Vantrel (" + kReleaseDate +
               "). Firing up.");
  if (!ctx.args.empty() && (ctx.args[0] == "/?" || ctx.args[0] == "?")) ShowHelp(ctx);
}

int Main(Platform& platform, ConsoleDevice& console, const std::vector<std::string>& args) {
  CommandLine line = ParseCommandLine(args);
  // Options that start no run touch no file, the activity log included.
  if (!line.usage_error.empty()) {
    console.ErrorWrite("frqtally: " + line.usage_error + "; see frqtally --help\n");
    return kExitUsage;
  }
  if (line.help) return ShowOptions(platform, console);
  if (line.version) return WriteOut(console, std::string("frqtally ") + kVersion + "\n");
  if (line.directory) {
    std::string reason = platform.ChangeDirectory(*line.directory);
    if (!reason.empty()) {
      console.ErrorWrite("frqtally: cannot enter the directory " + *line.directory + ": " + reason +
                         "\n");
      return kExitNoDirectory;
    }
  }
  if (line.check) return CheckNode(platform, console, line.quiet);
  RunContext ctx(platform, console, std::move(line.arguments));
  ctx.dry_run = line.dry_run;
  ctx.verbose = line.verbose;
  if (line.quiet) ctx.console.SetQuiet();
  return RunIn(ctx, line.add_counters);
}

}  // namespace frq
