// ReadLog: the fresh-event search, the session scan with the freq tally, the storing of the
// last event, and the closing steps.
#include "maillog/read_log.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/path_problem.h"
#include "filelist/freq_tally.h"
#include "filelist/transaction.h"
#include "filelist/update_files_bbs.h"
#include "maillog/block_search.h"
#include "maillog/event_info.h"
#include "maillog/fresh_event.h"
#include "maillog/last_event.h"
#include "maillog/log_line.h"
#include "maillog/magic_names.h"
#include "maillog/resume_hint.h"
#include "maillog/search_lines.h"
#include "maillog/wildcards.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

// The blanks behind the texts of the status rows, which wipe out the longer texts written on
// the same row before them.
constexpr int kSearchCover = 5;
constexpr int kScanCover = 27;
constexpr int kStoringCover = 26;
constexpr int kNoNewEventsCover = 28;
constexpr int kSummaryCover = 38;
constexpr int kNoNewFilesCover = 35;

// CurrentProcName while the event for the next run is stored, and for a failure to make the
// records kept beside the event info file.
constexpr char kStoringStep[] = "ReadLog - Last log event infofile processing";

// What a run leaves for the next one.
struct NextRunEvent {
  std::optional<LinePlace> event;  // for the event info file; nothing: it keeps the event it held
  std::optional<LinePlace> hint;   // the line the resume hint points at; nothing: no new hint
};

class LogReader {
 public:
  LogReader(RunContext& ctx, InputFile& log) : ctx_(ctx), log_(log), reader_(log) {}

  void Run();

 private:
  // The next line into line_, leading blanks passed over, taken through the search's line rule.
  // False at the end of the log.
  bool ReadLine() {
    line_start_ = reader_.offset();
    if (!reader_.NextLine(&line_)) return false;
    event_line_ = search_lines_.Take(reader_, line_);
    return true;
  }
  LinePlace Place() const {
    return LinePlace{KeysOf(line_), line_start_, reader_.offset(), search_lines_.count()};
  }
  // The fresh-event search: reads to the end of the log under the fresh-event rule.
  void SearchFreshEvent(const EventKeys& stored, FreshEventRule& rule);
  // Moves to where the resume hint says the stored event stands; false without a good hint.
  bool Resume(const EventKeys& stored, FreshEventRule& rule);
  // Goes back to the fresh line, which comes into line_; the scan counts on from its number.
  bool GoBackTo(const LinePlace& fresh);
  void WriteHint(const LinePlace& event);
  // The session scan; true when the log ends inside a session, which is left to the next run.
  bool ScanSessions(bool fresh_in_hand);
  // How the request part of a session ends: at the collection end line (the first transfer),
  // at a session end line before any transfer, or with the log.
  enum class RequestPart { kTransfers, kSessionEnd, kLogEnd };
  // Collects the session's requests from the request line in line_.
  RequestPart CollectRequests();
  // Matches the transfer part against the requests; its deliveries go into the tally at the
  // session end line. False when the log ended first.
  bool MatchDeliveries();
  // ReadLine for the session scan: counted, and noted as the last event when it is one.
  bool ScanNextLine();
  void NoteLastEvent() {
    if (event_line_) last_event_.Note(Place());
  }
  // The event to store and the hint, by the rules of LastEvent; without an event to store the
  // hint points at the last line with the stored keys, where the next search may resume.
  NextRunEvent EventForNextRun() const {
    const std::optional<LinePlace>& event = last_event_.ToStore(session_left_);
    return NextRunEvent{event, event ? event : stored_place_};
  }
  void WriteForNextRun(const NextRunEvent& next);
  void StoreLastEvent();
  void ReportNoNewEvents();
  void ReportListsNotUpdated();
  void Close();

  RunContext& ctx_;
  InputFile& log_;
  ResolvedPath info_path_;  // the event info file, found once
  TextReader reader_;
  std::string_view line_;    // CurrentLine: valid until the next read
  uint64_t line_start_ = 0;  // where the reading of line_ began
  bool event_line_ = false;  // line_ is an event line as the search reads them
  SearchLines search_lines_;
  std::optional<LinePlace> stored_place_;  // the last line with the stored keys, when met
  BlockSearch requesting_{kRequesting};
  uint64_t line_counter_ = 0;
  LastEvent last_event_;
  bool session_left_ = false;          // the log ended inside a session
  std::vector<std::string> requests_;  // RequestList
  std::string delivered_;              // the upper-cased name of a delivered file
  // The session's deliveries of requested names, in order, as runs of one RequestList entry:
  // a few bytes each however many deliveries the session's end line makes wait.
  struct DeliveryRun {
    uint32_t request;
    uint32_t count;
  };
  std::vector<DeliveryRun> session_deliveries_;
  FreqTally tally_;
  // The run's changes to the lists and the event info file, made at once by Close.
  Transaction transaction_{ctx_, kStoringStep};
};

bool LogReader::ScanNextLine() {
  if (!ReadLine()) return false;
  ++line_counter_;
  NoteLastEvent();
  return true;
}

void LogReader::SearchFreshEvent(const EventKeys& stored, FreshEventRule& rule) {
  ctx_.log.Line("Searching T-Mail`s log for a fresh event");
  ctx_.console.StartProgress(
      StatusRow::kProgress,
      "Searching " + SafeText(ctx_.settings.log_file) + " for a fresh event. Processing ", " line.",
      kSearchCover, true);
  // A search resumed behind the stored event shows the line number it starts from, as a search
  // from the start of the log would have shown it on reaching that line.
  if (Resume(stored, rule)) {
    ctx_.console.UpdateProgress(search_lines_.count());
  }
  while (ReadLine()) {
    ctx_.console.UpdateProgress(search_lines_.count());
    if (event_line_) rule.Take(KeysOf(line_), [this] { return Place(); });
  }
  stored_place_ = rule.LastStored();
  // The screen reads as if the search had stopped at the fresh line.
  if (rule.Fresh()) ctx_.console.UpdateProgress(rule.Fresh()->number);
}

bool LogReader::GoBackTo(const LinePlace& fresh) {
  reader_.SeekTo(fresh.start);
  line_start_ = fresh.start;
  if (!reader_.NextLine(&line_)) return false;  // the log was cut short meanwhile
  event_line_ = HasEventKeys(line_);
  search_lines_.ResumeAt(fresh.number);
  line_counter_ = fresh.number;
  return true;
}

void LogReader::Run() {
  std::optional<EventKeys> stored;
  info_path_ = ctx_.paths.Resolve(ctx_.settings.event_info_file);
  if (info_path_.error == 0) stored = LoadEventInfo(ctx_, info_path_.path);
  bool fresh = false;
  if (stored) {
    FreshEventRule rule(*stored);
    SearchFreshEvent(*stored, rule);
    if (rule.Fresh()) {
      fresh = GoBackTo(*rule.Fresh());
    } else if (search_lines_.count() > 0) {
      ReportNoNewEvents();
      WriteForNextRun(EventForNextRun());
      Close();
      return;
    }
  }
  session_left_ = ScanSessions(fresh);
  StoreLastEvent();
  Close();
}

bool LogReader::ScanSessions(bool fresh_in_hand) {
  ctx_.log.Line("Processing " + ctx_.settings.log_file);
  ctx_.console.StartProgress(StatusRow::kProgress, "Processing ",
                             " line of " + SafeText(ctx_.settings.log_file), kScanCover, false);
  if (fresh_in_hand) NoteLastEvent();
  for (;;) {
    if (!fresh_in_hand && !ScanNextLine()) return false;
    fresh_in_hand = false;
    ctx_.console.UpdateProgress(line_counter_);
    if (!requesting_.In(reader_, line_)) continue;
    last_event_.SessionBegins();
    RequestPart part = CollectRequests();
    bool more =
        part == RequestPart::kSessionEnd || (part == RequestPart::kTransfers && MatchDeliveries());
    // The notices of a session (wildcards, magic names, a full tally) end the line counter
    // on the console; it goes on, so that its final state is what stays.
    ctx_.console.ResumeProgress(line_counter_);
    if (!more) return true;
  }
}

LogReader::RequestPart LogReader::CollectRequests() {
  requests_.clear();
  requests_.push_back(RequestedName(line_));
  RequestPart end = RequestPart::kLogEnd;
  while (ScanNextLine()) {
    if (requesting_.In(reader_, line_)) {
      requests_.push_back(RequestedName(line_));
    } else if (IsCollectionEnd(line_)) {
      end = RequestPart::kTransfers;
      break;
    } else if (ClassifyTransfer(line_).kind == TransferLine::kSessionEnd) {
      // A session that ends before any transfer (every file it asked for was missing) has
      // sent nothing; its requests go with it, so that no delivery of a later session is
      // matched against them and the session is never taken for one still going on.
      end = RequestPart::kSessionEnd;
      break;
    }
  }
  // The line that ended the part stays in line_: resolving reads other files, never the log.
  ResolveMagicNames(ctx_, requests_);
  ExpandWildcards(ctx_, requests_);
  return end;
}

bool LogReader::MatchDeliveries() {
  session_deliveries_.clear();
  for (;;) {
    TransferLine transfer = ClassifyTransfer(line_);
    if (transfer.kind == TransferLine::kSessionEnd) break;
    if (transfer.kind == TransferLine::kTransfer && transfer.delivered) {
      delivered_.assign(transfer.name);
      for (char& c : delivered_) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      auto request = std::find(requests_.begin(), requests_.end(), delivered_);
      if (request != requests_.end()) {
        uint32_t index = static_cast<uint32_t>(request - requests_.begin());
        if (!session_deliveries_.empty() && session_deliveries_.back().request == index &&
            session_deliveries_.back().count < UINT32_MAX) {
          ++session_deliveries_.back().count;
        } else {
          session_deliveries_.push_back(DeliveryRun{index, 1});
        }
      }
    }
    if (!ScanNextLine()) return false;
  }
  // The session is whole: its deliveries are counted now, and a tally that fills on the way is
  // written out at once, so that a pass falls between sessions.
  for (const DeliveryRun& run : session_deliveries_) {
    for (uint32_t i = 0; i < run.count; ++i) {
      if (tally_.Count(requests_[run.request])) UpdateFilesBBS(ctx_, tally_, transaction_);
    }
  }
  return true;
}

void LogReader::StoreLastEvent() {
  ctx_.console.GotoRow(StatusRow::kProgress);
  ctx_.SetProcName(kStoringStep);
  const std::string message = "Storing last event data found in mailer`s log";
  ctx_.console.WriteStatus(message, kStoringCover);
  ctx_.log.Line(message);
  WriteForNextRun(EventForNextRun());
}

void LogReader::WriteForNextRun(const NextRunEvent& next) {
  // Without an event to store the event info file keeps the event it held: the log had no
  // event line, or a session left for the next run is all that followed the stored event.
  // Both are stored by the commit, together with the lists.
  if (next.event) {
    FailOnPath(ctx_, info_path_.error, ctx_.settings.event_info_file, PathKind::kFile,
               kEventInfoSetting);
    transaction_.Store(StoredFile{StoredFile::kRequired, ctx_.proc_name, info_path_.path,
                                  FormatEventInfo(next.event->keys)});
  }
  if (next.hint) WriteHint(*next.hint);
}

bool LogReader::Resume(const EventKeys& stored, FreshEventRule& rule) {
  std::optional<ResumeHint> hint =
      UsableResumeHint(ctx_.platform, HintPathFor(info_path_.path), log_, stored);
  if (!hint) {
    reader_.SeekTo(0);  // the checks may have read from the log
    return false;
  }
  // The hinted line carries the stored keys, and the search goes on to the end of the log under
  // the same rule: the last line with the stored keys is found behind it all the same.
  reader_.SeekTo(hint->line_after);
  search_lines_.ResumeAt(hint->line_number);
  rule.Take(LinePlace{stored, hint->line_start, hint->line_after, hint->line_number});
  return true;
}

void LogReader::WriteHint(const LinePlace& event) {
  FileInfo info = log_.Info();
  ResumeHint hint;
  hint.device = info.device;
  hint.inode = info.inode;
  hint.log_size = reader_.offset();
  hint.fingerprint_size = FingerprintSizeFor(hint.log_size);
  std::optional<uint64_t> fingerprint = Fingerprint(log_, hint.fingerprint_size);
  if (!fingerprint) return;
  hint.fingerprint = *fingerprint;
  hint.line_start = event.start;
  hint.line_after = event.after;
  hint.line_number = event.number;
  hint.keys = event.keys;
  transaction_.Store(StoredFile{StoredFile::kOptional, ctx_.proc_name, HintPathFor(info_path_.path),
                                FormatResumeHint(hint)});
}

void LogReader::ReportNoNewEvents() {
  std::string text = "No new events were found in " + ctx_.settings.log_file;
  ctx_.console.ShowStatus(StatusRow::kProgress, text + ".", kNoNewEventsCover);
  ctx_.log.Line(text);
}

void LogReader::ReportListsNotUpdated() {
  if (ctx_.lists_not_updated.empty()) return;
  std::string text = std::to_string(ctx_.lists_not_updated.size()) +
                     " lists could not be updated: their counts of this run are lost";
  ctx_.console.Write("\a" + text);
  ctx_.console.LineEnd();
  ctx_.log.Line(text);
}

void LogReader::Close() {
  if (!tally_.empty() || ctx_.freqed_total > 0) {
    // The summary follows the last update's own rows when there is one more to make.
    ctx_.console.GotoRow(StatusRow::kProgress);
    if (!tally_.empty()) UpdateFilesBBS(ctx_, tally_, transaction_);
    transaction_.Commit();
    ctx_.SetProcName("ReadLog");
    std::string summary = "Summary: " + std::to_string(ctx_.freqed_total) + " freqed files";
    ctx_.console.WriteStatus(summary + ".", kSummaryCover);
    ctx_.log.Line(summary);
    ReportListsNotUpdated();
  } else {
    transaction_.Commit();
    ctx_.SetProcName("ReadLog");
    const std::string text = "No new files have been freqed.";
    ctx_.console.ShowStatus(StatusRow::kDirectory, text, kNoNewFilesCover);
    ctx_.log.Line(text);
  }
  if (session_left_) {
    const std::string text =
        "Session still in progress at the end of the log: left for the next run";
    ctx_.console.WriteStatus(text, 0);
    ctx_.log.Line(text);
  }
  ctx_.console.LineEnd();
  ctx_.console.Write("Done processing log. Have a good freqers !");
  ctx_.console.LineEnd();
}

}  // namespace

void ReadLog(RunContext& ctx) {
  ctx.SetProcName("ReadLog");
  std::unique_ptr<InputFile> log;
  ResolvedPath path = ctx.paths.Resolve(ctx.settings.log_file);
  int error = path.error != 0 ? path.error : ctx.platform.OpenRead(path.path, &log);
  if (error != 0) {
    std::string text = "Cannot open T-Mail`s log: " + ctx.settings.log_file;
    ReportFailure(ctx, text + " !", text);
    ReportPathProblem(ctx, error, ctx.settings.log_file, PathKind::kFile, SettingPlace("LOGFILE"));
    EndRun(3);
  }
  {
    LogReader reader(ctx, *log);
    reader.Run();
  }
  ctx.SetProcName("Main");
}

}  // namespace frq
