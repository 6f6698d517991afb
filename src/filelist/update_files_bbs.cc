// UpdateFilesBBS: the directory walk and the pending list of each directory.
#include "filelist/update_files_bbs.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "context/path_problem.h"
#include "context/run_step.h"
#include "filelist/dir_list.h"
#include "filelist/list_rewrite.h"
#include "platform/atomic_file.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

constexpr char kListName[] = "FILES.BBS";
constexpr char kBackupName[] = "FILES.BAK";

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

// The Linux path of a listed directory, with what the platform knows about it in *info; ends
// the run when it cannot be entered, after a line that names the directory as `written` and
// its line in the list (`line_number`).
std::string EnterDirectory(RunContext& ctx, const std::string& directory, std::string_view written,
                           int line_number, FileInfo* info) {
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

// This pass's new list of one directory, made from its pending list kept in memory: kept
// there while it fits, else written to the pending file. False when that file could not be
// created (reported).
bool EditKeptDirectory(RunContext& ctx, Transaction& transaction, PendingDirectory& directory,
                       const LineEdit& edit) {
  bool changed = false;
  std::string text = EditKeptList(directory.text, edit, &changed);
  if (!changed) return true;  // nothing to write
  if (text.size() <= transaction.KeepRoom(directory)) {
    transaction.KeepAhead(directory, std::move(text));
  } else if (!transaction.Spill(directory, text)) {
    ReportListFailure(ctx, "Cannot create ", directory.commit.shown);
    return false;
  }
  return true;
}

// Makes this pass's new list of one directory: from FILES.BBS on the run's first visit, from
// the pending list after that. False when FILES.BBS could not be opened or the new list not
// created (reported).
bool RewriteDirectory(RunContext& ctx, const FreqTally& tally, Transaction& transaction,
                      const std::string& shown, const std::string& linux_dir,
                      const FileInfo& dir_info) {
  PendingDirectory* directory = transaction.Find(dir_info.device, dir_info.inode);
  const LineEdit edit = PassesEdit(ctx, {&tally});
  if (directory == nullptr) {
    directory = AddPendingList(ctx, transaction, shown, linux_dir, dir_info, edit);
    if (directory == nullptr) return false;
  } else if (directory->kept()) {
    if (!EditKeptDirectory(ctx, transaction, *directory, edit)) return false;
  } else {
    ReadList read;
    RewriteResult result =
        RewriteList(ctx, directory->commit.pending, directory->next, directory->commit.pending,
                    edit, &directory->list_info, &read);
    if (result == RewriteResult::kCannotCreate) {
      ReportListFailure(ctx, "Cannot create ", shown);
      return false;
    }
    // The run's own pending list is not a list that may be missing.
    if (result == RewriteResult::kCannotOpen) throw RunTimeError{read.open_error};
  }
  directory->passes.push_back(transaction.pass());
  return true;
}

}  // namespace

PendingDirectory* AddPendingList(RunContext& ctx, Transaction& transaction,
                                 const std::string& shown, const std::string& linux_dir,
                                 const FileInfo& dir_info, const LineEdit& edit) {
  std::optional<std::string> list =
      ReplaceableTarget(ctx.platform, ctx.paths.ResolveIn(linux_dir, kListName));
  if (!list) {
    ReportListFailure(ctx, "Cannot create ", shown);
    return nullptr;
  }
  // A missing list is passed over before anything of the run's own is noted for it.
  FileInfo info;
  int missing = ctx.platform.Stat(*list, &info);
  if (missing == kErrorFileNotFound || missing == kErrorPathNotFound) {
    ReportListFailure(ctx, "Cannot open ", shown);
    return nullptr;
  }
  PendingDirectory added;
  added.commit.shown = shown;
  added.commit.list = *list;
  added.commit.backup = ctx.paths.ResolveIn(linux_dir, kBackupName);
  added.commit.keep_backup = transaction.pass() <= 1;
  added.directory = linux_dir;
  added.dir_device = dir_info.device;
  added.dir_inode = dir_info.inode;
  PendingDirectory* directory = &transaction.Add(std::move(added));
  ReadList read;
  std::string text;
  RewriteResult result =
      RewriteList(ctx, directory->commit.list, directory->next, directory->commit.pending, edit,
                  nullptr, &read, &text, transaction.KeepRoom(*directory));
  if (result != RewriteResult::kDone) {
    transaction.DropLast();
    ReportListFailure(ctx, result, shown);
    return nullptr;
  }
  // Later passes work on the list in memory while it fits.
  if (read.kept) transaction.KeepSaved(*directory, std::move(text));
  directory->list_info = read.info;
  directory->commit.base = IdentityOf(read.info);
  directory->commit.base_hash = read.hash;
  return directory;
}

void ForEachListedDirectory(RunContext& ctx, const ListedDirectoryVisit& visit,
                            const std::function<void()>& opened) {
  std::unique_ptr<InputFile> file;
  if (int error = OpenDirList(ctx, &file)) {
    ReportUnreadableDirList(ctx, error);
    EndRun(2);
  }
  if (opened) opened();
  // The directories come to so far, by device and inode: one listed again, under another
  // spelling or drive letter, is visited at its first line only, so that a pass counts each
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
    std::string_view written = DirListWord(line);
    std::string linux_dir = EnterDirectory(ctx, *directory, written, line_number, &info);
    const bool seen_before = !visited.insert({info.device, info.inode}).second;
    ctx.console.ShowStatus(StatusRow::kDirectory, "Processing " + *directory + kListName,
                           kListPathCover);
    if (!seen_before) visit(*directory, linux_dir, info);
  }
}

void UpdateFilesBBS(RunContext& ctx, FreqTally& tally, Transaction& transaction) {
  // The pass is noted in the run record: a place for it that does not work ends the run before
  // the pass shows or changes anything.
  transaction.OpenRunRecord();
  DumpTally(ctx, tally);
  // What the log holds so far is on the disk before any list is touched.
  ctx.log.Flush();
  RunStep step(ctx, "UpdateFilesBBS", "ReadLog");
  ForEachListedDirectory(
      ctx,
      [&](const std::string& shown, const std::string& linux_dir, const FileInfo& info) {
        if (!RewriteDirectory(ctx, tally, transaction, shown, linux_dir, info)) {
          transaction.NotePassFailed({shown, info.device, info.inode});
        }
      },
      [&] { transaction.BeginPass(tally); });
  ctx.freqed_total += static_cast<uint32_t>(tally.size());
  tally.Clear();
}

}  // namespace frq
