// AddCounters: the first step on a node whose lists have no counter fields yet. A run only
// raises fields that a line already has, so every file entry of the listed FILES.BBS lists
// that names a file present in its directory, and has no counter field, is given ZeroCliche.
#ifndef FRQTALLY_FILELIST_ADD_COUNTERS_H_
#define FRQTALLY_FILELIST_ADD_COUNTERS_H_

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "context/run_context.h"

namespace frq {

// The screen column (from 0, a tab reaching the next multiple of 8) at which `position` of
// `line` stands.
size_t ScreenColumn(std::string_view line, size_t position);

// The screen columns where the counter fields of a list open, to find the one most share.
class FieldColumns {
 public:
  // Notes where the counter field of `line` opens, if it is a file entry with one.
  void Add(std::string_view line, const Settings& settings);
  // The column that most fields share, the leftmost of those that share it equally; nothing
  // when no line had a field.
  std::optional<size_t> Usual() const;

 private:
  std::map<size_t, size_t> count_by_column_;
};

// `line` as --add-counters writes it: a file entry whose name (in upper case) is in `files` and
// that has no counter field gets `field` after its name, at screen column `column`: where the
// text after the name stands there, the field goes in front of it; else blanks after the name
// reach the column (one at least), and the text follows the field after one blank. Without a
// column the field follows the name and one blank. Every other line comes back as it is.
std::string WithCounterField(std::string_view line, const std::set<std::string>& files,
                             std::optional<size_t> column, std::string_view field,
                             const Settings& settings);

// Gives every such entry of every listed directory's FILES.BBS the zero cliche, with the same
// safe rewrite and FILES.BAK as a run; a list with nothing to add stays as it is. Shows and logs
// how many lines each list got. Ends the run as RewriteListedDirectories does.
void AddCounters(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_ADD_COUNTERS_H_
