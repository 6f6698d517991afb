// The session scan: the phase of the mailer log's reading from the fresh event to the end of the
// log. In each session it collects the requests (RequestList), has their magic names and
// wildcards resolved, and matches the transfer part against them; every whole session with a
// transfer part is handed on with its deliveries, which fill the freq tally. At the
// end of the log it hands on the event for the next run to store (LastEvent). A session that the
// log ends in is still going on: nothing of it is handed on, and it is left to the next run.
//
// No session lasts a day: one whose end line never came (the mailer was killed, the power
// failed) is taken as ended before the first event line more than 24 hours after its first
// request line (SessionAge), with its deliveries so far, and that line is read afresh.
#ifndef FRQTALLY_MAILLOG_SESSION_SCAN_H_
#define FRQTALLY_MAILLOG_SESSION_SCAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "context/run_context.h"
#include "maillog/block_search.h"
#include "maillog/last_event.h"
#include "maillog/search_lines.h"
#include "maillog/wildcards.h"
#include "maillog/year_circle.h"

namespace frq {

// One file of a log as the scan reads it: the rest of a rotated remainder, or the log.
struct LogPart {
  LogCursor* cursor;
  std::string shown;  // its name on the console
};

// The deliveries of one whole session, in order: runs of one requested name each, a few bytes
// however many deliveries wait for the session's end line.
struct SessionDeliveries {
  struct Run {
    uint32_t request;  // the entry of `requests` delivered
    uint32_t count;
  };
  std::vector<std::string> requests;  // RequestList, resolved
  std::vector<Run> runs;
};

// How the scan ended.
struct ScanEnd {
  std::optional<LinePlace> last_event;  // the event to store, or nothing to store
  bool session_left = false;            // the log ended inside a session
};

class SessionScan {
 public:
  // Starts the scan of the log that LOGFILE names `setting`, read from the files `parts` one
  // after the other as one text (each part's places numbered by its index): logs and shows it,
  // and begins with the fresh line `fresh` when the first part holds it, else with the line
  // after where that part stands. Every further part is read from its start.
  SessionScan(RunContext& ctx, const std::string& setting, std::vector<LogPart> parts,
              const std::optional<LinePlace>& fresh);

  // Reads on to the end of the next whole session with a transfer part, whose requests and
  // deliveries (perhaps none) come into *session; false at the end of the log. A failed read ends
  // the run, and so may the resolving of the requests.
  bool NextSession(SessionDeliveries* session);

  // Once NextSession has said false: the event to store, and whether a session is left.
  ScanEnd End() const { return ScanEnd{last_event_.ToStore(session_left_), session_left_}; }

 private:
  // How a part of a session ends: the request part at the collection end line (the first
  // transfer), the transfer part at the session end line; either at a session end line, with the
  // log, or at a line more than a day after the session's start (which stays in hand).
  enum class PartEnd { kTransfers, kSessionEnd, kLogEnd, kOverdue };
  // Collects the session's requests into `requests` from the request line in hand, and has
  // them resolved.
  PartEnd CollectRequests(std::vector<std::string>& requests);
  // Matches the transfer part against the requests, up to the session end line.
  PartEnd MatchDeliveries(SessionDeliveries* session);
  // The request line in hand begins a session; and the session has ended.
  void BeginSession();
  void EndSession();
  // Tells that the session was taken as ended without its end line.
  void ReportNoEndLine();
  // Shows the line counter of the part read now.
  void ShowProgress();
  // The session in hand starts at an event line of these keys: its clock and its date text.
  void StartClock(const EventKeys& keys);
  // An event line of the session in hand, of these keys, read: the session's clock.
  void TakeSessionTime(const EventKeys& keys);
  // The next line of the log: counted, and noted as the last event when it is one. Sets
  // overdue_ when it ends the session in hand.
  bool NextLine();
  // Between sessions: passes over the lines before the next request line, as far as the block
  // in hand reaches, counted; their last event lines are noted later (NotePassed).
  void PassToRequest();
  // Notes the last event lines of the passes not yet noted, which must be before another event
  // line is noted, a session begins or the block in hand is read on.
  void NotePassed();
  // In the session in hand: passes over the lines that can be no request line (the text of
  // `stop`, when given), no collection end line, no delivery, no session end line and none
  // that ends the session for its age, as far as the block in hand reaches.
  void PassInSession(BlockSearch* stop);

  RunContext& ctx_;
  std::vector<LogPart> parts_;
  size_t part_ = 0;
  LogCursor* log_;  // the part read now
  BlockSearch requesting_{kRequesting};
  uint64_t line_counter_ = 0;  // the line number the scan shows
  bool in_hand_ = false;       // the line read last is yet to be taken (the fresh line, say)
  bool handed_on_ = false;     // a session was handed on since the line counter was last shown
  LastEvent last_event_;
  // The session in hand: its start (its first request line, or the first event line after it),
  // and whether the line read last came more than a day after it.
  bool in_session_ = false;
  std::optional<EventKeys> start_;
  std::optional<SessionAge> age_;
  // The date text of start_'s date key, once start_ is known: no line with it is over a day
  // after the start (SessionAge), so passes in the session stop only at lines without it.
  DateColumns start_date_{-1};
  bool overdue_ = false;
  bool session_left_ = false;
  std::string delivered_;                   // the upper-cased name of a delivered file
  KeptExpansions expansions_;               // what the wildcard expansions keep between sessions
  std::vector<LinePlace> passed_events_;    // the last event lines passed over, the last first
  std::vector<LogCursor::Passed> unnoted_;  // the passes whose event lines are yet to be noted
};

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_SESSION_SCAN_H_
