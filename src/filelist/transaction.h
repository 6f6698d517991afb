// Transaction: a run's changes to the node's files, made at once when the run ends. Each pass
// of the tally writes the new list of every directory whose list it changes to a pending file of
// the run's own beside that list (not synced; a later pass reads it instead of FILES.BBS); a
// list the run leaves as it is gets no pending file at all. FILES.BBS, FILES.BAK and the event
// info file stay as they are until Commit:
// 1. it locks the directory of every list to commit (and no other), in the order of (device,
//    inode), so that two nodes sharing areas cannot deadlock; a list another program (or node)
//    changed during the run gets this run's passes (or the directory's edit_again) again on what
//    it holds now, or, when it only grew, the added lines;
// 2. it syncs every pending list and its directory, and prepares the event info file;
// 3. it writes and syncs the commit record (run_record.h) and its directory;
// 4. it puts every list in place (ApplyList, list_apply.h), then stores the event info file and
//    the resume hint, and removes both records.
// A run that ends before step 3 applies nothing: Discard (or the object going) removes its
// pending files, and so does the next run of the node, from the run record, when the run was
// killed. A run that ends after step 3 is finished by the next run (FinishInterruptedRun).
// Every file in an area is reached through the directory that holds it (list_file.h).
#ifndef FRQTALLY_FILELIST_TRANSACTION_H_
#define FRQTALLY_FILELIST_TRANSACTION_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "context/run_context.h"
#include "filelist/commit_result.h"
#include "filelist/freq_tally.h"
#include "filelist/kept_list_index.h"
#include "filelist/list_file.h"
#include "filelist/list_rewrite.h"
#include "filelist/node_files.h"
#include "filelist/owed_counts.h"
#include "filelist/run_record.h"
#include "platform/atomic_file.h"

namespace frq {

// Where the pending list of a directory stands between the passes.
enum class PendingState {
  kInFile,     // in the pending file alone
  kKeptSaved,  // kept in memory, and the pending file holds the same
  kKeptAhead,  // kept in memory, ahead of the pending file (an earlier pass's list)
};

// One directory with a pending list in this run.
struct PendingDirectory {
  ListCommit commit;  // the list (links followed), and the pending list beside it
  std::string next;   // where a pass writes the new list before it replaces the pending one
  // The owner the list must have whenever it is read (ListPlace).
  std::optional<uint32_t> list_owner;
  FileInfo list_info;     // FILES.BBS as first read: its identity, mode, owner and group
  std::string directory;  // the listed directory (a Linux path)
  uint64_t dir_device = 0, dir_inode = 0;
  std::vector<int> passes;  // the passes that the pending list holds, in order
  // For a list another program rewrote during the run: the edit to make again on it as it
  // stands then (open, read from its start). Without one, the run's passes are made again.
  std::function<LineEdit(InputFile& list)> edit_again;
  // The pending list's text while the run keeps it in memory: a pass after the first works on
  // it, and the pending file gets it when it is written out (WriteOut).
  PendingState state = PendingState::kInFile;
  std::string text;
  // The lines of `text` by their names, for the passes that edit it where it is kept; cleared
  // whenever the text is replaced.
  KeptListIndex index;
  bool kept() const { return state != PendingState::kInFile; }
  ListPlace place() const { return ListPlace{commit.list, list_owner}; }
  // The directory that holds the list and the pending one.
  std::string home() const { return DirectoryOf(commit.list); }
};

class Transaction {
 public:
  // `records_step` is the CurrentProcName of a failure to make the run record beside the
  // event info file: the step of the event info file itself. `commit_step` is that of the
  // commit's own work on the lists and the records.
  explicit Transaction(RunContext& ctx, std::string records_step = "UpdateFilesBBS",
                       std::string commit_step = "UpdateFilesBBS");
  ~Transaction();  // Discard, unless the commit has got so far that the next run finishes it
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Makes the run record beside the event info file, unless it is made already; the passes
  // and every file the run makes are noted in it. A path there that does not work is named and
  // ends the run, in the records' step.
  void OpenRunRecord();
  // Starts the next pass (numbered from 1) with `tally`, which the run record keeps.
  void BeginPass(const FreqTally& tally);
  int pass() const { return pass_; }
  // Notes that this pass could not update the list of `directory` (reported): its counts of the
  // pass are owed to it (KeepOwedCounts), as the commit's result tells.
  void NotePassFailed(ListedDirectory directory);
  // Whether a pass of this run could not update the list of the directory (`device`, `inode`).
  bool PassFailedOn(uint64_t device, uint64_t inode) const;

  // The pending list of the listed directory (`device`, `inode`), or nullptr when this run has
  // none there yet.
  PendingDirectory* Find(uint64_t device, uint64_t inode);
  // Whether a pending list of this run is made from the list file (`device`, `inode`): another
  // listed directory leads to the same list.
  bool HasList(uint64_t device, uint64_t inode) const;
  // Takes in a directory, its list_info and commit.list set; its pending files (beside the list)
  // are noted in the run record before they are made.
  PendingDirectory& Add(PendingDirectory directory);
  // Gives up the directory that Add took in last, whose first pending list could not be made.
  void DropLast();

  // How many bytes of the list of `directory` (of a list not taken in yet, without one) the run
  // may keep in memory now, besides what the other lists keep there: at most 8 MiB a list and
  // 64 MiB for all lists together, unless set_memory_limits says otherwise.
  size_t KeepRoom(const PendingDirectory& directory) const;
  size_t KeepRoom() const { return KeepRoom(PendingDirectory{}); }
  void set_memory_limits(size_t per_list, size_t in_all) {
    kept_per_list_ = per_list;
    kept_in_all_ = in_all;
  }
  // Keeps `text` in memory as the directory's pending list from now on, ahead of its pending
  // file, which WriteOut brings up to it.
  void KeepAhead(PendingDirectory& directory, std::string text);
  // The same for the directory's kept text edited where it is (it held `size_before` bytes).
  void KeptAheadInPlace(PendingDirectory& directory, size_t size_before);
  // Writes `text` as the directory's pending list to its pending file in `home`, the directory
  // of its list (not synced), and keeps it in memory as well when `keep` (else no longer);
  // false, with nothing changed, when the new file cannot be created.
  bool Save(PendingDirectory& directory, std::string text, Directory& home, bool keep);
  // Writes a pending list kept in memory to its pending file (a new file, renamed over it), if
  // it does not hold it yet; nothing is synced. A failure ends the run.
  void WriteOut(PendingDirectory& directory, Directory& home);

  // A small file that the commit stores (the event info file, the resume hint). The place of
  // a required one is checked at once, in its own step, so that a place that does not work
  // ends the run there, before a pass is made for nothing: the run record is made beside the
  // event info file (a path that does not work is named), and the file must be one that may
  // be replaced (else run-time error 5).
  void Store(StoredFile file);

  // What Commit would change: every directory with a pending list, and every file to store.
  const std::deque<PendingDirectory>& directories() const { return directories_; }
  const std::vector<StoredFile>& stored_files() const { return stored_; }

  // Has the commit store the node's owed counts (owed_counts.h): `owed`, what the node owes
  // already, and what the lists of this run could not take. Without it nothing is owed, and the
  // counts a list could not take are only told in the result. With `store_always`, the file is
  // stored even when no list fails (a commit that pays what was owed); else only then.
  void KeepOwedCounts(OwedCounts owed, bool store_always);

  // Makes the run's changes, as described above, and tells what became of each list. A failure
  // ends the run: before the commit record is in place with nothing applied, after it with the
  // rest left to the next run. In a dry run it shows what it would change instead
  // (ReportDryRun), applies nothing, and tells only the lists the passes failed on; in a
  // verbose run it shows, once done, what it changed (ReportWritten).
  CommitResult Commit();
  // Removes everything the run made and applies nothing. Never throws.
  void Discard();

 private:
  // What Settle made of a directory's pending list.
  enum class Settled {
    kInStep,        // made from FILES.BBS as it stands (or was, if it is gone), and synced
    kKeptChanging,  // another program changed the list again each time it was caught up with
    kCannotRedo,    // the passes could not be made again on the changed list (reported)
    kNotOwn,        // another file has taken the place of the run's pending list
  };

  // Holds `text` in memory for the directory, in `state`; the memory of kInFile is given back.
  void Hold(PendingDirectory& directory, PendingState state, std::string text);
  void Own(const std::string& path);
  // Writes `text` over the directory's pending file in `home` (not synced), which then holds
  // what the run holds of it; returns the error of the file's creation, and a later failure
  // ends the run.
  int WritePending(PendingDirectory& directory, const std::string& text, Directory& home);
  // Opens the directories of the lists to commit (into *open, each once) and locks them; *homes
  // gets the directory of each index of directories_. The locks must go before the directories.
  void OpenHomes(std::vector<std::unique_ptr<Directory>>* open, std::vector<Directory*>* homes,
                 std::vector<std::unique_ptr<FileLock>>* locks);
  // Brings the directory's pending list up to FILES.BBS as it stands now and syncs it: catches
  // up with a list another program changed meanwhile, up to kSettleTries times.
  Settled Settle(PendingDirectory& directory, Directory& home);
  // Whether FILES.BBS is the list the pending one was last made from, or gone (then it is put
  // back with what the run made of it).
  bool ListInStep(const ListCommit& commit, Directory& home);
  // Catches up with the open `list`, which another program only added lines to: the pending
  // list gets them. False when the pending list is no longer the run's own.
  bool TakeAddedLines(ListCommit& commit, Directory& home, InputFile& list);
  // Catches up with a list another program changed otherwise: the run's passes, or the
  // directory's edit_again, made again on the open `list` (nullptr: it could not be opened).
  // False when that cannot be done (reported).
  bool RedoPasses(PendingDirectory& directory, Directory& home, InputFile* list);
  // Syncs the pending list and its directory, and notes the file it is. False when it is no
  // longer the run's own.
  bool SyncPending(ListCommit& commit, Directory& home);
  // Tallies of the passes `passes`, read back from the run record.
  std::vector<FreqTally> PassesOf(const std::vector<int>& passes);
  void Prepare(std::vector<std::unique_ptr<AtomicFile>>* prepared);
  // Adds to the owed counts, when they are kept, what the passes `passes` counted for the list
  // of `shown`, read back from the run record.
  void Owe(const std::string& shown, const std::vector<int>& passes);
  // Puts the owed counts among the files to store, or brings them up to date there, when they
  // are kept and there is cause (`owed_more`, or store_always); returns their index in stored_.
  std::optional<size_t> StoreOwed(bool owed_more);
  // Brings the owed counts among the files to store up to date after lists the commit could
  // not put in place: their file is made again when it is stored (nullptr in *prepared).
  void ReprepareOwed(std::vector<std::unique_ptr<AtomicFile>>* prepared);
  CommitResult CommitDryRun(CommitResult result);

  RunContext& ctx_;
  NodeFiles node_;
  std::string records_step_;
  std::string commit_step_;
  int pass_ = 0;
  std::string pass_line_;  // the run record's line of the pass, its room kept for the next
  std::deque<PendingDirectory> directories_;
  // The index in directories_ by the listed directory's, and by the list's, device and inode.
  std::map<std::pair<uint64_t, uint64_t>, size_t> by_directory_, by_list_;
  size_t kept_bytes_ = 0;  // of the lists kept in memory
  size_t kept_per_list_ = size_t{8} << 20;
  size_t kept_in_all_ = size_t{64} << 20;
  std::vector<StoredFile> stored_;
  std::vector<ListNotUpdated> passes_failed_;
  std::optional<OwedCounts> owed_;  // the node's owed counts, when the commit keeps them
  bool owed_always_ = false;
  std::vector<std::string> owned_;
  std::unique_ptr<OutputFile> run_record_;
  bool record_written_ = false;  // the commit record is in place
  bool committed_ = false;
};

// Run once the node's lock is held, before the mailer log is read: finishes the commit of an
// interrupted run (one console and activity-log line says so; a list another program, or
// another node, changed since gets that run's passes again from the run record, as the commit
// itself does; a directory whose part cannot be finished is reported and its part dropped),
// and removes what a run that did not get to its commit left. A record that cannot be read
// whole stops the run before anything is changed, naming it and what to do. A failure to store
// the event info file ends the run, and the record stays for the next one.
void FinishInterruptedRun(RunContext& ctx);

// Whether an interrupted run of the node left a commit to finish or files to remove, which
// FinishInterruptedRun would see to.
bool InterruptedRunLeft(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_TRANSACTION_H_
