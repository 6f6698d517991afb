// The event info file (EventInfoFile, LOGEVENT.DAT by default): the DateKey and TimeKey of the
// last event that a run processed, so that the next run counts only what is newer. It holds the
// two keys in decimal separated by one blank, without a line end.
#ifndef FRQTALLY_MAILLOG_EVENT_INFO_H_
#define FRQTALLY_MAILLOG_EVENT_INFO_H_

#include <optional>
#include <string>
#include <string_view>

#include "context/run_context.h"
#include "maillog/log_line.h"
#include "platform/platform.h"

namespace frq {

// Reads the two keys from the file's text: before each, blanks and line ends are passed over;
// each is an optional sign and decimal digits up to the next blank or line end, within the
// signed 32-bit range. A key the text ends before is 0. Anything else that stands where a key
// must be ends the run with run-time error 106.
EventKeys ParseEventInfo(std::string_view content);

// The file's text for `keys`.
std::string FormatEventInfo(const EventKeys& keys);

// Reads the file's text (its first 64 KiB) into *content; returns the error number of the open,
// or 0. A failed read ends the run.
int ReadEventInfoText(Platform& platform, const std::string& path, std::string* content);

// The stored keys, or nothing when the file cannot be opened. A failed read ends the run.
std::optional<EventKeys> ReadEventInfo(Platform& platform, const std::string& path);

// The line that says that the event info file, named `setting` in the control file, holds
// `content`, which is no event: LOGEVENT.DAT holds no event ("hello"): delete it to count the
// whole log again. The text shown is the content's first line, without its blanks, cut short.
std::string NoEventProblem(std::string_view setting, std::string_view content);

// The run's reading of the event info file at `path`, where the settings name it: the stored
// keys, or nothing when the file does not exist. Any other failure to open it ends the run as a
// run-time error after a line that names the path (a file that is there but cannot be read
// would have the whole log counted again); a text that holds no event ends it with error 106
// after the line of NoEventProblem.
std::optional<EventKeys> LoadEventInfo(RunContext& ctx, const std::string& path);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_EVENT_INFO_H_
