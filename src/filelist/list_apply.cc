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

}  // namespace

ApplyResult ApplyList(RunContext& ctx, const ListCommit& commit, Directory& home) {
  Platform& platform = ctx.platform;
  const std::string list_name = NameOf(commit.list);
  const std::string pending_name = NameOf(commit.pending);
  FileInfo pending;
  int error = platform.StatAt(home, pending_name, &pending);
  if (error == kErrorFileNotFound || (error == 0 && !IdentityOf(pending).SameFile(commit.made))) {
    return ApplyResult::kDone;  // renamed into place before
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
    if (commit.keep_backup) KeepBackup(platform, *old, commit.backup, home);
  }
  ThrowIfError(platform.RenameAt(home, pending_name, list_name));
  ThrowIfError(platform.SyncDirectory(home));
  FileInfo after;
  if (old != nullptr && old->InfoNow(&after) == 0 && after.size > commit.base.size) {
    std::unique_ptr<OutputFile> list;
    ThrowIfError(AppendOwn(platform, home, list_name, commit.made, &list));
    CarryOver(*old, static_cast<uint64_t>(commit.base.size), *list, true);
  }
  return ApplyResult::kDone;
}

}  // namespace frq
