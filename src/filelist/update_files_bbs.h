// UpdateFilesBBS: writes the counts of FreqTally into the FILES.BBS list of every directory
// named in the file-request directory list, then empties the tally. The first pass of a run
// keeps each old list as FILES.BAK. A list is replaced safely: the new one is written to
// FRQTY$!$.TMP beside it, flushed to disk and renamed over FILES.BBS, so FILES.BBS is complete
// at every moment, and keeps its permission bits and its line-end style. A list that another
// program changes while it is rewritten is read and rewritten again (three tries, then it is
// left as the other program made it, with a message), so that no line of the other program is
// lost.
#ifndef FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
#define FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/run_context.h"
#include "filelist/freq_tally.h"

namespace frq {

// The line to write in place of `line` when a list is rewritten.
using LineEdit = std::function<std::string(std::string_view line)>;

// How the lists of all listed directories are rewritten.
struct ListRewrite {
  // The edit of the list at the Linux path `list` in the listed directory `linux_dir`; asked
  // for before every try at rewriting it, so that it may read the list first.
  std::function<LineEdit(const std::string& linux_dir, const std::string& list)> edit_for;
  // The old lists are kept as FILES.BAK.
  bool keep_backups = true;
  // A list that the edit leaves as it is stays in place, and so does its FILES.BAK.
  bool skip_unchanged = false;
};

// What the rewrite did in one listed directory.
struct ListOutcome {
  std::string directory;                      // as listed, with its final separator
  std::pair<uint64_t, uint64_t> identity;     // its device and inode
  bool failed = false;        // the list could not be read or replaced (reported)
  size_t changed_lines = 0;   // lines the edit changed in the list now in place
};

// Rewrites FILES.BBS in every directory of the directory list, in the order listed, the safe
// way (see above), and says what it did in each. A directory listed again (under another
// spelling, say) is rewritten at its first line only. Ends the run with exit code 2
// when the directory list cannot be opened, and with a run-time error when a directory cannot be
// entered (3, or 15 for a drive without a mapping) or a file operation fails.
std::vector<ListOutcome> RewriteListedDirectories(RunContext& ctx, const ListRewrite& rewrite);

// One pass over all listed directories with the entries of `tally`, which it then empties,
// adding their number to ctx.freqed_total. *first_update_pass tells the run's first pass and
// is No afterwards. Ends the run with exit code 2 when the directory list cannot be opened,
// and with a run-time error when a directory cannot be entered (3, or 15 for a drive without
// a mapping) or a file operation fails.
void UpdateFilesBBS(RunContext& ctx, FreqTally& tally, bool* first_update_pass);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_UPDATE_FILES_BBS_H_
