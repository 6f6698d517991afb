// The event info file (EventInfoFile, LOGEVENT.DAT by default): the DateKey and TimeKey of the
// last event that a run processed, so that the next run counts only what is newer. It holds the
// two keys in decimal separated by one blank, without a line end. The mailer writes several
// lines in one second, which carry the same keys: when the stored event is the second or a later
// line of such a row, a third number says which ("1216 23203 2"); a file without it names the
// first line of its row.
//
// A node of several logs (LOGFILE given more than once) keeps a line for each, in their order,
// each named by its log and ended by CR LF ("712 142310 LINE2\T-MAIL.LOG"); the first line is
// read as a one-log node's file is, so that its log is the first log's when it names none.
#ifndef FRQTALLY_MAILLOG_EVENT_INFO_H_
#define FRQTALLY_MAILLOG_EVENT_INFO_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A line of the file: a log's stored event, and the log it names (LOGFILE as the settings hold
// it; empty on the line of a node of one log).
struct EventInfoLine {
  StoredEvent event;
  std::string log;
  bool operator==(const EventInfoLine&) const = default;
};

// Reads the lines from the file's text, the first one always. Its two keys: before each, blanks
// and line ends are passed over; each is an optional sign and decimal digits up to the next
// blank or line end, within the signed 32-bit range; a key the text ends before is 0, and
// anything else that stands where a key must be ends the run with run-time error 106. After the
// second key, on its line, a word of decimal digits from 1 up is the line in its row, and the
// rest of the line after it (all of it, without it) the log; a remark there reads as the log it
// names, which is none of the node's. Each later
// line that begins with two keys is read the same way; any other is passed over.
std::vector<EventInfoLine> ParseEventInfo(std::string_view content);

// The file's text for `lines`: a one-log node's single line that names no log as two keys (and
// the line in its row) without a line end; else every line with its log and CR LF.
std::string FormatEventInfo(const std::vector<EventInfoLine>& lines);

// The stored event of each of `logs` in `lines`: that of the line that names it (in any letter
// case); for the first log, without one, that of the file's first line when it names none of the
// logs (a one-log node's line, or one with a remark). Nothing for a log of no line.
std::vector<std::optional<StoredEvent>> EventsOfLogs(const std::vector<EventInfoLine>& lines,
                                                     const std::vector<std::string>& logs);

// Reads the file's text (its first 64 KiB) into *content; returns the error number of the open,
// or 0. A failed read ends the run.
int ReadEventInfoText(Platform& platform, const std::string& path, std::string* content);

// The file's lines, or nothing when it cannot be opened. A failed read ends the run.
std::optional<std::vector<EventInfoLine>> ReadEventInfo(Platform& platform,
                                                        const std::string& path);

// The line that says that the event info file, named `setting` in the control file, holds
// `content`, which is no event: LOGEVENT.DAT holds no event ("hello"): delete it to count the
// whole log again. The text shown is the content's first line, without its blanks, cut short.
std::string NoEventProblem(std::string_view setting, std::string_view content);

// The run's reading of the event info file at `path`, where the settings name it: its lines,
// or nothing when the file does not exist. Any other failure to open it ends the run as a
// run-time error after a line that names the path (a file that is there but cannot be read
// would have the whole log counted again); a text that holds no event ends it with error 106
// after the line of NoEventProblem.
std::optional<std::vector<EventInfoLine>> LoadEventInfo(RunContext& ctx, const std::string& path);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_EVENT_INFO_H_
