// ApplyList: FILES.BAK, the rename over FILES.BBS, and the lines carried over.
#include "filelist/list_apply.h"

#include <memory>

#include "filelist/list_file.h"
#include "filelist/list_rewrite.h"
#include "platform/atomic_file.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// Keeps the old list `old`, open, as the backup `backup`, replacing an older one: a copy of what
// the run checked, never a second name of whatever the list's name leads to by then, with the
// list's permission bits, owner and group. The backup is on the disk before the old list is
// replaced: a file system may write the changes of a directory in any order, and the rename
// over the old list must not get there alone.
void KeepBackup(Platform& platform, InputFile& old, const std::string& backup, Directory& home) {
  OpenedDirectory dir;
  ThrowIfError(dir.Open(platform, DirectoryOf(backup), &home));
  const std::string name = NameOf(backup);
  const int removed = platform.UnlinkAt(*dir, name);
  if (removed != kErrorFileNotFound) ThrowIfError(removed);
  const FileInfo list = old.Info();
  std::unique_ptr<OutputFile> copy;
  ThrowIfError(platform.CreateAt(*dir, name, list.mode, &copy));
  copy->SetOwner(list.owner, list.group);
  CopyWhole(old, *copy);
  ThrowIfError(platform.SyncDirectory(*dir));
}

// Gives the old list `old`, open, the run's name `kept` beside it, so that the lines another
// program adds to it until the new list has replaced it are not lost with it when the run stops
// before it has carried them over. False when the list's name no longer leads to the file open.
// Where the file system gives a file no second name, the list is not kept.
bool KeepOld(Platform& platform, InputFile& old, const std::string& list_name,
             const std::string& kept, Directory& home) {
  // A left-over of that name that cannot be removed only makes the link fail, as a file
  // system without second names does.
  platform.UnlinkAt(home, kept);
  const int linked = platform.LinkAt(home, list_name, kept);
  if (linked == kErrorAccessDenied) return true;
  ThrowIfError(linked);
  FileInfo info;
  ThrowIfError(platform.StatAt(home, kept, &info));
  if (!info.is_link && IdentityOf(info).SameFile(IdentityOf(old.Info()))) return true;
  ThrowIfError(platform.UnlinkAt(home, kept));
  return false;
}

// What `file` holds from `offset` on.
std::string ReadFrom(InputFile& file, int64_t offset) {
  ThrowIfError(file.Seek(static_cast<uint64_t>(offset)));
  std::string text;
  ReadRest(file, &text);
  return text;
}

// For a new list put in place before: carries over into it what the old list, kept beside it,
// got added after the run had read it, unless the new list holds that already (a carry-over
// cut short gets the rest), and removes the kept list.
void FinishKept(Platform& platform, const ListCommit& commit, Directory& home) {
  const std::string kept_name = NameOf(commit.kept);
  FileInfo info;
  if (kept_name.empty() || platform.StatAt(home, kept_name, &info) != 0) return;
  std::unique_ptr<InputFile> kept;
  // Only the very list the run read, grown or not, is carried over from.
  if (!info.is_link && info.is_regular && platform.OpenReadAt(home, kept_name, &kept) == 0 &&
      (HoldsBase(*kept, commit.base, commit.base_hash) ||
       OnlyGrew(*kept, commit.base, commit.base_hash))) {
    const std::string added = ReadFrom(*kept, commit.base.size);
    std::unique_ptr<InputFile> now;
    const std::string list_name = NameOf(commit.list);
    if (!added.empty() && OpenOwn(platform, home, list_name, commit.made, &now) == 0) {
      const std::string carried = ReadFrom(*now, commit.made.size);
      std::string rest = added;
      if (added.starts_with(carried)) {
        rest = added.substr(carried.size());
      } else if (carried.starts_with(added)) {
        rest.clear();
      }
      std::unique_ptr<OutputFile> list;
      if (!rest.empty() && AppendOwn(platform, home, list_name, commit.made, &list) == 0) {
        ThrowIfError(list->Write(rest));
        ThrowIfError(list->Sync());
        ThrowIfError(list->Close());
      }
    }
  }
  kept.reset();
  platform.UnlinkAt(home, kept_name);
}

}  // namespace

ApplyResult ApplyList(RunContext& ctx, const ListCommit& commit, Directory& home) {
  Platform& platform = ctx.platform;
  const std::string list_name = NameOf(commit.list);
  const std::string pending_name = NameOf(commit.pending);
  FileInfo pending;
  int error = platform.StatAt(home, pending_name, &pending);
  if (error == kErrorFileNotFound || (error == 0 && !IdentityOf(pending).SameFile(commit.made))) {
    FinishKept(platform, commit, home);  // renamed into place before
    return ApplyResult::kDone;
  }
  ThrowIfError(error);
  FileInfo now;
  error = platform.StatAt(home, list_name, &now);
  if (error != kErrorFileNotFound) ThrowIfError(error);
  // Kept open for the lines another program adds until the new list is in place: such lines
  // go to the old file.
  std::unique_ptr<InputFile> old;
  if (error == 0) {
    if (now.is_link) return ApplyResult::kChanged;
    ThrowIfError(platform.OpenReadAt(home, list_name, &old));
    // The file open holds what was checked: the list the run read, or that list grown.
    if (!HoldsBase(*old, commit.base, commit.base_hash) &&
        !OnlyGrew(*old, commit.base, commit.base_hash)) {
      return ApplyResult::kChanged;
    }
    if (!KeepOld(platform, *old, list_name, NameOf(commit.kept), home)) {
      return ApplyResult::kChanged;
    }
    if (commit.keep_backup) KeepBackup(platform, *old, commit.backup, home);
    // The kept name is on the disk before the rename that takes the list's name from the file:
    // the backup's sync of its directory does it, where that is the list's.
    if (!commit.keep_backup || DirectoryOf(commit.backup) != DirectoryOf(commit.list)) {
      ThrowIfError(platform.SyncDirectory(home));
    }
  }
  ThrowIfError(platform.RenameAt(home, pending_name, list_name));
  ThrowIfError(platform.SyncDirectory(home));
  if (old == nullptr) return ApplyResult::kDone;
  FileInfo after;
  if (old->InfoNow(&after) == 0 && after.size > commit.base.size) {
    std::unique_ptr<OutputFile> list;
    ThrowIfError(AppendOwn(platform, home, list_name, commit.made, &list));
    CarryOver(*old, static_cast<uint64_t>(commit.base.size), *list, true);
  }
  // A kept list that cannot be removed goes with the run's other files.
  platform.UnlinkAt(home, NameOf(commit.kept));
  return ApplyResult::kDone;
}

}  // namespace frq
