// UpdateFilesBBS: the directory walk, the safe rewrite of each FILES.BBS, and FILES.BAK.
#include "filelist/update_files_bbs.h"

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "context/path_problem.h"
#include "filelist/counter_field.h"
#include "filelist/dir_list.h"
#include "platform/atomic_file.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

constexpr char kListName[] = "FILES.BBS";
constexpr char kBackupName[] = "FILES.BAK";
constexpr char kTempName[] = "FRQTY$!$.TMP";

void DumpTally(RunContext& ctx, const FreqTally& tally) {
  ctx.log.Line("Updating FILES.BBS in all directories");
  if (!ctx.settings.freqs_info_to_log) return;
  ctx.log.Line("Found freqed files at the moment:");
  for (const TallyEntry& entry : tally.entries()) {
    std::string name = entry.name;
    if (name.size() < 12) name.insert(0, 12 - name.size(), ' ');
    ctx.log.Line(name + " " + std::to_string(entry.count));
  }
}

// The blanks behind "Processing" and the directory's list wipe out a longer text of an earlier
// directory.
constexpr int kListPathCover = 34;

void ReportListFailure(RunContext& ctx, const char* what, const std::string& directory) {
  std::string failure = what + directory + kListName;
  ReportFailure(ctx, failure + " !", failure);
}

// The Linux path of a listed directory, with what the platform knows about it in *info; ends
// the run when it cannot be entered, after a line that names the directory as `written` and
// its line in the list (`line_number`).
std::string EnterDirectory(RunContext& ctx, const std::string& directory,
                           std::string_view written, int line_number, FileInfo* info) {
  ResolvedPath path = ctx.paths.Resolve(directory);
  int error = path.error;
  if (error == 0) error = ctx.platform.Stat(path.path.empty() ? "." : path.path, info);
  if (error == kErrorFileNotFound || (error == 0 && !info->is_directory)) {
    error = kErrorPathNotFound;
  }
  if (error != 0) {
    // On the directory row, where the last directory that could be entered stands.
    ctx.console.GotoRow(StatusRow::kDirectory);
    std::string where = "line " + std::to_string(line_number) + " of " + ctx.settings.freq_dirslist;
    FailOnPath(ctx, error, written, PathKind::kDirectory, where);
  }
  return path.path.empty() ? "." : path.path;
}

// Copies what is left of `in` to `out`, flushes `out` to disk and closes it.
void CopyRest(InputFile& in, OutputFile& out) {
  std::string block(1 << 16, '\0');
  int error = 0;
  for (long n; (n = in.Read(block.data(), block.size(), &error)) != 0;) {
    if (n < 0) throw RunTimeError{error};
    ThrowIfError(out.Write(std::string_view(block.data(), static_cast<size_t>(n))));
  }
  ThrowIfError(out.Sync());
  ThrowIfError(out.Close());
}

// Copies the file `from` to `to`, for file systems that cannot give a file a second name.
void CopyFile(Platform& platform, const std::string& from, const std::string& to,
              uint32_t mode) {
  std::unique_ptr<InputFile> in;
  ThrowIfError(platform.OpenRead(from, &in));
  std::unique_ptr<OutputFile> out;
  ThrowIfError(platform.Create(to, mode, &out));
  CopyRest(*in, *out);
}

// Keeps the old list as FILES.BAK, replacing an older one: a second name of the old list where
// the file system allows it, else a copy (also when the list is a link to a file on another
// file system, which cannot get a second name in this directory).
void KeepBackup(RunContext& ctx, const std::string& linux_dir, const std::string& old_list,
                uint32_t mode) {
  std::string backup = ctx.paths.ResolveIn(linux_dir, kBackupName);
  FileInfo info;
  if (ctx.platform.Stat(backup, &info) == 0 || !ctx.platform.ReadLink(backup).empty()) {
    ThrowIfError(ctx.platform.Remove(backup));
  }
  int error = ctx.platform.Link(old_list, backup);
  if (error == kErrorAccessDenied || error == kErrorAcrossDrives || error > kErrorUnlistedBase) {
    CopyFile(ctx.platform, old_list, backup, mode);
    error = 0;
  }
  ThrowIfError(error);
}

// How often a list that another program changes while it is rewritten is read again.
constexpr int kRewriteTries = 3;

// Whether the file at `path` is still the one that was opened as `opened`: another program
// (a file-echo processor adding a line, say) may have written or replaced it since.
bool Unchanged(Platform& platform, const std::string& path, const FileInfo& opened) {
  FileInfo now;
  return platform.Stat(path, &now) == 0 && now.device == opened.device &&
         now.inode == opened.inode && now.size == opened.size && now.mtime_ns == opened.mtime_ns;
}

// Adds to the new list at `list` what another program appended to the old one after it was
// checked and before the new list took its place: such lines went to the old file.
void CarryOverLateLines(RunContext& ctx, InputFile& old_list, const FileInfo& opened,
                        const std::string& list) {
  FileInfo now;
  if (old_list.InfoNow(&now) != 0 || now.size <= opened.size) return;
  ThrowIfError(old_list.Seek(static_cast<uint64_t>(opened.size)));
  std::unique_ptr<OutputFile> new_list;
  ThrowIfError(ctx.platform.OpenAppend(list, &new_list));
  CopyRest(old_list, *new_list);
}

enum class Rewrite { kDone, kSkipped, kListChanged };

// Writes the new list of one directory from the old one and renames it into place, unless the
// old list changed in the meantime; then nothing is replaced (the new list is removed). Keeps
// the old list as FILES.BAK when `keep_backup`.
Rewrite RewriteOnce(RunContext& ctx, FreqTally& tally, const std::string& directory,
                    const std::string& linux_dir, const std::string& list, bool keep_backup) {
  std::unique_ptr<InputFile> old_list;
  if (ctx.platform.OpenRead(list, &old_list) != 0) {
    ReportListFailure(ctx, "Cannot open ", directory);
    return Rewrite::kSkipped;
  }
  AtomicFile new_list;
  std::string temp = ctx.paths.ResolveIn(DirectoryOf(list), kTempName);
  const FileInfo opened = old_list->Info();
  if (new_list.Create(ctx.platform, list, temp, opened.mode) != 0) {
    ReportListFailure(ctx, "Cannot create ", directory);
    return Rewrite::kSkipped;
  }
  TextReader reader(*old_list);
  std::string line;
  LineEnd end;
  const char* line_end = nullptr;
  while (reader.ReadWholeLine(&line, &end)) {
    // The first line decides: a list with LF line ends keeps them, any other gets CR LF.
    if (line_end == nullptr) line_end = end == LineEnd::kLf ? "\n" : "\r\n";
    new_list.writer().Write(UpdateEntryLine(line, tally, ctx.settings));
    new_list.writer().Write(line_end);
  }
  // The check comes as late as it can, right before the rename; FILES.BAK is the list as it
  // was read, so it is made after the check.
  bool committed = new_list.Commit([&] {
    if (!Unchanged(ctx.platform, list, opened)) return false;
    if (keep_backup) KeepBackup(ctx, linux_dir, list, opened.mode);
    return true;
  });
  if (!committed) return Rewrite::kListChanged;
  CarryOverLateLines(ctx, *old_list, opened, list);
  return Rewrite::kDone;
}

// Rewrites the directory's FILES.BBS; reports it and gives false when the list cannot be
// opened or the new one not created, or another program kept changing it.
bool RewriteList(RunContext& ctx, FreqTally& tally, const std::string& directory,
                 const std::string& linux_dir, bool keep_backup) {
  std::string list = FollowLinks(ctx.platform, ctx.paths.ResolveIn(linux_dir, kListName));
  // A list that changed while it was rewritten is rewritten again from what it holds now, so
  // that no line the other program wrote is lost.
  for (int attempt = 0; attempt < kRewriteTries; ++attempt) {
    Rewrite result = RewriteOnce(ctx, tally, directory, linux_dir, list, keep_backup);
    if (result != Rewrite::kListChanged) return result == Rewrite::kDone;
  }
  std::string failure = "Cannot update " + directory + kListName;
  ReportFailure(ctx, failure + " ! Another program kept changing it.",
                failure + ": another program kept changing it");
  return false;
}

}  // namespace

void UpdateFilesBBS(RunContext& ctx, FreqTally& tally, bool* first_update_pass) {
  DumpTally(ctx, tally);
  // What the log holds so far is on the disk before any list is touched.
  ctx.log.Flush();
  ctx.SetProcName("UpdateFilesBBS");
  std::unique_ptr<InputFile> file;
  if (!OpenDirList(ctx, &file)) {
    ReportUnreadableDirList(ctx);
    EndRun(2);
  }
  // The directories this pass has come to, by device and inode: one listed again, under another
  // spelling or drive letter, is updated at its first line only, so that it counts each
  // delivery once.
  std::set<std::pair<uint64_t, uint64_t>> visited;
  TextReader reader(*file, 1 << 16);
  std::string_view line;
  int line_number = 0;
  while (reader.ReadLine(&line, std::string_view::npos)) {
    ++line_number;
    std::optional<std::string> directory = DirListEntry(line);
    if (!directory) continue;
    FileInfo info;
    std::string_view written = line.substr(0, line.find_first_of(" \t"));
    std::string linux_dir = EnterDirectory(ctx, *directory, written, line_number, &info);
    const std::pair<uint64_t, uint64_t> identity{info.device, info.inode};
    const bool seen_before = !visited.insert(identity).second;
    ctx.console.ShowStatus(StatusRow::kDirectory, "Processing " + *directory + kListName,
                           kListPathCover);
    if (seen_before) continue;
    if (!RewriteList(ctx, tally, *directory, linux_dir, *first_update_pass)) {
      ctx.lists_not_updated.insert(identity);
    }
  }
  ctx.freqed_total += static_cast<uint32_t>(tally.size());
  tally.Clear();
  ctx.SetProcName("ReadLog");
  *first_update_pass = false;
}

}  // namespace frq
