// The counter field of a FILES.BBS line: reading the old download count out of it, rendering a
// count in the counter template, and rewriting the field of one file entry line from the tally.
#ifndef FRQTALLY_FILELIST_COUNTER_FIELD_H_
#define FRQTALLY_FILELIST_COUNTER_FIELD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "filelist/freq_tally.h"

namespace frq {

// Renders `count` in `dl_counter_mask`: the count's digits are written right-aligned on the
// mask's first lower-case "n", using the places between the mask's first character and the "n";
// a longer count keeps only its last digits. Every other character of the mask stays. A mask
// without an "n", or with the "n" first, comes back unchanged.
std::string FormatCounter(uint16_t count, std::string_view dl_counter_mask);

// Reads the count held in the text of a counter field (the brackets not included): leading
// blanks, an optional "+" or "-", then decimal digits or "$" and hexadecimal digits, and nothing
// after. The value, which must lie in the signed 32-bit range, is taken modulo 65536. Any other
// text, the empty one included, reads as 0.
uint16_t ReadOldCount(std::string_view field_text);

// The name of a file entry line (without its line end): its first word; nothing for a line that
// names no file (a description continuation, a header, a comment).
std::optional<std::string_view> EntryName(std::string_view line);

// Where the counter field of a file entry line opens: the position (from 0) of its left bracket;
// nothing for a line that names no file or has no counter field.
std::optional<size_t> CounterFieldStart(std::string_view line, const Settings& settings);

// Returns `line` (one FILES.BBS line of any length, without its line end) as it is to be written:
// the counter field of a file entry is raised by the entry's count in `tally`, or, with
// force_format, reformatted for a file that was not delivered. Lines that are not file entries,
// entries without a counter field, and entries neither delivered nor reformatted come back as
// they are. Nothing of the line outside the counter field changes.
std::string UpdateEntryLine(std::string_view line, const FreqTally& tally,
                            const Settings& settings);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_COUNTER_FIELD_H_
