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

SessionScan::SessionScan(RunContext& ctx, const std::string& setting, std::vector<LogPart> parts,
                         const std::optional<LinePlace>& fresh)
    : ctx_(ctx),
      parts_(std::move(parts)),
      log_(parts_.front().cursor),
      line_counter_(fresh ? fresh->number : 0),
      in_hand_(fresh) {
  ctx_.log.Line("Processing " + setting);
  for (size_t i = 0; i < parts_.size(); ++i) parts_[i].cursor->set_part(static_cast<uint32_t>(i));
  ShowProgress();
  // The fresh line comes with its line in its row, which the search knows.
  if (fresh) last_event_.Note(*fresh);
}

void SessionScan::ShowProgress() {
  ctx_.console.StartProgress(StatusRow::kProgress, "Processing ",
                             " line of " + SafeText(parts_[part_].shown), kScanCover, false);
}

bool SessionScan::NextLine() {
  if (!unnoted_.empty() && !log_->NextInBlock()) NotePassed();
  while (!log_->Next()) {
    if (part_ + 1 == parts_.size()) return false;
    // The next file of the log, from its start; its lines are numbered anew.
    log_ = parts_[++part_].cursor;
    log_->Restart();
    line_counter_ = 0;
    requesting_ = BlockSearch(kRequesting);
    ShowProgress();
  }
  ++line_counter_;
  if (!log_->event_line()) return true;
  NotePassed();
  const LinePlace line = log_->Place();
  last_event_.Note(line);
  if (in_session_) TakeSessionTime(line.keys);
  return true;
}

void SessionScan::PassToRequest() {
  const uint64_t in_statistics = log_->PassStatistics(&requesting_);
  if (in_statistics > 0) {
    line_counter_ += in_statistics;
    ctx_.console.UpdateProgress(line_counter_, in_statistics);
  }
  const uint64_t passed = log_->PassLines(&requesting_);
  if (passed == 0) return;
  line_counter_ += passed;
  ctx_.console.UpdateProgress(line_counter_, passed);
  // Their event lines are noted once another event line is read, a session begins, or the
  // block is read on.
  unnoted_.push_back(log_->LastPassed());
}

void SessionScan::NotePassed() {
  if (unnoted_.empty()) return;
  // The last event is found back from the end: of the lines passed over it keeps no more than
  // the last two rows of event lines with the same keys, which the line before them starts.
  passed_events_.clear();
  int rows = 0;
  auto take = [this, &rows](const LinePlace& line) {
    if (passed_events_.empty() || passed_events_.back().keys != line.keys) ++rows;
    passed_events_.push_back(line);
    return rows < 3;
  };
  for (auto passed = unnoted_.rbegin(); passed != unnoted_.rend(); ++passed) {
    if (!log_->EventLinesBack(*passed, take)) break;
  }
  unnoted_.clear();
  if (rows == 3) {
    last_event_.Rebase(passed_events_.back());
    passed_events_.pop_back();
  }
  for (auto line = passed_events_.rbegin(); line != passed_events_.rend(); ++line) {
    last_event_.Note(*line);
  }
}

void SessionScan::PassInSession(BlockSearch* stop) {
  // Before the session's clock has started, its first event line must be read.
  if (!age_) return;
  NotePassed();
  // A line passes when it begins with the date text of the session's start, so that it lies
  // within a day after it, and its tag in column 16 is no send tag and no session mark (every
  // other line is read: its words may stand elsewhere). Each such line is an event line, noted
  // as it passes: the passes in a session are short.
  const TextReader& reader = log_->reader();
  const char* block = reader.data();
  const uint64_t block_at = reader.offset() - reader.pos();
  uint64_t number = log_->number();
  const auto part = static_cast<uint32_t>(part_);
  line_counter_ += log_->PassPlain(
      [&](std::string_view line) {
        if (!PlainTransferLine(line) || line[2] != '/' || !start_date_.Same(line)) return false;
        const uint64_t start = block_at + static_cast<uint64_t>(line.data() - block);
        const uint64_t after = start + line.size() + (line.data()[line.size()] == '\r' ? 2 : 1);
        last_event_.Note(LinePlace{KeysOf(line), start, after, ++number, 1, part});
        return true;
      },
      stop);
}

void SessionScan::StartClock(const EventKeys& keys) {
  start_ = keys;
  age_.emplace(keys);
  start_date_ = DateColumns(keys.date);
}

void SessionScan::TakeSessionTime(const EventKeys& keys) {
  if (age_) {
    overdue_ = age_->Over(keys);
  } else {
    // The request line was no event line: the session's first event line starts its clock.
    StartClock(keys);
  }
}

bool SessionScan::NextSession(SessionDeliveries* session) {
  // The notices of a session (wildcards, magic names, a full tally) end the line counter on the
  // console; it goes on, so that its final state is what stays.
  if (handed_on_) ctx_.console.ResumeProgress(line_counter_);
  handed_on_ = false;
  for (;;) {
    if (!in_hand_) {
      PassToRequest();
      if (!NextLine()) return false;
    }
    in_hand_ = false;
    ctx_.console.UpdateProgress(line_counter_);
    if (!requesting_.In(log_->reader(), log_->line())) continue;
    BeginSession();
    const PartEnd requests = CollectRequests(session->requests);
    const PartEnd end = requests == PartEnd::kTransfers ? MatchDeliveries(session) : requests;
    if (end == PartEnd::kLogEnd) {
      ctx_.console.ResumeProgress(line_counter_);
      session_left_ = true;
      return false;
    }
    if (end == PartEnd::kOverdue) ReportNoEndLine();
    in_hand_ = end == PartEnd::kOverdue;  // the line after the session's end is yet to be taken
    EndSession();
    if (requests == PartEnd::kTransfers) {
      handed_on_ = true;
      return true;
    }
    ctx_.console.ResumeProgress(line_counter_);
  }
}

void SessionScan::BeginSession() {
  in_session_ = true;
  NotePassed();
  last_event_.SessionBegins();
  start_.reset();
  age_.reset();
  start_date_ = DateColumns(-1);
  if (log_->event_line()) {
    StartClock(KeysOf(log_->line()));
  }
}

void SessionScan::EndSession() {
  in_session_ = false;
  overdue_ = false;
  age_.reset();
}

void SessionScan::ReportNoEndLine() {
  auto two = [](int32_t value) {
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
           static_cast<char>('0' + value % 10);
  };
  const EventKeys& start = *start_;
  const std::string text = "Session of " + two(start.date % 100) + "/" + two(start.date / 100) +
                           " " + two(start.time / 10000) + ":" + two(start.time / 100 % 100) + ":" +
                           two(start.time % 100) + " has no end line: counted as it stands";
  ctx_.console.ShowStatus(StatusRow::kProgress, text, kScanCover);
  ctx_.log.Line(text);
}

SessionScan::PartEnd SessionScan::CollectRequests(std::vector<std::string>& requests) {
  requests.clear();
  requests.push_back(RequestedName(log_->line()));
  PartEnd end = PartEnd::kLogEnd;
  for (;;) {
    PassInSession(&requesting_);
    if (!NextLine()) break;
    if (overdue_) {
      end = PartEnd::kOverdue;
      break;
    }
    if (requesting_.In(log_->reader(), log_->line())) {
      requests.push_back(RequestedName(log_->line()));
    } else if (IsCollectionEnd(log_->line())) {
      end = PartEnd::kTransfers;
      break;
    } else if (ClassifyTransfer(log_->line()).kind == TransferLine::kSessionEnd) {
      // A session that ends before any transfer (every file it asked for was missing) has
      // sent nothing; its requests go with it, so that no delivery of a later session is
      // matched against them and the session is never taken for one still going on.
      end = PartEnd::kSessionEnd;
      break;
    }
  }
  // The line that ended the part stays in hand: resolving reads other files, never the log.
  ResolveMagicNames(ctx_, requests);
  ExpandWildcards(ctx_, requests, expansions_);
  return end;
}

SessionScan::PartEnd SessionScan::MatchDeliveries(SessionDeliveries* session) {
  const std::vector<std::string>& requests = session->requests;
  std::vector<SessionDeliveries::Run>& runs = session->runs;
  runs.clear();
  for (;;) {
    TransferLine transfer = ClassifyTransfer(log_->line());
    if (transfer.kind == TransferLine::kSessionEnd) return PartEnd::kSessionEnd;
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
    PassInSession(nullptr);
    if (!NextLine()) return PartEnd::kLogEnd;
    if (overdue_) return PartEnd::kOverdue;
  }
}

}  // namespace frq
