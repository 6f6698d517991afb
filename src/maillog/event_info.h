// The event info file (EventInfoFile, LOGEVENT.DAT by default): the DateKey and TimeKey of the
// last event that a run processed, so that the next run counts only what is newer. It holds the
// two keys in decimal separated by one blank, without a line end.
#ifndef FRQTALLY_MAILLOG_EVENT_INFO_H_
#define FRQTALLY_MAILLOG_EVENT_INFO_H_

#include <optional>
#include <string>
#include <string_view>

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

// The stored keys, or nothing when the file cannot be opened. A failed read ends the run.
std::optional<EventKeys> ReadEventInfo(Platform& platform, const std::string& path);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_EVENT_INFO_H_
