// The counter field of a FILES.BBS line: finding it in a file entry, reading the old download
// count out of it, rendering a count in the counter template, and rewriting the field of one
// file entry line from the tally.
#ifndef FRQTALLY_FILELIST_COUNTER_FIELD_H_
#define FRQTALLY_FILELIST_COUNTER_FIELD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "filelist/freq_tally.h"

namespace frq {

// Renders `count` in `dl_counter_mask`: the count's digits are written right-aligned on the
// mask's first lower-case "n", using the places between the mask's first character and the "n".
// A count with more digits than the mask has places is written whole all the same: the field
// grows by the digits it needs, which take every place and push the rest of the mask to the
// right, while the mask's first character keeps its place. Every other character of the mask
// stays. A mask without an "n", or with the "n" first, has no places and comes back unchanged.
std::string FormatCounter(uint32_t count, std::string_view dl_counter_mask);

// Reads the count held in the text of a counter field (the brackets not included): leading
// blanks, an optional "+" or "-", then decimal digits or "$" and hexadecimal digits, and nothing
// after, of a value in the signed 32-bit range. A value from 0 to kMaxCount is that count; a
// negative one is taken modulo 65536, which gives back the count that a 16-bit counter shown
// with a sign means (-1 reads as 65535). Any other text, the empty one included, reads as 0.
uint32_t ReadOldCount(std::string_view field_text);

// Whether a FILES.BBS line names a file. Empty lines and lines that begin with a blank, a tab,
// ">", ";", "+" or "|" are headers, comments and description continuations.
bool IsFileEntry(std::string_view line);

// Where the name of a file entry ends: at its first blank or tab, or at the end of the line.
size_t EntryNameEnd(std::string_view line);

// Where a counter field stands in a line: from its left bracket up to `end` (one past its last
// character), and the count it holds.
struct CounterField {
  size_t begin = 0;
  size_t end = 0;
  uint32_t count = 0;

  bool operator==(const CounterField&) const = default;
};

// The counter field of a file entry: the first text after the name that opens with the left
// bracket and holds a count. That is, from the left bracket on, text of the shape of the
// counter template (its own characters, and at its digit places the template's fill characters
// followed by digits, which give the count; a count that outgrew the places fills them all and
// goes on in further digits) or the zero cliche itself (count 0); else a left bracket, a text
// that is empty or a number by ReadOldCount's rule, and the right bracket. A left bracket
// without a right bracket after it opens a field only when the rest of the line is such a
// count. Other bracketed words are passed over. Nothing for a line that is no file entry or has
// no counter field.
std::optional<CounterField> FindCounterField(std::string_view line, const Settings& settings);

// Returns `line` (one FILES.BBS line of any length, without its line end) as it is to be written:
// the counter field of a file entry is raised by the entry's count in `tally` (the sum stops at
// kMaxCount), or, with force_format, reformatted with its count for a file that was not
// delivered. Lines that are not file entries, entries without a counter field, and entries
// neither delivered nor reformatted come back as they are. Nothing of the line outside the
// counter field changes.
std::string UpdateEntryLine(std::string_view line, const FreqTally& tally,
                            const Settings& settings);

// The same, for a pass that rewrites only the lines it changes: true, with *edited set to the
// line to write, when the line is to be written otherwise; false leaves *edited as it was.
bool EditEntryLine(std::string_view line, const FreqTally& tally, const Settings& settings,
                   std::string* edited);

// EditEntryLine for a file entry whose name ends at `name_end` (EntryNameEnd) and whose entry
// in the tally is `match` (nullptr: it has none), for a caller that knows them already.
bool EditEntryField(std::string_view line, size_t name_end, const TallyEntry* match,
                    const Settings& settings, std::string* edited);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_COUNTER_FIELD_H_
