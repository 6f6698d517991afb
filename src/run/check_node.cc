// NodeProblems and CheckNode: a run's reading of the node, without the run.
#include "run/check_node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "config/ctl_reading.h"
#include "context/path_problem.h"
#include "filelist/dir_list.h"
#include "filelist/list_file.h"
#include "filelist/node_files.h"
#include "filelist/owed_counts.h"
#include "maillog/event_info.h"
#include "maillog/magic_names.h"
#include "platform/atomic_file.h"
#include "platform/text_reader.h"
#include "run/command_line.h"
#include "run/read_ctl.h"
#include "run/run.h"

namespace frq {
namespace {

// Reads the control file of a node and the files it names, and collects what is wrong with them as
// lines of text. NodeCheck::Problems reads the control file first, because that fills
// ctx_.settings, from which the later checks take their paths. Once it is open, the checks append
// to problems_ and go on, so one bad file does not hide the next; a RunTimeError that reaches
// Problems stops the rest. CheckNode prints the lines and turns them into an exit level.
constexpr char kListName[] = "FILES.BBS";

// An error number of a directory as a run meets it: a name that is no directory, or that is
// not there, is a directory not found.
int DirectoryError(Platform& platform, const std::string& path) {
  FileInfo info;
  int error = platform.Stat(path, &info);
  // Stat also succeeds on a plain file, so its 0 alone proves no directory. Errors other than a
  // missing name pass through unchanged.
  if (error == kErrorFileNotFound || (error == 0 && !info.is_directory)) return kErrorPathNotFound;
  return error;
}

// Made for a single call of Problems: problems_ is not cleared, so a second call would return the
// lines of the first again before its own.
class NodeCheck {
 public:
  // The run context of the check opens no activity log: the check writes nothing.
  NodeCheck(Platform& platform, ConsoleDevice& console)
      : ctx_(platform, console, {}), current_dir_(ctx_.platform.CurrentDirectory()) {}

  std::vector<std::string> Problems();

 private:
  void Add(std::string text) { problems_.push_back(std::move(text)); }
  // The line of PathProblem, or for an error that it has no words for, its name; `note` says
  // what the problem costs.
  void AddPath(int error, std::string_view path, PathKind kind, std::string_view where,
               std::string_view note = "");
  bool ReadControlFile();
  // Opens the file that the control file's `key` names as `setting`; nothing (reported) when it
  // cannot be opened.
  std::unique_ptr<InputFile> OpenSetting(const std::string& setting, std::string_view key);
  // Hands every line of that file, with its number, to `take`.
  void ForEachLine(const std::string& setting, std::string_view key,
                   const std::function<void(std::string_view line, int line_number)>& take);
  void CheckDirList();
  void CheckDirectory(const std::string& written, const std::string& directory,
                      const std::string& where);
  void CheckMagicNames();
  void CheckMagicLine(const std::vector<std::string>& words, const std::string& where);
  void CheckEventInfo();
  // The counts that lists of the node keep for a later run (owed_counts.h).
  void CheckOwedCounts();

  // Must stay declared before current_dir_, which the constructor fills from ctx_.platform:
  // members are initialized in the order of their declaration.
  RunContext ctx_;
  const std::string current_dir_;
  std::vector<std::string> problems_;
};

std::vector<std::string> NodeCheck::Problems() {
  try {
    if (ReadControlFile()) {
      // Opened only for the report that OpenSetting makes on failure; the returned file is
      // dropped, and so closed, at once.
      for (const std::string& log : ctx_.settings.log_files) OpenSetting(log, "LOGFILE");
      if (!ctx_.settings.freq_dirslist.empty()) CheckDirList();
      if (!ctx_.settings.magic_names_list.empty()) CheckMagicNames();
      CheckEventInfo();
      CheckOwedCounts();
    }
  } catch (const RunTimeError& error) {
    // A file that opened but cannot be read: the checks after it cannot be made.
    Add("Run-time error " + std::to_string(error.number) + ": " + ErrorName(error.number));
  }
  // After a run-time error this still holds the problems found before it, with the error itself as
  // the last line.
  return problems_;
}

void NodeCheck::AddPath(int error, std::string_view path, PathKind kind, std::string_view where,
                        std::string_view note) {
  std::string text = PathProblem(ctx_.paths, current_dir_, error, path, kind, where);
  // The note is appended to either wording without a separator, so a caller's note brings its own
  // leading ": ".
  if (text.empty()) text = std::string(path) + " (" + std::string(where) + "): " + ErrorName(error);
  Add(text + std::string(note));
}

bool NodeCheck::ReadControlFile() {
  std::unique_ptr<InputFile> file;
  int error = ctx_.platform.OpenRead(ctx_.paths.ResolveIn("", kControlFileName), &file);
  if (error == kErrorFileNotFound) Add(NoControlFileProblem(current_dir_));
  if (error != 0 && error != kErrorFileNotFound) {
    AddPath(error, kControlFileName, PathKind::kFile, "the current directory");
  }
  // Without the control file the settings are unfilled, so false makes Problems skip the other
  // checks.
  if (error != 0) return false;
  TextReader reader(*file, 1 << 14);
  CtlReading reading(&ctx_.settings);
  std::string raw;
  LineEnd end;
  // Whole lines are taken, not cut at kLineMax, and a last line without its line end is read too.
  // The reader's default CtrlZ::kEndsText applies: nothing behind the first Ctrl-Z is seen.
  while (reader.ReadWholeLine(&raw, &end)) {
    for (const CtlFinding& finding : reading.Take(raw).findings) Add(finding.text);
  }
  for (const CtlFinding& finding : reading.Finish()) Add(finding.text);
  for (const auto& [key, given] :
       {std::pair{"LOGFILE", !ctx_.settings.log_files.empty()},
        std::pair{"FREQDIRSLIST", !ctx_.settings.freq_dirslist.empty()}}) {
    // A missing key does not make the result false: the event file and the owed counts can still
    // be checked, and Problems passes over an empty FREQDIRSLIST itself.
    if (!given)
      Add(std::string(kControlFileName) + " gives no " + key + ": a run stops without it");
  }
  return true;
}

std::unique_ptr<InputFile> NodeCheck::OpenSetting(const std::string& setting,
                                                  std::string_view key) {
  ResolvedPath path = ctx_.paths.Resolve(setting);
  std::unique_ptr<InputFile> file;
  // A name that does not resolve is never opened; the error of resolving it is reported instead.
  int error = path.error != 0 ? path.error : ctx_.platform.OpenRead(path.path, &file);
  if (error != 0) AddPath(error, setting, PathKind::kFile, SettingPlace(key));
  return file;
}

void NodeCheck::ForEachLine(const std::string& setting, std::string_view key,
                            const std::function<void(std::string_view, int)>& take) {
  std::unique_ptr<InputFile> file = OpenSetting(setting, key);
  // OpenSetting has already reported the problem, so nothing is added here.
  if (file == nullptr) return;
  TextReader reader(*file, 1 << 16);
  std::string_view line;
  // Empty lines count too, so the numbers match the file as an editor shows it. The view is valid
  // only until the next ReadLine: `take` must copy what it wants to keep. A failed read throws
  // past this loop to Problems.
  for (int line_number = 1; reader.ReadLine(&line, std::string_view::npos); ++line_number) {
    take(line, line_number);
  }
}

void NodeCheck::CheckDirList() {
  const std::string& setting = ctx_.settings.freq_dirslist;
  ForEachLine(setting, "FREQDIRSLIST", [&](std::string_view line, int line_number) {
    std::optional<std::string> directory = DirListEntry(line);
    if (!directory) return;
    // The word as written in the list is for the message about the directory; the entry made from
    // it is what gets resolved.
    CheckDirectory(std::string(DirListWord(line)), *directory,
                   "line " + std::to_string(line_number) + " of " + setting);
  });
}

void NodeCheck::CheckDirectory(const std::string& written, const std::string& directory,
                               const std::string& where) {
  ResolvedPath path = ctx_.paths.Resolve(directory);
  // An empty resolved path means the current directory, which needs a name before it can be given
  // to Stat.
  const std::string linux_dir = path.path.empty() ? "." : path.path;
  int error = path.error != 0 ? path.error : DirectoryError(ctx_.platform, linux_dir);
  if (error != 0) return AddPath(error, written, PathKind::kDirectory, where);
  // No separator is put in, so the name reads right only when `directory` ends in one.
  const std::string shown = directory + kListName;
  const std::string list = ctx_.paths.ResolveIn(linux_dir, kListName);
  FileInfo info;
  error = ctx_.platform.Stat(list, &info);
  if (error != 0) {
    return AddPath(error, shown, PathKind::kFile, where, ": the counts of that area are lost");
  }
  // The checks below ask about *target and its directory, not about `list`, since the target is
  // what would be replaced.
  std::optional<std::string> target = ReplaceableTarget(ctx_.platform, list);
  if (!target) {
    return AddPath(kErrorAccessDenied, shown, PathKind::kFile, where,
                   ": it is no regular file, which is never replaced");
  }
  // The new list is made beside the old one and renamed over it.
  error = ctx_.platform.Access(*target, false);
  // A rename changes the directory and not the old file, so the directory is asked about with true
  // and the list only with false.
  if (error == 0) error = ctx_.platform.Access(DirectoryOf(*target), true);
  if (error != 0) {
    return AddPath(error, shown, PathKind::kFile, where, ": it cannot be rewritten");
  }
  // A rename needs no write permission on the old file, so a write-protected list can pass the
  // checks above. It gets its own check and a milder note: its counts are kept, not lost.
  error = ListWriteAccess(ctx_.platform, *target, info);
  if (error != 0) {
    AddPath(error, shown, PathKind::kFile, where,
            ": it may not be written, so it is left as it is and its counts are kept");
  }
}

void NodeCheck::CheckOwedCounts() {
  const NodeFiles node = NodeFilesFor(ctx_);
  const std::string file = ctx_.settings.event_info_file + ".owed";
  std::optional<OwedCounts> owed;
  // Caught here and not in Problems, so that the message can name the file and tell damaged
  // content (kErrorBadNumber) from a failed read.
  try {
    owed = ReadOwedCounts(ctx_, node);
  } catch (const RunTimeError& error) {
    if (error.number == kErrorBadNumber) return Add(OwedCountsDamagedText(file));
    return Add(file + ": " + ErrorName(error.number) + ": the next run stops on it");
  }
  if (!owed) return;
  // Kept counts are listed as problems like the others, so they alone make CheckNode return
  // kExitCheckFailed.
  for (const auto& [shown, counts] : owed->lists()) {
    Add(shown + kListName + " keeps counts of " + std::to_string(counts.size()) +
        (counts.size() == 1 ? " file" : " files") + " that it could not take (" + file +
        "): the next run that may write it applies them");
  }
}

void NodeCheck::CheckMagicNames() {
  const std::string& setting = ctx_.settings.magic_names_list;
  ForEachLine(setting, "MAGICNAMESLIST", [&](std::string_view line, int line_number) {
    std::vector<std::string> words = MagicLineWords(line);
    // The test for no words must come first, as words[0] does not exist on a blank line. Lines
    // passed over here still count in line_number.
    if (words.empty() || words[0][0] == ';') return;
    CheckMagicLine(words, setting + " line " + std::to_string(line_number) + ": ");
  });
}

// Reports at most one problem a line. "NEW" alone stands for no file, "NEW (LATEST) *.ZIP" has no
// known keyword, and "NEW (NEWEST)" lacks its mask. "NEW A.ZIP" passes at the second test: whether
// such a file exists is not looked at.
void NodeCheck::CheckMagicLine(const std::vector<std::string>& words, const std::string& where) {
  if (words.size() < 2) return Add(where + words[0] + " stands for no file");
  if (words[1][0] != '(') return;
  if (!SelectionKeyword(words[1])) {
    return Add(where + words[1] + " is no keyword: (NEWEST), (OLDEST), (SMALLEST) or (BIGGEST)");
  }
  if (words.size() < 3) Add(where + words[1] + " needs a mask after it");
}

void NodeCheck::CheckEventInfo() {
  const std::string& setting = ctx_.settings.event_info_file;
  ResolvedPath path = ctx_.paths.Resolve(setting);
  if (path.error != 0) return AddPath(path.error, setting, PathKind::kFile, kEventInfoSetting);
  std::string content;
  int error = ReadEventInfoText(ctx_.platform, path.path, &content);
  // A missing file is no problem in itself. A missing directory also counts as missing here, but
  // is reported by the DirectoryError check further down.
  const bool missing = error == kErrorFileNotFound || error == kErrorPathNotFound;
  if (error != 0 && !missing) return AddPath(error, setting, PathKind::kFile, kEventInfoSetting);
  if (!missing) {
    try {
      // The parsed result is dropped; only whether it throws matters. After a bad content the
      // check goes on, so the place can be reported as well.
      ParseEventInfo(content);
    } catch (const RunTimeError&) {
      Add(NoEventProblem(setting, content));
    }
  }
  // The run stores the event there, with its records beside it.
  std::optional<std::string> target = ReplaceableTarget(ctx_.platform, path.path);
  if (!target) {
    return AddPath(kErrorAccessDenied, setting, PathKind::kFile, kEventInfoSetting,
                   ": it is no regular file, which is never replaced");
  }
  error = DirectoryError(ctx_.platform, DirectoryOf(*target));
  // Asked only when the directory exists, so that the first error is the one reported.
  if (error == 0) error = ctx_.platform.Access(DirectoryOf(*target), true);
  if (error != 0) {
    AddPath(error, setting, PathKind::kFile, kEventInfoSetting,
            ": the last event cannot be stored there");
  }
}

}  // namespace

std::vector<std::string> NodeProblems(Platform& platform, ConsoleDevice& console) {
  return NodeCheck(platform, console).Problems();
}

int CheckNode(Platform& platform, ConsoleDevice& console, bool quiet) {
  const std::vector<std::string> problems = NodeProblems(platform, console);
  std::string text;
  // Problems quote names and words from the node's files, so each passes through SafeText before
  // it goes to the console; the line end is added after that.
  for (const std::string& problem : problems) text += SafeText(problem) + "\n";
  // `quiet` drops only the closing line: problems are still printed, and a node without any prints
  // nothing.
  if (!quiet && problems.empty()) text += std::string(kControlFileName) + ": no problem found\n";
  if (!quiet && !problems.empty()) {
    text += std::string(kControlFileName) + ": " + std::to_string(problems.size()) +
            (problems.size() == 1 ? " problem found\n" : " problems found\n");
  }
  int level = WriteOut(console, text);
  // Failed output takes precedence over the result of the check, as the problems may not have been
  // shown.
  if (level != 0) return level;
  return problems.empty() ? 0 : kExitCheckFailed;
}

}  // namespace frq
