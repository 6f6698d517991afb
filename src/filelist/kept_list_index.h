// KeptListIndex: the lines of a list kept in memory between the passes, by the upper-cased
// names of its file entries, so that a pass looks only at the lines it may change: the lines
// its tally names, and the lines that a pass changes without a delivery (a counter that
// FORCEFORMAT writes otherwise). Made when a pass first works on the kept text and kept true
// as the passes splice it.
#ifndef FRQTALLY_FILELIST_KEPT_LIST_INDEX_H_
#define FRQTALLY_FILELIST_KEPT_LIST_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "filelist/freq_tally.h"
#include "filelist/list_rewrite.h"

namespace frq {

class KeptListIndex {
 public:
  // Indexes `text` for passes with `settings`. The index stays not ready when the text is not
  // line for line what a rewrite makes of it (every line ended by the line end its first line
  // decides, no Ctrl-Z): a pass over such a text changes line ends as well, which only
  // FindKeptListEdit finds.
  void Build(std::string_view text, const Settings& settings);
  bool ready() const { return ready_; }
  // Forgets the text (it was replaced).
  void Clear();

  // What FindKeptListEdit finds in `text` (the indexed text) with PassChange of `tally`; the
  // line of each splice goes to *lines, in the same order.
  KeptListEdit FindEdit(std::string_view text, const FreqTally& tally, const Settings& settings,
                        std::vector<uint32_t>* lines);

  // Keeps the index true after the splices of `edit`, found by FindEdit on the lines `lines`,
  // were made: `text` is the text they made. The index is no longer ready when a new line is
  // not what a rewrite would make of it either.
  void Spliced(std::string_view text, const KeptListEdit& edit, const std::vector<uint32_t>& lines,
               const Settings& settings);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The line `i` of `text`, without its line end.
  std::string_view Line(std::string_view text, uint32_t i) const {
    return text.substr(begins_[i], begins_[i + 1] - begins_[i] - line_end_.size());
  }
  // The slot of `name` (whose TallyNameHash is `hash`) in slots_, or the empty slot where it
  // would go.
  size_t SlotOf(std::string_view name, uint64_t hash) const;
  // Notes whether line `i` (its text `line`) is one a pass changes without a delivery.
  void NoteChangedAlone(uint32_t i, std::string_view line, const Settings& settings);

  bool ready_ = false;
  std::string_view line_end_;   // "\n" or "\r\n"
  std::vector<size_t> begins_;  // where each line begins, and the end of the text
  std::vector<std::string> names_;
  std::vector<uint32_t> first_line_;   // of each name: its first line
  std::vector<uint32_t> next_line_;    // of each line: the next line of its name, or kNone
  std::vector<uint32_t> name_end_;     // of each line: where the name of a file entry ends
  std::vector<uint32_t> slots_;        // name number + 1, or 0 for an empty slot
  std::vector<char> changed_alone_;    // of each line: a pass changes it without a delivery
  std::vector<uint32_t> alone_lines_;  // those lines, in order
  // FindEdit's lines to look at, each with the number of its entry in the tally (kNone for
  // none); kept between the passes for its memory.
  std::vector<std::pair<uint32_t, uint32_t>> visit_;
};

}  // namespace frq

#endif  // FRQTALLY_FILELIST_KEPT_LIST_INDEX_H_
