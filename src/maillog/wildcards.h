// Wildcard requests: a remote system may request files by a mask with "*" and "?".
// ExpandWildcards spells such a request out as the names of the matching entries in the
// file-request directories (the directories of the list FreqDirslist names), so that the
// deliveries of those files are counted.
//
// A request comes from the remote side, so only a bare mask is searched: one that holds a path
// separator or a colon, or is "." or "..", could reach outside the listed directories and is
// left as it is.
#ifndef FRQTALLY_MAILLOG_WILDCARDS_H_
#define FRQTALLY_MAILLOG_WILDCARDS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/run_context.h"

namespace frq {

// What the expansions of one run keep from one session to the next (the session scan holds it):
// the directories of the list with the content they were read from, and the room of their
// buffers.
class KeptExpansions {
 public:
  struct Kept;
  KeptExpansions();
  ~KeptExpansions();
  KeptExpansions(const KeptExpansions&) = delete;
  KeptExpansions& operator=(const KeptExpansions&) = delete;
  Kept& kept() { return *kept_; }

 private:
  std::unique_ptr<Kept> kept_;
};

// CurrentProcName while one wildcard request is being expanded.
inline constexpr char kWildcardsProcName[] = "ReadLog - wildcards found";

// Whether `request` is a wildcard request: not empty, and holding "?" or "*".
bool IsWildcardRequest(std::string_view request);

// Whether `request` can only name entries of the directory it is searched in: it holds no "\",
// "/" or ":" and is neither "." nor "..".
bool IsBareName(std::string_view request);

// Expands every wildcard request among the requests present when it starts (the session's
// upper-cased request names, after the magic names are resolved). For each one a notice goes
// to row 6 and the activity log; then every directory of the list is searched for the mask,
// each search shown on row 7. The first match of a request replaces it, every later one is
// appended as a new request, upper-cased, with no upper bound; the appended names are not
// examined. A request that matches nothing, or is no bare name, stays as it is. When the
// directory list cannot be opened, that request stays as it is: a console line, an activity-log
// line and a pause of 1500 ms report it, and the next request tries the list again. A failed
// read of the opened list ends the run with a run-time error under kWildcardsProcName.
// The console rows and activity-log lines of one call come in the same moment and are written
// together (one console write, one stamp), at its end or before anything else is written; the
// directory list is read at most once a call, and a later call with the same `kept` takes its
// directories from the last reading while the run still keeps the same content of the list.
void ExpandWildcards(RunContext& ctx, std::vector<std::string>& requests, KeptExpansions& kept);
// The same with nothing kept from an earlier call.
void ExpandWildcards(RunContext& ctx, std::vector<std::string>& requests);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_WILDCARDS_H_
