// The session scan: the processing loop, the request collection and the delivered-file matching.
#include "maillog/session_scan.h"

#include <algorithm>

#include "maillog/log_line.h"
#include "maillog/magic_names.h"
#include "maillog/wildcards.h"
#include "platform/ascii.h"

namespace frq {
namespace {

// The blanks behind the progress text, which wipe out the longer texts written on its row.
constexpr int kScanCover = 27;

}  // namespace

SessionScan::SessionScan(RunContext& ctx, LogCursor& log, const std::optional<LinePlace>& fresh)
    : ctx_(ctx), log_(log), line_counter_(fresh ? fresh->number : 0), fresh_in_hand_(fresh) {
  ctx_.log.Line("Processing " + ctx_.settings.log_file);
  ctx_.console.StartProgress(StatusRow::kProgress, "Processing ",
                             " line of " + SafeText(ctx_.settings.log_file), kScanCover, false);
  // The fresh line comes with its line in its row, which the search knows.
  if (fresh) last_event_.Note(*fresh);
}

bool SessionScan::NextLine() {
  if (!log_.Next()) return false;
  ++line_counter_;
  NoteLastEvent();
  return true;
}

bool SessionScan::NextSession(SessionDeliveries* session) {
  // The notices of a session (wildcards, magic names, a full tally) end the line counter on the
  // console; it goes on, so that its final state is what stays.
  if (handed_on_) ctx_.console.ResumeProgress(line_counter_);
  handed_on_ = false;
  for (;;) {
    if (!fresh_in_hand_ && !NextLine()) return false;
    fresh_in_hand_ = false;
    ctx_.console.UpdateProgress(line_counter_);
    if (!requesting_.In(log_.reader(), log_.line())) continue;
    last_event_.SessionBegins();
    RequestPart part = CollectRequests(session->requests);
    if (part == RequestPart::kTransfers && MatchDeliveries(session)) {
      handed_on_ = true;
      return true;
    }
    ctx_.console.ResumeProgress(line_counter_);
    if (part != RequestPart::kSessionEnd) {
      session_left_ = true;
      return false;
    }
  }
}

SessionScan::RequestPart SessionScan::CollectRequests(std::vector<std::string>& requests) {
  requests.clear();
  requests.push_back(RequestedName(log_.line()));
  RequestPart end = RequestPart::kLogEnd;
  while (NextLine()) {
    if (requesting_.In(log_.reader(), log_.line())) {
      requests.push_back(RequestedName(log_.line()));
    } else if (IsCollectionEnd(log_.line())) {
      end = RequestPart::kTransfers;
      break;
    } else if (ClassifyTransfer(log_.line()).kind == TransferLine::kSessionEnd) {
      // A session that ends before any transfer (every file it asked for was missing) has
      // sent nothing; its requests go with it, so that no delivery of a later session is
      // matched against them and the session is never taken for one still going on.
      end = RequestPart::kSessionEnd;
      break;
    }
  }
  // The line that ended the part stays in hand: resolving reads other files, never the log.
  ResolveMagicNames(ctx_, requests);
  ExpandWildcards(ctx_, requests);
  return end;
}

bool SessionScan::MatchDeliveries(SessionDeliveries* session) {
  const std::vector<std::string>& requests = session->requests;
  std::vector<SessionDeliveries::Run>& runs = session->runs;
  runs.clear();
  for (;;) {
    TransferLine transfer = ClassifyTransfer(log_.line());
    if (transfer.kind == TransferLine::kSessionEnd) return true;
    if (transfer.kind == TransferLine::kTransfer && transfer.delivered) {
      delivered_.assign(transfer.name);
      UpperCaseInPlace(delivered_);
      auto request = std::find(requests.begin(), requests.end(), delivered_);
      if (request != requests.end()) {
        uint32_t index = static_cast<uint32_t>(request - requests.begin());
        if (!runs.empty() && runs.back().request == index && runs.back().count < UINT32_MAX) {
          ++runs.back().count;
        } else {
          runs.push_back(SessionDeliveries::Run{index, 1});
        }
      }
    }
    if (!NextLine()) return false;
  }
}

}  // namespace frq
