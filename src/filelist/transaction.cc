// Transaction: pending lists, the run record, the commit and its recovery.
#include "filelist/transaction.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "context/path_problem.h"
#include "context/run_step.h"
#include "filelist/field_changes.h"
#include "filelist/list_rewrite.h"
#include "filelist/stored_file.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// How often a list that another program keeps changing is brought up to date at the commit.
constexpr int kSettleTries = 3;

// Locks of the directories `dirs`, taken in the order of their (device, inode).
std::vector<std::unique_ptr<FileLock>> LockDirectories(Platform& platform,
                                                       std::vector<std::string> dirs) {
  std::vector<std::pair<std::pair<uint64_t, uint64_t>, std::string>> order;
  for (std::string& dir : dirs) {
    FileInfo info;
    if (platform.Stat(dir, &info) == 0) order.push_back({{info.device, info.inode}, dir});
  }
  std::sort(order.begin(), order.end());
  std::vector<std::unique_ptr<FileLock>> locks;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && order[i].first == order[i - 1].first) continue;  // listed twice
    bool busy = false;
    locks.push_back(platform.LockFile(order[i].second, true, &busy));
  }
  return locks;
}

// Removes the files `owned`, and the run record unless one of them stands in a directory that
// is gone for now (renamed away, say): then the record stays, so that a later run removes it
// once the directory is back.
void RemoveOwned(Platform& platform, const NodeFiles& node, const std::vector<std::string>& owned) {
  bool directory_gone = false;
  for (const std::string& path : owned) {
    directory_gone |= platform.Remove(path) == kErrorPathNotFound;
  }
  if (!directory_gone) platform.Remove(node.run_record);
}

void RemoveRecordedOwned(Platform& platform, const NodeFiles& node) {
  std::string text;
  if (ReadWholeFile(platform, node.run_record, &text) != 0) return;
  RemoveOwned(platform, node, ParseRunRecord(text).owned);
}

void FinishCommit(RunContext& ctx, const NodeFiles& node, const CommitRecord& record) {
  std::vector<std::string> dirs;
  for (const ListCommit& list : record.lists) dirs.push_back(DirectoryOf(list.pending));
  std::vector<std::unique_ptr<FileLock>> locks = LockDirectories(ctx.platform, dirs);
  RunStep step(ctx, "UpdateFilesBBS");
  for (const ListCommit& list : record.lists) {
    FileInfo directory;
    if (ctx.platform.Stat(DirectoryOf(list.pending), &directory) != 0) {
      ReportNotUpdated(ctx, list.shown, "Its directory is gone since an interrupted run");
      continue;
    }
    try {
      if (ApplyList(ctx, list) == ApplyResult::kChanged) {
        ReportNotUpdated(ctx, list.shown, "Another program changed it after an interrupted run");
      }
    } catch (const RunTimeError&) {
      // A directory removed or made read-only since: its part is dropped, so that it does not
      // block every later run.
      ReportNotUpdated(ctx, list.shown, "The interrupted run's counts for it are dropped");
    }
  }
  for (size_t i = 0; i < record.files.size(); ++i) {
    StoreFile(ctx, node, record.files[i], i, nullptr);
  }
  const std::string text = "Finished the file list update of an interrupted run";
  ctx.console.Write(text);
  ctx.console.LineEnd();
  ctx.log.Line(text);
}

}  // namespace

Transaction::Transaction(RunContext& ctx, std::string records_step, std::string commit_step)
    : ctx_(ctx),
      node_(NodeFilesFor(ctx)),
      records_step_(std::move(records_step)),
      commit_step_(std::move(commit_step)) {}

Transaction::~Transaction() {
  if (committed_) return;
  // A commit record that the rename did not put in place, or only not durably, leaves the run
  // to be undone.
  FileInfo record;
  if (!record_written_ || ctx_.platform.Stat(node_.commit_record, &record) != 0) Discard();
}

void Transaction::OpenRunRecord() {
  if (run_record_ != nullptr) return;
  // It stands beside the event info file: a path there that does not work is named, and the
  // failure is the event info file's step's.
  RunStep step(ctx_, records_step_);
  FailOnPath(ctx_, ctx_.platform.OpenAppend(node_.run_record, &run_record_),
             ctx_.settings.event_info_file, PathKind::kFile, kEventInfoSetting);
}

void Transaction::Own(const std::string& path) {
  OpenRunRecord();
  owned_.push_back(path);
  ThrowIfError(run_record_->Write(FormatOwnedFile(path)));
}

void Transaction::BeginPass(const FreqTally& tally) {
  ++pass_;
  OpenRunRecord();
  ThrowIfError(run_record_->Write(FormatPass(pass_, tally)));
}

void Transaction::NotePassFailed(ListedDirectory directory) {
  passes_failed_.push_back(ListNotUpdated{std::move(directory), ListNotUpdated::kPassFailed});
}

PendingDirectory* Transaction::Find(uint64_t device, uint64_t inode) {
  for (PendingDirectory& directory : directories_) {
    if (directory.dir_device == device && directory.dir_inode == inode) return &directory;
  }
  return nullptr;
}

PendingDirectory& Transaction::Add(PendingDirectory directory) {
  directory.commit.pending = node_.OwnName(directory.directory, "BBS");
  directory.next = node_.OwnName(directory.directory, "NEW");
  Own(directory.commit.pending);
  Own(directory.next);
  directories_.push_back(std::move(directory));
  return directories_.back();
}

void Transaction::DropLast() {
  Hold(directories_.back(), PendingState::kInFile, {});
  directories_.pop_back();
}

size_t Transaction::KeepRoom(const PendingDirectory& directory) const {
  size_t others = kept_bytes_ - directory.text.size();
  return others >= kept_in_all_ ? 0 : std::min(kept_per_list_, kept_in_all_ - others);
}

void Transaction::KeepSaved(PendingDirectory& directory, std::string text) {
  Hold(directory, PendingState::kKeptSaved, std::move(text));
}

void Transaction::KeepAhead(PendingDirectory& directory, std::string text) {
  Hold(directory, PendingState::kKeptAhead, std::move(text));
}

void Transaction::Hold(PendingDirectory& directory, PendingState state, std::string text) {
  kept_bytes_ -= directory.text.size();
  directory.state = state;
  directory.text = state == PendingState::kInFile ? std::string() : std::move(text);
  if (state == PendingState::kInFile) directory.text.shrink_to_fit();
  kept_bytes_ += directory.text.size();
}

int Transaction::WritePending(PendingDirectory& directory, const std::string& text) {
  // The pending file is the run's own, not yet in place: it is written over directly.
  std::unique_ptr<OutputFile> file;
  int error = ctx_.platform.Create(directory.commit.pending, directory.list_info.mode, &file);
  if (error != 0) return error;
  // As for any new list: where the program may not set the owner, the file is its user's.
  file->SetOwner(directory.list_info.owner, directory.list_info.group);
  ThrowIfError(file->Write(text));
  ThrowIfError(file->Close());
  return 0;
}

bool Transaction::Spill(PendingDirectory& directory, const std::string& text) {
  if (WritePending(directory, text) != 0) return false;
  Hold(directory, PendingState::kInFile, {});
  return true;
}

void Transaction::WriteOut(PendingDirectory& directory) {
  if (directory.state != PendingState::kKeptAhead) return;
  ThrowIfError(WritePending(directory, directory.text));
  directory.state = PendingState::kKeptSaved;
}

void Transaction::Store(StoredFile file) {
  if (file.kind == StoredFile::kRequired) {
    OpenRunRecord();
    RunStep step(ctx_, file.proc_name);
    RequiredTarget(ctx_, file);
  }
  stored_.push_back(std::move(file));
}

std::vector<FreqTally> Transaction::PassesOf(const PendingDirectory& directory) {
  std::string text;
  ThrowIfError(ReadWholeFile(ctx_.platform, node_.run_record, &text));
  RunRecord record =
      ParseRunRecord(text, std::set<int>(directory.passes.begin(), directory.passes.end()));
  std::vector<FreqTally> tallies;
  for (int pass : directory.passes) tallies.push_back(record.passes[pass]);
  return tallies;
}

Transaction::Settled Transaction::Settle(PendingDirectory& directory) {
  WriteOut(directory);
  for (int caught_up = 0;; ++caught_up) {
    if (ListInStep(directory.commit)) {
      SyncPending(directory.commit);
      return Settled::kInStep;
    }
    if (caught_up == kSettleTries) return Settled::kKeptChanging;
    const ListCommit& commit = directory.commit;
    if (OnlyGrew(ctx_.platform, commit.list, commit.base, commit.base_hash)) {
      TakeAddedLines(directory.commit);
    } else if (!RedoPasses(directory)) {
      return Settled::kCannotRedo;
    }
  }
}

bool Transaction::ListInStep(const ListCommit& commit) {
  FileInfo now;
  int error = ctx_.platform.Stat(commit.list, &now);
  if (error == kErrorFileNotFound) return true;
  ThrowIfError(error);
  return IdentityOf(now) == commit.base;
}

void Transaction::TakeAddedLines(ListCommit& commit) {
  std::unique_ptr<InputFile> list;
  ThrowIfError(ctx_.platform.OpenRead(commit.list, &list));
  int64_t size = commit.base.size + CarryOver(ctx_, *list, static_cast<uint64_t>(commit.base.size),
                                              commit.pending, false);
  FileInfo now;
  ThrowIfError(list->InfoNow(&now));
  commit.base = IdentityOf(now);
  commit.base.size = size;
  // What the pending list now holds of the other program's: the list up to there.
  commit.base_hash = HashOfStart(ctx_.platform, commit.list, size).value_or(0);
}

bool Transaction::RedoPasses(PendingDirectory& directory) {
  ListCommit& commit = directory.commit;
  // This run's passes, one after the other, on the list as it stands, or the edit the
  // directory was given for that.
  std::vector<FreqTally> tallies;
  if (!directory.edit_again) tallies = PassesOf(directory);
  std::vector<const FreqTally*> passes;
  for (const FreqTally& tally : tallies) passes.push_back(&tally);
  LineEdit edit = directory.edit_again ? directory.edit_again() : PassesEdit(ctx_, passes);
  ReadList read;
  RewriteResult result =
      RewriteList(ctx_, commit.list, directory.next, commit.pending, edit, nullptr, &read);
  if (result != RewriteResult::kDone) {
    ReportListFailure(ctx_, result, commit.shown);
    return false;
  }
  commit.base = IdentityOf(read.info);
  commit.base_hash = read.hash;
  return true;
}

void Transaction::SyncPending(ListCommit& commit) {
  std::unique_ptr<OutputFile> pending;
  ThrowIfError(ctx_.platform.OpenAppend(commit.pending, &pending));
  ThrowIfError(pending->Sync());
  ThrowIfError(pending->Close());
  // Its name too: the commit record names it, and a run that finds the record and no pending
  // list takes the list for one put in place before.
  ThrowIfError(ctx_.platform.SyncDirectory(DirectoryOf(commit.pending)));
  FileInfo made;
  ThrowIfError(ctx_.platform.Stat(commit.pending, &made));
  commit.made = IdentityOf(made);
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

CommitResult Transaction::Commit() {
  CommitResult result;
  result.not_updated = passes_failed_;
  if (ctx_.dry_run) {
    std::vector<ListCommit> lists;
    for (PendingDirectory& directory : directories_) {
      WriteOut(directory);
      lists.push_back(directory.commit);
    }
    ReportDryRun(ctx_, lists, stored_);
    committed_ = true;
    Discard();
    return result;
  }
  RunStep step(ctx_, commit_step_);
  std::vector<std::string> dirs;
  for (const PendingDirectory& directory : directories_) dirs.push_back(directory.directory);
  std::vector<std::unique_ptr<FileLock>> locks = LockDirectories(ctx_.platform, dirs);
  CommitRecord record;
  std::vector<ListedDirectory> in_record;  // the directory of each list of the record
  for (PendingDirectory& directory : directories_) {
    const ListedDirectory listed{directory.commit.shown, directory.dir_device, directory.dir_inode};
    switch (Settle(directory)) {
      case Settled::kInStep:
        record.lists.push_back(directory.commit);
        in_record.push_back(listed);
        break;
      case Settled::kKeptChanging:
        ReportNotUpdated(ctx_, directory.commit.shown, "Another program kept changing it");
        result.not_updated.push_back({listed, ListNotUpdated::kKeptChanging});
        break;
      case Settled::kCannotRedo:
        result.not_updated.push_back({listed, ListNotUpdated::kCannotRedo});
        break;
    }
  }
  std::vector<std::unique_ptr<AtomicFile>> prepared;
  Prepare(&prepared);
  record.files = stored_;
  // Without a list to put in place, the event info file is replaced safely on its own.
  if (!record.lists.empty()) {
    std::string temp = node_.OwnName(DirectoryOf(node_.commit_record), "CMT");
    Own(temp);
    AtomicFile file;
    ThrowIfError(file.Create(ctx_.platform, node_.commit_record, temp, kDefaultFileMode));
    file.writer().Write(FormatCommitRecord(record));
    file.Commit([this] { return record_written_ = true; });
  }
  std::vector<ListChanges> written;  // for a verbose run: of the lists put in place
  for (size_t i = 0; i < record.lists.size(); ++i) {
    // Read while the pending list is still beside FILES.BBS.
    std::optional<ListChanges> changes;
    if (ctx_.verbose) changes = ListChangesOf(ctx_, record.lists[i]);
    if (ApplyList(ctx_, record.lists[i]) == ApplyResult::kDone) {
      result.updated.push_back(in_record[i]);
      if (changes) written.push_back(std::move(*changes));
      continue;
    }
    ReportNotUpdated(ctx_, record.lists[i].shown, "Another program changed it during the update");
    result.not_updated.push_back({in_record[i], ListNotUpdated::kChangedDuringUpdate});
  }
  for (size_t i = 0; i < stored_.size(); ++i) {
    StoreFile(ctx_, node_, stored_[i], i, prepared[i].get());
  }
  if (record_written_) ctx_.platform.Remove(node_.commit_record);
  record_written_ = false;
  committed_ = true;
  Discard();  // what is left: the run record, the pending files of directories dropped
  // Once the commit is done, so that a break while it is shown costs nothing.
  if (ctx_.verbose) ReportWritten(ctx_, written, stored_);
  return result;
}

void Transaction::Discard() {
  // A run record made for a stored file's place alone goes too.
  const bool record_made = run_record_ != nullptr;
  if (record_made) run_record_->Close();
  run_record_.reset();
  if (record_made || !owned_.empty() || pass_ > 0) RemoveOwned(ctx_.platform, node_, owned_);
  owned_.clear();
}

bool InterruptedRunLeft(RunContext& ctx) {
  NodeFiles node = NodeFilesFor(ctx);
  FileInfo info;
  return ctx.platform.Stat(node.commit_record, &info) == 0 ||
         ctx.platform.Stat(node.run_record, &info) == 0;
}

void FinishInterruptedRun(RunContext& ctx) {
  NodeFiles node = NodeFilesFor(ctx);
  std::string text;
  if (ReadWholeFile(ctx.platform, node.commit_record, &text) == 0) {
    std::optional<CommitRecord> record = ParseCommitRecord(text);
    if (record) FinishCommit(ctx, node, *record);
    ctx.platform.Remove(node.commit_record);
  }
  RemoveRecordedOwned(ctx.platform, node);
}

}  // namespace frq
