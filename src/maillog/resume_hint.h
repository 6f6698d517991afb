// The resume hint: a small file of the program's own beside the event info file (its name with
// ".hint" added) that tells where in the mailer log the last stored event stands, so that the
// next run can search from there instead of from the start of the log. It is only a hint: when
// the log is not the same file (device, inode and a fingerprint of its first kilobyte), is
// shorter than it was, the stored keys differ from the event info file's, or the line at the
// stored place no longer carries those keys, the whole log is searched as always.
#ifndef FRQTALLY_MAILLOG_RESUME_HINT_H_
#define FRQTALLY_MAILLOG_RESUME_HINT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "maillog/log_line.h"
#include "platform/platform.h"

namespace frq {

struct ResumeHint {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t fingerprint_size = 0;  // how many leading bytes of the log the fingerprint covers
  uint64_t fingerprint = 0;
  uint64_t log_size = 0;
  uint64_t line_start = 0;  // where the reading of the last event line began
  uint64_t line_after = 0;  // just after its line end
  uint64_t line_number = 0;
  EventKeys keys;
  bool operator==(const ResumeHint&) const = default;
};

// The hint of the `log_index`-th log (from 0) beside the event info file `event_info_path`:
// LOGEVENT.DAT.hint for the first log, LOGEVENT.DAT.hint2 for the second, and so on.
std::string HintPathFor(const std::string& event_info_path, size_t log_index);

// The hint's text, and the hint read back from it (nothing when it is damaged).
std::string FormatResumeHint(const ResumeHint& hint);
std::optional<ResumeHint> ParseResumeHint(std::string_view text);

// The fingerprint of the first `size` bytes of the open log, which is left where it was read.
// Nothing when the log is shorter.
std::optional<uint64_t> Fingerprint(InputFile& log, uint64_t size);

// The hint at `hint_path` when it is one for the `stored` keys; nothing when it cannot be read or
// is damaged. Never ends the run.
std::optional<ResumeHint> ReadResumeHint(Platform& platform, const std::string& hint_path,
                                         const EventKeys& stored);

// The bytes [start, after) of the open `file` (at most a mebibyte), or nothing when it does not
// hold them. Seeks in `file`, whose position is then undefined.
std::optional<std::string> TextAt(InputFile& file, uint64_t start, uint64_t after);

// Whether the open `file` holds what `hint` says of the log it was made for: at least its size,
// the fingerprint of its start, and the hinted line with the hint's keys; with `same_file`, it
// is that very file too (its device and inode). Reads and seeks in `file`, whose position is
// then undefined. A file that cannot be read does not fit.
bool HintFits(const ResumeHint& hint, InputFile& file, bool same_file);

// The hint for the open `log` when it is still good for `stored` keys: read from `hint_path` and
// checked against the log as described above (HintFits, the same file). Reads and seeks in
// `log`, whose position is then undefined. Never ends the run; a hint that cannot be read or
// checked is simply not used.
std::optional<ResumeHint> UsableResumeHint(Platform& platform, const std::string& hint_path,
                                           InputFile& log, const EventKeys& stored);

// How many leading bytes of a log of `log_size` bytes the fingerprint covers.
uint64_t FingerprintSizeFor(uint64_t log_size);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_RESUME_HINT_H_
