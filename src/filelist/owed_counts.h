// OwedCounts: the counts that lists of the node could not take (a list that could not be opened
// or written, or that another program kept changing), per list and file name, until a later
// run can write the list. They are kept in a small file beside the event info file (its name
// with ".owed" added), which a commit stores together with the event: a count is either still
// after the stored event in the mailer log, or owed, or in the list, never two of these.
//
// The file is text: a first line "frqtally-owed 1", then one line for each list owed counts:
// the directory as the directory list names it (with its backslash), then each file name and
// its count, fields as the run record writes them, each line sealed (record_seal.h).
#ifndef FRQTALLY_FILELIST_OWED_COUNTS_H_
#define FRQTALLY_FILELIST_OWED_COUNTS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "context/run_context.h"
#include "filelist/freq_tally.h"
#include "filelist/node_files.h"
#include "filelist/run_record.h"

namespace frq {

class OwedCounts {
 public:
  // The counts of each file name, by the directory whose list is owed them.
  using Lists = std::map<std::string, std::map<std::string, uint32_t>>;

  // Adds the counts of `tally` to what the list of `shown` is owed; a sum stops at kMaxCount.
  void Add(const std::string& shown, const FreqTally& tally);
  // The counts owed to the list of `shown`, as a tally (empty when none).
  FreqTally TallyOf(const std::string& shown) const;
  const Lists& lists() const { return lists_; }
  bool empty() const { return lists_.empty(); }

  // The file's text, and the counts read back from it: nothing when it is damaged.
  std::string Format() const;
  static std::optional<OwedCounts> Parse(std::string_view text);

 private:
  Lists lists_;
};

// The counts the node owes, read from its file: nothing when there is no file. A file that
// cannot be read ends the run with the error of the read, a damaged one with run-time error 106.
std::optional<OwedCounts> ReadOwedCounts(RunContext& ctx, const NodeFiles& node);
// What the run says of a damaged file of owed counts, shown as `file`: that it stops there, and
// what the sysop can do about it.
std::string OwedCountsDamagedText(const std::string& file);

// Tells that `lists` lists could not be updated and keep their counts for the next run (none:
// nothing), and makes the run end with exit code 1.
void ReportCountsKept(RunContext& ctx, size_t lists);

// The node's file of owed counts holding `owed`, as a commit stores it, in the step `proc_name`.
StoredFile OwedCountsFile(const NodeFiles& node, const OwedCounts& owed, std::string proc_name);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_OWED_COUNTS_H_
