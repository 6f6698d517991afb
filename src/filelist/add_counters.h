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

// Where --add-counters puts the new fields of a list: in the column where most of its fields
// open; in a list without fields, where each line's description starts, or for a line without
// one, in the column where most descriptions start.
struct FieldPlace {
  std::optional<size_t> field_column;
  std::optional<size_t> description_column;
};

// The screen columns where the counter fields of a list open, and where the descriptions of the
// file entries without one start, to find the ones most share.
class FieldColumns {
 public:
  // Notes where the counter field of `line` opens, if it is a file entry with one, or else
  // where the text after its name starts.
  void Add(std::string_view line, const Settings& settings);
  // The column that most fields share, the leftmost of those that share it equally; nothing
  // when no line had a field.
  std::optional<size_t> Usual() const;
  // The place for new fields: Usual(), and the column most descriptions share.
  FieldPlace Place() const;

 private:
  std::map<size_t, size_t> count_by_column_;
  std::map<size_t, size_t> descriptions_by_column_;
};

// `line` as --add-counters writes it: a file entry whose name (in upper case) is in `files` and
// that has no counter field gets `field` after its name, and the text after the name follows
// the field after one blank. With a field column, the field stands there: where the text after
// the name stands there, in front of it, with the blanks and tabs before it; else blanks after
// the name reach the column (one at least). Without one, the field takes the place where the
// text after the name starts, so that the blanks and tabs before it stay; a line without such a
// text gets blanks up to the description column (one at least). Every other line comes back as
// it is.
std::string WithCounterField(std::string_view line, const std::set<std::string>& files,
                             const FieldPlace& place, std::string_view field,
                             const Settings& settings);

// Gives every such entry of every listed directory's FILES.BBS the zero cliche, with the same
// safe rewrite and FILES.BAK as a run; a list with nothing to add stays as it is. Shows and logs
// how many lines each list got. Ends the run as RewriteListedDirectories does.
void AddCounters(RunContext& ctx);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_ADD_COUNTERS_H_
