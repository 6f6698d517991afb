// The two records a run keeps beside the event info file, so that whatever stops it, the next
// run of the node knows what it left:
// - the run record (the event info file's name with ".run" added), written while the run goes:
//   every file of the program's own that the run makes (each noted before it is made), and the
//   entries of every pass of the tally, so that the passes can be applied again to a list that
//   another program changed meanwhile. A run that ends before its commit is undone by removing
//   those files.
// - the commit record (".commit" added), written and synced once the run's new lists are on
//   disk: every list to put in place and every small file to store. A run that finds it
//   finishes that commit.
// Both are text, one entry a line, fields separated by tabs; a field has "%", tab, CR and LF
// written as "%" and two hexadecimal digits. Every line ends with its seal (record_seal.h), and
// the commit record's end line gives the number of its entries, so that a record that was
// edited or cut is seen as damaged.
#ifndef FRQTALLY_FILELIST_RUN_RECORD_H_
#define FRQTALLY_FILELIST_RUN_RECORD_H_

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/freq_tally.h"
#include "platform/platform.h"

namespace frq {

// The identity of a file: which file it is, and whether it was written since.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  int64_t size = 0, mtime_ns = 0;
  bool SameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const FileInfo& info);

// One directory's part of a commit.
struct ListCommit {
  std::string shown;    // the directory as the directory list names it, with its backslash
  std::string list;     // its FILES.BBS, links followed
  std::string pending;  // the run's new list beside it
  // The run's other name beside the list, which holds the old list from just before the new one
  // replaces it until the lines another program added to it meanwhile are carried over.
  std::string kept;
  std::string backup;  // FILES.BAK
  bool keep_backup = false;
  FileIdentity base;       // the FILES.BBS the new list was made from
  uint64_t base_hash = 0;  // of its content
  FileIdentity made;       // the new list itself
  // The passes the new list holds, in order (none for a list of --add-counters), and the owner
  // the list must have whenever it is read (ListPlace): what a run that finishes the commit on a
  // list another program changed meanwhile needs to make those passes again.
  std::vector<int> passes;
  std::optional<uint32_t> owner;
  bool operator==(const ListCommit&) const = default;
};

// A small file of the node that a commit stores (the event info file, the resume hint).
struct StoredFile {
  enum Kind { kRequired, kOptional };
  Kind kind = kRequired;  // a failure ends the run / only drops the file
  std::string proc_name;  // CurrentProcName while it is stored
  std::string path;
  std::string content;
  bool operator==(const StoredFile&) const = default;
};

struct CommitRecord {
  std::vector<ListCommit> lists;
  std::vector<StoredFile> files;
  bool operator==(const CommitRecord&) const = default;
};

std::string FormatCommitRecord(const CommitRecord& record);
// Nothing when the text is not a whole commit record: empty, cut short, or with a line that
// was edited, taken out or added.
std::optional<CommitRecord> ParseCommitRecord(std::string_view text);

// Lines of the run record: a file of the program's own, and pass `number` of the tally.
std::string FormatOwnedFile(const std::string& path);
std::string FormatPass(int number, const FreqTally& tally);
// The same line written into `line` (what it held is replaced), so that a kept buffer's room
// is reused from one pass to the next.
void FormatPass(int number, const FreqTally& tally, std::string* line);

struct RunRecord {
  std::vector<std::string> owned;   // in the order they were noted
  std::map<int, FreqTally> passes;  // only those asked for
  bool damaged = false;             // a whole line that the program did not write so
};
// Reads what the run record's text holds; a last line without its line end (the run was
// stopped while it was written) is passed over. Only the passes in `wanted` are kept. A whole
// line whose seal does not match, or that is no entry, makes it damaged: it is read up to
// there.
RunRecord ParseRunRecord(std::string_view text, const std::set<int>& wanted = {});

// One line of `fields` as the records write it, sealed, and the fields of such a line (without
// its line end) read back: nothing when one is damaged or its seal does not match.
std::string RecordLine(const std::vector<std::string>& fields);
std::optional<std::vector<std::string>> RecordFields(std::string_view line);
// A number field of a record line: the whole field, in decimal; false when it is none.
template <typename T>
bool RecordNumber(const std::string& text, T* value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Reads the whole file into *content; returns an error number or 0.
int ReadWholeFile(Platform& platform, const std::string& path, std::string* content);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_RUN_RECORD_H_
