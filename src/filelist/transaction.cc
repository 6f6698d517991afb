// Transaction: the pending lists between the passes, and the run record (the commit and the
// recovery are transaction_commit.cc's).
#include "filelist/transaction.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "context/path_problem.h"
#include "context/run_step.h"
#include "filelist/stored_file.h"
#include "platform/run_end.h"

namespace frq {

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
  // A record that an earlier run left (its files in a directory that could not be opened then)
  // names files that this run removes as well.
  std::string left;
  const int error = ReadWholeFile(ctx_.platform, node_.run_record, &left);
  if (error != kErrorFileNotFound && error != kErrorPathNotFound) ThrowIfError(error);
  std::vector<std::string> earlier = ParseRunRecord(left).owned;
  owned_.insert(owned_.begin(), earlier.begin(), earlier.end());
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
  FormatPass(pass_, tally, &pass_line_);
  ThrowIfError(run_record_->Write(pass_line_));
}

void Transaction::NotePassFailed(ListedDirectory directory) {
  passes_failed_.push_back(
      ListNotUpdated{std::move(directory), ListNotUpdated::kPassFailed, pass_});
}

bool Transaction::PassFailedOn(uint64_t device, uint64_t inode) const {
  return std::any_of(passes_failed_.begin(), passes_failed_.end(), [&](const ListNotUpdated& l) {
    return l.directory.device == device && l.directory.inode == inode;
  });
}

PendingDirectory* Transaction::Find(uint64_t device, uint64_t inode) {
  auto found = by_directory_.find({device, inode});
  return found == by_directory_.end() ? nullptr : &directories_[found->second];
}

bool Transaction::HasList(uint64_t device, uint64_t inode) const {
  return by_list_.contains({device, inode});
}

PendingDirectory& Transaction::Add(PendingDirectory directory) {
  // Beside the list, where it is renamed over it: in the directory a symbolic link leads to,
  // for a list that is one.
  directory.commit.pending = node_.OwnNameFor(directory.commit.list, "BBS");
  directory.next = node_.OwnNameFor(directory.commit.list, "NEW");
  Own(directory.commit.pending);
  Own(directory.next);
  by_directory_[{directory.dir_device, directory.dir_inode}] = directories_.size();
  by_list_[{directory.list_info.device, directory.list_info.inode}] = directories_.size();
  directories_.push_back(std::move(directory));
  return directories_.back();
}

void Transaction::DropLast() {
  PendingDirectory& last = directories_.back();
  Hold(last, PendingState::kInFile, {});
  by_directory_.erase({last.dir_device, last.dir_inode});
  by_list_.erase({last.list_info.device, last.list_info.inode});
  directories_.pop_back();
}

size_t Transaction::KeepRoom(const PendingDirectory& directory) const {
  size_t others = kept_bytes_ - directory.text.size();
  return others >= kept_in_all_ ? 0 : std::min(kept_per_list_, kept_in_all_ - others);
}

void Transaction::KeepAhead(PendingDirectory& directory, std::string text) {
  Hold(directory, PendingState::kKeptAhead, std::move(text));
}

void Transaction::KeptAheadInPlace(PendingDirectory& directory, size_t size_before) {
  kept_bytes_ = kept_bytes_ - size_before + directory.text.size();
  directory.state = PendingState::kKeptAhead;
}

void Transaction::Hold(PendingDirectory& directory, PendingState state, std::string text) {
  kept_bytes_ -= directory.text.size();
  directory.index.Clear();
  directory.state = state;
  directory.text = state == PendingState::kInFile ? std::string() : std::move(text);
  if (state == PendingState::kInFile) directory.text.shrink_to_fit();
  kept_bytes_ += directory.text.size();
}

int Transaction::WritePending(PendingDirectory& directory, const std::string& text,
                              Directory& home) {
  // A new file of the run's own, renamed over the pending one: whatever has the pending name by
  // now (a link, a file of another user) is replaced, never written into.
  AtomicFile file;
  file.set_durable(false);  // the commit syncs it, once
  const FileInfo& list = directory.list_info;
  if (int error = file.Create(ctx_.platform, home, NameOf(directory.commit.pending),
                              NameOf(directory.next), list.mode, &list)) {
    return error;
  }
  file.writer().Write(text);
  file.Commit();
  directory.commit.made = IdentityOf(file.made());
  return 0;
}

bool Transaction::Save(PendingDirectory& directory, std::string text, Directory& home, bool keep) {
  if (WritePending(directory, text, home) != 0) return false;
  Hold(directory, keep ? PendingState::kKeptSaved : PendingState::kInFile, std::move(text));
  return true;
}

void Transaction::WriteOut(PendingDirectory& directory, Directory& home) {
  if (directory.state != PendingState::kKeptAhead) return;
  ThrowIfError(WritePending(directory, directory.text, home));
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

std::vector<FreqTally> Transaction::PassesOf(const std::vector<int>& passes) {
  std::string text;
  ThrowIfError(ReadWholeFile(ctx_.platform, node_.run_record, &text));
  RunRecord record = ParseRunRecord(text, std::set<int>(passes.begin(), passes.end()));
  std::vector<FreqTally> tallies;
  for (int pass : passes) {
    // A pass that cannot be read back as it was written would be lost on the list: the run
    // ends before its commit instead, and the next run counts it again.
    auto found = record.passes.find(pass);
    if (record.damaged || found == record.passes.end()) throw RunTimeError{kErrorDiskRead};
    tallies.push_back(std::move(found->second));
  }
  return tallies;
}

void Transaction::KeepOwedCounts(OwedCounts owed, bool store_always) {
  owed_ = std::move(owed);
  owed_always_ = store_always;
}

void Transaction::Owe(const std::string& shown, const std::vector<int>& passes) {
  if (!owed_ || passes.empty()) return;
  for (const FreqTally& tally : PassesOf(passes)) owed_->Add(shown, tally);
}

std::optional<size_t> Transaction::StoreOwed(bool owed_more) {
  if (!owed_ || (!owed_more && !owed_always_)) return std::nullopt;
  StoredFile file = OwedCountsFile(node_, *owed_, commit_step_);
  for (size_t i = 0; i < stored_.size(); ++i) {
    if (stored_[i].path != file.path) continue;
    stored_[i] = std::move(file);
    return i;
  }
  stored_.push_back(std::move(file));
  return stored_.size() - 1;
}

}  // namespace frq
