// UpdateFilesBBS: the directory walk and the pending list of each directory.
#include "filelist/update_files_bbs.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "context/path_problem.h"
#include "context/run_step.h"
#include "filelist/content_hash.h"
#include "filelist/dir_list.h"
#include "filelist/list_file.h"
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

// The listed directory, open; ends the run when it cannot be entered, after a line that names
// the directory as `written` and its line in the list (`line_number`).
std::unique_ptr<Directory> EnterDirectory(RunContext& ctx, const std::string& directory,
                                          std::string_view written, int line_number) {
  ResolvedPath path = ctx.paths.Resolve(directory);
  std::unique_ptr<Directory> dir;
  int error = path.error;
  if (error == 0) error = ctx.platform.OpenDirectory(path.path.empty() ? "." : path.path, &dir);
  if (error == kErrorFileNotFound) error = kErrorPathNotFound;
  if (error != 0) {
    // On the directory row, where the last directory that could be entered stands.
    ctx.console.GotoRow(StatusRow::kDirectory);
    std::string where = "line " + std::to_string(line_number) + " of " + ctx.settings.freq_dirslist;
    FailOnPath(ctx, error, written, PathKind::kDirectory, where);
  }
  return dir;
}

// This pass's new list of one directory, made from its pending list kept in memory: edited
// where it is kept while it fits, else written to the pending file (the kept text then left as
// the passes before made it, for a pass that fails there). Only the lines the tally names (and
// those a pass changes without a delivery) are looked at, through the kept list's index, when
// the text is line for line what a rewrite makes. False when that file could not be created
// (reported).
bool EditKeptDirectory(RunContext& ctx, Transaction& transaction, PendingDirectory& directory,
                       Directory& listed, const FreqTally& tally) {
  KeptListIndex& index = directory.index;
  if (!index.ready()) index.Build(directory.text, ctx.settings);
  std::vector<uint32_t> lines;
  const KeptListEdit edit = index.ready()
                                ? index.FindEdit(directory.text, tally, ctx.settings, &lines)
                                : FindKeptListEdit(directory.text, PassChange(ctx, tally));
  if (!edit.changed) return true;  // nothing to write
  if (edit.size <= transaction.KeepRoom(directory)) {
    const size_t size_before = directory.text.size();
    ApplyKeptListEdit(&directory.text, edit);
    transaction.KeptAheadInPlace(directory, size_before);
    if (index.ready()) index.Spliced(directory.text, edit, lines, ctx.settings);
    return true;
  }
  OpenedDirectory home;
  ThrowIfError(home.Open(ctx.platform, directory.home(), &listed));
  if (!transaction.Save(directory, EditedKeptList(directory.text, edit), *home, false)) {
    ReportListFailure(ctx, "Cannot create ", directory.commit.shown);
    return false;
  }
  return true;
}

// This pass's new list of one directory, made from its pending file. False when the new file
// could not be created (reported).
bool RewritePendingFile(RunContext& ctx, PendingDirectory& directory, Directory& listed,
                        const LineEdit& edit) {
  OpenedDirectory home;
  ThrowIfError(home.Open(ctx.platform, directory.home(), &listed));
  ListCommit& commit = directory.commit;
  // The run's own pending list is not a list that may be missing; another file in its place
  // (the area's owner swapped it) costs this list the pass, and nothing else.
  std::unique_ptr<InputFile> pending;
  const int error = OpenOwn(ctx.platform, *home, NameOf(commit.pending), commit.made, &pending);
  if (error == kErrorAccessDenied) {
    ReportNotUpdated(ctx, commit.shown, kPendingReplaced);
    return false;
  }
  ThrowIfError(error);
  ReadList read;
  if (RewriteList(ctx, *pending, *home, NameOf(directory.next), NameOf(commit.pending), edit,
                  directory.list_info, &read) != RewriteResult::kDone) {
    ReportListFailure(ctx, "Cannot create ", commit.shown);
    return false;
  }
  commit.made = read.made;
  return true;
}

// Whether the run may replace the list `place`, open as `list` (ListWriteAccess); reported when
// not.
bool MayReplace(RunContext& ctx, const ListPlace& place, const FileInfo& list,
                const std::string& shown) {
  if (ListWriteAccess(ctx.platform, place.path, list) == 0) return true;
  const std::string failure = "Cannot update " + shown + kListName + ": permission denied";
  ReportFailure(ctx, failure, failure);
  return false;
}

// Takes a list too large to keep in memory into the transaction: its pending list rewritten
// from the file, dropped again when it holds just what the list does.
AddedList AddLargeList(RunContext& ctx, Transaction& transaction, PendingDirectory added,
                       const ListPlace& place, InputFile& list, Directory& home,
                       const LineEdit& edit, PendingDirectory** directory) {
  PendingDirectory& taken = transaction.Add(std::move(added));
  ReadList read;
  if (RewriteList(ctx, list, home, NameOf(taken.next), NameOf(taken.commit.pending), edit,
                  taken.list_info, &read) != RewriteResult::kDone) {
    ReportListFailure(ctx, "Cannot create ", taken.commit.shown);
    transaction.DropLast();
    return AddedList::kFailed;
  }
  if (read.same) {
    transaction.DropLast();  // its pending file goes with the run's other files
    return AddedList::kUnchanged;
  }
  if (!MayReplace(ctx, place, taken.list_info, taken.commit.shown)) {
    transaction.DropLast();
    return AddedList::kFailed;
  }
  taken.commit.base_hash = read.hash;
  taken.commit.made = read.made;
  *directory = &taken;
  return AddedList::kTaken;
}

}  // namespace

AddedList AddPendingList(RunContext& ctx, Transaction& transaction, const std::string& shown,
                         Directory& listed, const LineEdit& edit, PendingDirectory** directory) {
  const std::string name = NameOf(ctx.paths.ResolveIn(listed.path(), kListName));
  std::optional<ListPlace> place = FindList(ctx.platform, listed, name);
  if (!place) {
    ReportListFailure(ctx, "Cannot create ", shown);
    return AddedList::kFailed;
  }
  OpenedDirectory home;
  std::unique_ptr<InputFile> list;
  int error = home.Open(ctx.platform, DirectoryOf(place->path), &listed);
  if (error == 0) error = OpenList(ctx.platform, *home, *place, &list);
  if (error != 0) {
    ReportListFailure(ctx, "Cannot open ", shown);
    return error == kErrorFileNotFound ? AddedList::kMissing : AddedList::kFailed;
  }
  const FileInfo info = list->Info();
  if (transaction.HasList(info.device, info.inode)) return AddedList::kUnchanged;
  PendingDirectory added;
  added.commit.shown = shown;
  added.commit.list = place->path;
  added.commit.keep_backup = !transaction.PassFailedOn(listed.info().device, listed.info().inode);
  added.commit.base = IdentityOf(info);
  added.list_owner = place->owner;
  added.list_info = info;
  added.directory = listed.path();
  added.dir_device = listed.info().device;
  added.dir_inode = listed.info().inode;
  const size_t room = transaction.KeepRoom();
  if (info.size < 0 || static_cast<uint64_t>(info.size) > room) {
    added.commit.backup = ctx.paths.ResolveIn(listed.path(), kBackupName);
    return AddLargeList(ctx, transaction, std::move(added), *place, *list, *home, edit, directory);
  }
  // Edited in memory first, so that a list the pass leaves as it is costs no file (and no look
  // for its FILES.BAK, which lists the directory).
  std::string old_text;
  ReadRest(*list, &old_text);
  // Line ends that a rewrite would make anew change nothing (ReadList::same).
  bool changed = false;
  std::string text = EditKeptList(old_text, edit, &changed);
  if (!changed) return AddedList::kUnchanged;
  if (!MayReplace(ctx, *place, info, shown)) return AddedList::kFailed;
  added.commit.backup = ctx.paths.ResolveIn(listed.path(), kBackupName);
  added.commit.base_hash = HashOf(old_text);
  PendingDirectory& taken = transaction.Add(std::move(added));
  // Later passes work on the list in memory while it fits.
  const bool keep = text.size() <= room;
  if (!transaction.Save(taken, std::move(text), *home, keep)) {
    transaction.DropLast();
    ReportListFailure(ctx, "Cannot create ", shown);
    return AddedList::kFailed;
  }
  *directory = &taken;
  return AddedList::kTaken;
}

PassOnList UpdateListedDirectory(RunContext& ctx, const FreqTally& tally, Transaction& transaction,
                                 const std::string& shown, Directory& listed) {
  // From FILES.BBS on the run's first visit (or while no pass has changed the list), from the
  // pending list after that.
  PendingDirectory* directory = transaction.Find(listed.info().device, listed.info().inode);
  const LineEdit edit = PassesEdit(ctx, {&tally});
  if (directory == nullptr) {
    switch (AddPendingList(ctx, transaction, shown, listed, edit, &directory)) {
      case AddedList::kTaken:
        break;
      case AddedList::kUnchanged:
        return PassOnList::kDone;
      case AddedList::kMissing:
        return PassOnList::kMissing;
      case AddedList::kFailed:
        return PassOnList::kFailed;
    }
  } else if (directory->kept()) {
    if (!EditKeptDirectory(ctx, transaction, *directory, listed, tally)) {
      return PassOnList::kFailed;
    }
  } else if (!RewritePendingFile(ctx, *directory, listed, edit)) {
    return PassOnList::kFailed;
  }
  directory->passes.push_back(transaction.pass());
  return PassOnList::kDone;
}

void ForEachListedDirectory(RunContext& ctx, const ListedDirectoryVisit& visit,
                            const std::function<void()>& opened) {
  // The directories the list holds now, at each pass: read again when a look at it finds that
  // it was written since the last pass, else taken from memory.
  std::unique_ptr<InputFile> file;
  if (int error = OpenDirList(ctx, &file, true)) {
    ReportUnreadableDirList(ctx, error);
    EndRun(2);
  }
  if (opened) opened();
  // The directories come to so far, by device and inode: one listed again, under another
  // spelling or drive letter, is visited at its first line only, so that a pass counts each
  // delivery once.
  std::set<std::pair<uint64_t, uint64_t>> visited;
  // A block about as large as the list (every pass reads it anew), not one of 64 KiB to fill.
  const int64_t size = file->Info().size;
  const size_t block = size < 0 ? TextReader::kDefaultBlockSize
                                : std::clamp(static_cast<size_t>(size) + 1, size_t{4096},
                                             TextReader::kDefaultBlockSize);
  TextReader reader(*file, block);
  std::string_view line;
  int line_number = 0;
  while (reader.ReadLine(&line, std::string_view::npos)) {
    ++line_number;
    std::optional<std::string> directory = DirListEntry(line);
    if (!directory) continue;
    std::string_view written = DirListWord(line);
    std::unique_ptr<Directory> listed = EnterDirectory(ctx, *directory, written, line_number);
    const FileInfo& info = listed->info();
    const bool seen_before = !visited.insert({info.device, info.inode}).second;
    ctx.console.ShowStatus(StatusRow::kDirectory, "Processing " + *directory + kListName,
                           kListPathCover);
    if (!seen_before) visit(*directory, *listed);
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
      [&](const std::string& shown, Directory& listed) {
        if (UpdateListedDirectory(ctx, tally, transaction, shown, listed) == PassOnList::kFailed) {
          transaction.NotePassFailed({shown, listed.info().device, listed.info().inode});
        }
      },
      [&] { transaction.BeginPass(tally); });
  ctx.freqed_total += static_cast<uint32_t>(tally.size());
  tally.Clear();
}

}  // namespace frq
