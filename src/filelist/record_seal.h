// The seal of a line of the run record or the commit record: a tab and sixteen hexadecimal
// digits of the line's hash, so that a line that was edited, or cut and joined to another, is
// seen when the record is read back. It tells damage from a record the program wrote; it is no
// protection against someone who means to forge a record.
#ifndef FRQTALLY_FILELIST_RECORD_SEAL_H_
#define FRQTALLY_FILELIST_RECORD_SEAL_H_

#include <optional>
#include <string>
#include <string_view>

namespace frq {

// `line` (without its line end) with its seal added.
std::string SealLine(std::string_view line);
// Seals, in place, the line that begins at `start` in `text` and runs to its end.
void SealLineIn(std::string* text, size_t start);

// The line (without its line end) with its seal taken off; nothing when it has no seal, or one
// that does not match what it holds.
std::optional<std::string_view> UnsealLine(std::string_view sealed);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_RECORD_SEAL_H_
