// The event info file (EventInfoFile, LOGEVENT.DAT by default): the DateKey and TimeKey of the
// last event that a run processed, so that the next run counts only what is newer. It holds the
// two keys in decimal separated by one blank, without a line end. The mailer writes several
// lines in one second, which carry the same keys: when the stored event is the second or a later
// line of such a row, a third number says which ("1216 23203 2"); a file without it names the
// first line of its row.
#ifndef FRQTALLY_MAILLOG_EVENT_INFO_H_
#define FRQTALLY_MAILLOG_EVENT_INFO_H_

#include <optional>
#include <string>
#include <string_view>

#include "context/run_context.h"
#include "maillog/log_line.h"
#include "platform/platform.h"

namespace frq {

// The stored event of a mailer log: the keys of its line, and which line it is of its row.
struct StoredEvent {
  EventKeys keys;
  uint32_t in_row = 1;
  bool operator==(const StoredEvent&) const = default;
};

// Reads the stored event from the file's text: before each key, blanks and line ends are passed
// over; each is an optional sign and decimal digits up to the next blank or line end, within the
// signed 32-bit range. A key the text ends before is 0. Anything else that stands where a key
// must be ends the run with run-time error 106. After the second key, a word of decimal digits
// on its line, from 1 up, is the line in its row; anything else there is a remark.
StoredEvent ParseEventInfo(std::string_view content);

// The file's text for `event`.
std::string FormatEventInfo(const StoredEvent& event);

// Reads the file's text (its first 64 KiB) into *content; returns the error number of the open,
// or 0. A failed read ends the run.
int ReadEventInfoText(Platform& platform, const std::string& path, std::string* content);

// The stored event, or nothing when the file cannot be opened. A failed read ends the run.
std::optional<StoredEvent> ReadEventInfo(Platform& platform, const std::string& path);

// The line that says that the event info file, named `setting` in the control file, holds
// `content`, which is no event: LOGEVENT.DAT holds no event ("hello"): delete it to count the
// whole log again. The text shown is the content's first line, without its blanks, cut short.
std::string NoEventProblem(std::string_view setting, std::string_view content);

// The run's reading of the event info file at `path`, where the settings name it: the stored
// event, or nothing when the file does not exist. Any other failure to open it ends the run as a
// run-time error after a line that names the path (a file that is there but cannot be read
// would have the whole log counted again); a text that holds no event ends it with error 106
// after the line of NoEventProblem.
std::optional<StoredEvent> LoadEventInfo(RunContext& ctx, const std::string& path);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_EVENT_INFO_H_
