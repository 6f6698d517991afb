// LastEvent: the event a run stores for the next one, followed through the session scan.
//
// It is the most recent event line (as the search reads them) that the scan read, in any of its
// states, with its line in its row (event lines in a row with the same keys). A session that the
// log ends in, before its session end line, is still going on and is left to the next run; the
// event stored is then the last event line before the session's first request line whose keys
// differ from that request line's keys (the keys of the event line before it when the request
// line is no event line), so that the next run's search starts at or before the request line.
#ifndef FRQTALLY_MAILLOG_LAST_EVENT_H_
#define FRQTALLY_MAILLOG_LAST_EVENT_H_

#include <cstdint>
#include <optional>

#include "maillog/log_line.h"

namespace frq {

class LastEvent {
 public:
  // An event line that the scan read. The first one comes with its line in its row, as the
  // search found it; for the others it follows from the line before.
  void Note(const LinePlace& line) {
    if (!last_) {
      last_ = line;
      return;
    }
    uint32_t in_row = 1;
    if (last_->keys != line.keys) {
      before_last_ = last_;
    } else if (last_->part == line.part) {  // a row runs within one file of the log
      in_row = last_->in_row + 1;
    }
    *last_ = line;
    last_->in_row = in_row;
  }

  // An event line that the scan passed over, noted as if it were the first: once the two rows
  // of event lines after it are noted, nothing before it is kept.
  void Rebase(const LinePlace& line) { last_ = line; }

  // The first request line of a session has been read (and noted, when an event line).
  void SessionBegins() { session_before_ = before_last_; }

  // The event to store, or nothing when the event info file keeps the event it held.
  const std::optional<LinePlace>& ToStore(bool session_in_progress) const {
    return session_in_progress ? session_before_ : last_;
  }

 private:
  std::optional<LinePlace> last_;
  std::optional<LinePlace> before_last_;     // the last event line with other keys than last_
  std::optional<LinePlace> session_before_;  // before_last_ when the session began
};

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_LAST_EVENT_H_
