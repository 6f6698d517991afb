// Transaction: the commit (the recovery of an interrupted run is recovery.cc's).
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "context/run_step.h"
#include "filelist/field_changes.h"
#include "filelist/list_apply.h"
#include "filelist/stored_file.h"
#include "filelist/transaction.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// How often a list that another program keeps changing is brought up to date at the commit.
constexpr int kSettleTries = 3;

// Opens the run's own pending list of `commit` for appending into *pending; false when another
// file has its name by now (a link, say: the area's owner swapped it). Any other failure ends
// the run.
bool AppendPending(Platform& platform, Directory& home, const ListCommit& commit,
                   std::unique_ptr<OutputFile>* pending) {
  const int error = AppendOwn(platform, home, NameOf(commit.pending), commit.made, pending);
  if (error == kErrorAccessDenied) return false;
  ThrowIfError(error);
  return true;
}

}  // namespace

void Transaction::OpenHomes(std::vector<std::unique_ptr<Directory>>* open,
                            std::vector<Directory*>* homes,
                            std::vector<std::unique_ptr<FileLock>>* locks) {
  // Lists linked into one directory share its descriptor.
  std::map<std::string, Directory*> by_path;
  for (const PendingDirectory& directory : directories_) {
    Directory*& home = by_path[directory.home()];
    if (home == nullptr) {
      open->emplace_back();
      ThrowIfError(ctx_.platform.OpenDirectory(directory.home(), &open->back()));
      home = open->back().get();
    }
    homes->push_back(home);
  }
  std::vector<Directory*> dirs;
  for (const std::unique_ptr<Directory>& dir : *open) dirs.push_back(dir.get());
  *locks = LockDirectories(ctx_.platform, dirs);
}

Transaction::Settled Transaction::Settle(PendingDirectory& directory, Directory& home) {
  WriteOut(directory, home);
  for (int caught_up = 0;; ++caught_up) {
    if (ListInStep(directory.commit, home)) {
      return SyncPending(directory.commit, home) ? Settled::kInStep : Settled::kNotOwn;
    }
    const ListCommit& commit = directory.commit;
    std::unique_ptr<InputFile> list;
    OpenList(ctx_.platform, home, directory.place(), &list);
    // Only its times moved, or it was written anew as it was: the passes hold for it as it is.
    if (list != nullptr && HoldsBase(*list, commit.base, commit.base_hash)) {
      SyncPending(directory.commit, home);
      return Settled::kInStep;
    }
    if (caught_up == kSettleTries) return Settled::kKeptChanging;
    if (list != nullptr && OnlyGrew(*list, commit.base, commit.base_hash)) {
      if (!TakeAddedLines(directory.commit, home, *list)) return Settled::kNotOwn;
    } else if (!RedoPasses(directory, home, list.get())) {
      return Settled::kCannotRedo;
    }
  }
}

bool Transaction::ListInStep(const ListCommit& commit, Directory& home) {
  FileInfo now;
  int error = ctx_.platform.StatAt(home, NameOf(commit.list), &now);
  if (error == kErrorFileNotFound) return true;
  ThrowIfError(error);
  return !now.is_link && IdentityOf(now) == commit.base;
}

bool Transaction::TakeAddedLines(ListCommit& commit, Directory& home, InputFile& list) {
  std::unique_ptr<OutputFile> pending;
  if (!AppendPending(ctx_.platform, home, commit, &pending)) return false;
  int64_t size =
      commit.base.size + CarryOver(list, static_cast<uint64_t>(commit.base.size), *pending, false);
  FileInfo now;
  ThrowIfError(list.InfoNow(&now));
  commit.base = IdentityOf(now);
  commit.base.size = size;
  // What the pending list now holds of the other program's: the list up to there.
  commit.base_hash = HashOfStart(list, size).value_or(0);
  return true;
}

bool Transaction::RedoPasses(PendingDirectory& directory, Directory& home, InputFile* list) {
  ListCommit& commit = directory.commit;
  if (list == nullptr) {
    ReportListFailure(ctx_, RewriteResult::kCannotOpen, commit.shown);
    return false;
  }
  ThrowIfError(list->Seek(0));
  // This run's passes, one after the other, on the list as it stands, or the edit the
  // directory was given for that.
  std::vector<FreqTally> tallies;
  if (!directory.edit_again) tallies = PassesOf(directory.passes);
  std::vector<const FreqTally*> passes;
  for (const FreqTally& tally : tallies) passes.push_back(&tally);
  LineEdit edit;
  if (directory.edit_again) {
    edit = directory.edit_again(*list);
    ThrowIfError(list->Seek(0));
  } else {
    edit = PassesEdit(ctx_, passes);
  }
  ReadList read;
  RewriteResult result = RewriteList(ctx_, *list, home, NameOf(directory.next),
                                     NameOf(commit.pending), edit, list->Info(), &read);
  if (result != RewriteResult::kDone) {
    ReportListFailure(ctx_, result, commit.shown);
    return false;
  }
  commit.base = IdentityOf(read.info);
  commit.base_hash = read.hash;
  commit.made = read.made;
  return true;
}

bool Transaction::SyncPending(ListCommit& commit, Directory& home) {
  std::unique_ptr<OutputFile> pending;
  if (!AppendPending(ctx_.platform, home, commit, &pending)) return false;
  ThrowIfError(pending->Sync());
  const FileInfo made = pending->Info();
  ThrowIfError(pending->Close());
  // Its name too: the commit record names it, and a run that finds the record and no pending
  // list takes the list for one put in place before.
  ThrowIfError(ctx_.platform.SyncDirectory(home));
  commit.made = IdentityOf(made);
  return true;
}

void Transaction::Prepare(std::vector<std::unique_ptr<AtomicFile>>* prepared) {
  for (size_t i = 0; i < stored_.size(); ++i) {
    if (stored_[i].kind != StoredFile::kRequired) {
      prepared->push_back(nullptr);
      continue;
    }
    std::string target;
    {
      RunStep step(ctx_, stored_[i].proc_name);
      target = RequiredTarget(ctx_, stored_[i]);
    }
    std::string temp = StoreTemp(node_, target, i);
    Own(temp);  // in the run record's own step, the commit's
    RunStep step(ctx_, stored_[i].proc_name);
    prepared->push_back(PrepareStored(ctx_, target, temp, stored_[i]));
  }
  for (size_t i = 0; i < stored_.size(); ++i) {
    if (stored_[i].kind == StoredFile::kOptional) Own(StoreTemp(node_, stored_[i].path, i));
  }
}

CommitResult Transaction::CommitDryRun(CommitResult result) {
  std::vector<DryRunList> lists;
  for (PendingDirectory& directory : directories_) {
    OpenedDirectory home;
    ThrowIfError(home.Open(ctx_.platform, directory.home()));
    WriteOut(directory, *home);
    lists.push_back({directory.commit, directory.list_owner});
  }
  ReportDryRun(ctx_, lists, stored_);
  committed_ = true;
  Discard();
  return result;
}

CommitResult Transaction::Commit() {
  CommitResult result;
  result.not_updated = passes_failed_;
  if (ctx_.dry_run) return CommitDryRun(std::move(result));
  RunStep step(ctx_, commit_step_);
  std::vector<std::unique_ptr<Directory>> open;
  std::vector<Directory*> homes;  // of each directory with a pending list
  std::vector<std::unique_ptr<FileLock>> locks;
  OpenHomes(&open, &homes, &locks);
  for (const ListNotUpdated& failed : passes_failed_) Owe(failed.directory.shown, {failed.pass});
  CommitRecord record;
  std::vector<size_t> in_record;  // the index in directories_ of each list of the record
  for (size_t i = 0; i < directories_.size(); ++i) {
    PendingDirectory& directory = directories_[i];
    const ListedDirectory listed{directory.commit.shown, directory.dir_device, directory.dir_inode};
    switch (Settle(directory, *homes[i])) {
      case Settled::kInStep:
        record.lists.push_back(directory.commit);
        record.lists.back().passes = directory.passes;
        record.lists.back().owner = directory.list_owner;
        record.lists.back().kept = directory.next;
        in_record.push_back(i);
        continue;
      case Settled::kKeptChanging:
        ReportNotUpdated(ctx_, directory.commit.shown, "Another program kept changing it");
        result.not_updated.push_back({listed, ListNotUpdated::kKeptChanging});
        break;
      case Settled::kCannotRedo:
        result.not_updated.push_back({listed, ListNotUpdated::kCannotRedo});
        break;
      case Settled::kNotOwn:
        ReportNotUpdated(ctx_, directory.commit.shown, kPendingReplaced);
        result.not_updated.push_back({listed, ListNotUpdated::kNotOwn});
        break;
    }
    Owe(directory.commit.shown, directory.passes);
  }
  std::optional<size_t> owed = StoreOwed(!result.not_updated.empty());
  std::vector<std::unique_ptr<AtomicFile>> prepared;
  Prepare(&prepared);
  record.files = stored_;
  // Without a list to put in place or counts to owe, the event info file is replaced safely on
  // its own.
  if (!record.lists.empty() || owed) {
    std::string temp = node_.OwnName(DirectoryOf(node_.commit_record), "CMT");
    Own(temp);
    // The passes in the run record are on the disk before the commit record that needs them:
    // the run that finishes this commit makes them again on a list changed meanwhile.
    ThrowIfError(run_record_->Sync());
    AtomicFile file;
    ThrowIfError(file.Create(ctx_.platform, node_.commit_record, temp, kDefaultFileMode));
    file.writer().Write(FormatCommitRecord(record));
    file.Commit([this] { return record_written_ = true; });
  }
  std::vector<ListChanges> written;  // for a verbose run: of the lists put in place
  bool changed_during_update = false;
  for (size_t i = 0; i < record.lists.size(); ++i) {
    const PendingDirectory& directory = directories_[in_record[i]];
    const ListedDirectory listed{directory.commit.shown, directory.dir_device, directory.dir_inode};
    // Read while the pending list is still beside FILES.BBS.
    std::optional<ListChanges> changes;
    if (ctx_.verbose) changes = ListChangesOf(ctx_, record.lists[i], directory.list_owner);
    if (ApplyList(ctx_, record.lists[i], *homes[in_record[i]]) == ApplyResult::kDone) {
      result.updated.push_back(listed);
      if (changes) written.push_back(std::move(*changes));
      continue;
    }
    ReportNotUpdated(ctx_, record.lists[i].shown, "Another program changed it during the update");
    result.not_updated.push_back({listed, ListNotUpdated::kChangedDuringUpdate});
    Owe(directory.commit.shown, directory.passes);
    changed_during_update = true;
  }
  if (changed_during_update) ReprepareOwed(&prepared);
  for (size_t i = 0; i < stored_.size(); ++i) {
    StoreFile(ctx_, node_, stored_[i], i, prepared[i].get());
  }
  if (record_written_) ctx_.platform.Remove(node_.commit_record);
  record_written_ = false;
  // Paid in full: no file says that nothing is owed.
  if (owed_always_ && owed_->empty()) ctx_.platform.Remove(node_.owed_counts);
  committed_ = true;
  Discard();  // what is left: the run record, the pending files of directories dropped
  // Once the commit is done, so that a break while it is shown costs nothing.
  if (ctx_.verbose) {
    // The owed counts are no file the sysop reads: the lists that keep them are reported.
    std::vector<StoredFile> shown = stored_;
    std::erase_if(shown, [this](const StoredFile& f) { return f.path == node_.owed_counts; });
    ReportWritten(ctx_, written, shown);
  }
  return result;
}

void Transaction::ReprepareOwed(std::vector<std::unique_ptr<AtomicFile>>* prepared) {
  std::optional<size_t> owed = StoreOwed(true);
  if (!owed) return;
  // The file prepared before (its new file goes with it) is written again by StoreFile.
  if (*owed < prepared->size()) {
    (*prepared)[*owed].reset();
  } else {
    prepared->push_back(nullptr);
  }
  RunStep step(ctx_, stored_[*owed].proc_name);
  Own(StoreTemp(node_, RequiredTarget(ctx_, stored_[*owed]), *owed));
}

void Transaction::Discard() {
  // A run record made for a stored file's place alone goes too.
  const bool record_made = run_record_ != nullptr;
  if (record_made) run_record_->Close();
  run_record_.reset();
  if (record_made || !owned_.empty() || pass_ > 0) {
    RemoveOwnedFiles(ctx_.platform, node_, owned_);
  }
  owned_.clear();
}

}  // namespace frq
