// ReadLog: the fresh-event search, the session scan with the freq tally, the storing of the
// last event, and the closing steps.
#include "maillog/read_log.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filelist/update_files_bbs.h"
#include "maillog/block_search.h"
#include "maillog/event_info.h"
#include "filelist/freq_tally.h"
#include "maillog/log_line.h"
#include "maillog/magic_names.h"
#include "maillog/resume_hint.h"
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

// The first characters of the most recent line with a usable date and time that the processing
// loop or a request collection read: enough for its keys, without copying every line whole.
// A line without a date (the figures of a statistics block, say) does not replace it, so that
// a log ending in such lines still stores its last event, and the next run does not count the
// sessions before it again.
class LastEventLine {
 public:
  void Set(std::string_view line, uint64_t start, uint64_t after, uint64_t number) {
    if (!HasEventKeys(line)) return;
    size_ = line.size() < sizeof head_ ? line.size() : sizeof head_;
    std::memcpy(head_, line.data(), size_);
    seen_ = true;
    start_ = start;
    after_ = after;
    number_ = number;
  }
  // Where the line stands in the log, for the resume hint.
  uint64_t start() const { return start_; }
  uint64_t after() const { return after_; }
  uint64_t number() const { return number_; }
  // The keys to store, or nothing when no line had a usable date and time.
  std::optional<EventKeys> Keys() const {
    if (!seen_) return std::nullopt;
    return KeysOf(std::string_view(head_, size_));
  }

 private:
  char head_[14] = {};
  size_t size_ = 0;
  bool seen_ = false;
  uint64_t start_ = 0, after_ = 0, number_ = 0;
};

class LogReader {
 public:
  LogReader(RunContext& ctx, InputFile& log) : ctx_(ctx), log_(log), reader_(log) {}

  void Run();

 private:
  // The fresh-event search; true when it found a fresh line (then in line_). `met_stored`
  // tells that the search starts right after a line that carries the stored keys.
  bool SearchFreshEvent(const EventKeys& stored, bool met_stored);
  // Moves to where the resume hint says the stored event stands; false without a good hint.
  bool Resume(const std::string& info_path, const EventKeys& stored);
  void WriteHint(const std::string& info_path, const EventKeys& keys);
  void NoteLastEvent() {
    if (!HasEventKeys(line_)) return;
    last_event_.Set(line_, line_start_, reader_.offset(), search_lines_);
    last_event_in_block_ = search_state_ != kNormal;
  }
  void PassOverModemStatistics();
  void ScanSessions(bool fresh_in_hand);
  // Collects the session's requests from the request line in line_; false when the log ended.
  bool CollectRequests();
  // Matches the transfer part against the requests; false when the log ended.
  bool MatchDeliveries();
  void CountDelivery(std::string_view name);
  // The next line, leading blanks passed over; counted. False at the end of the log.
  bool NextLine();
  // NextLine for the session scan, which also keeps the line number that a search from the
  // start of the log would give the line, for the resume hint.
  bool ScanNextLine();
  void CountAsSearch();
  void StoreLastEvent();
  void ReportNoNewEvents();
  void Close();

  RunContext& ctx_;
  InputFile& log_;
  ResolvedPath info_path_;  // the event info file, found once
  TextReader reader_;
  std::string_view line_;  // CurrentLine: valid until the next read
  uint64_t line_start_ = 0;  // where the reading of line_ began
  // A search counts the lines of a modem statistics block otherwise than the scan does: the
  // scan follows the search's count alongside, for the resume hint.
  enum SearchState { kNormal, kAfterStatistics, kInStatistics } search_state_ = kNormal;
  uint64_t search_lines_ = 0;
  bool last_event_in_block_ = false;
  BlockSearch modem_statistics_{kModemStatistics};  // for the search and its count alike
  BlockSearch requesting_{kRequesting};
  uint64_t line_counter_ = 0;
  LastEventLine last_event_;
  std::vector<std::string> requests_;  // RequestList
  std::string delivered_;              // the upper-cased name of a delivered file
  FreqTally tally_;
  bool first_update_pass_ = true;
};

[[gnu::always_inline]] inline bool LogReader::NextLine() {
  line_start_ = reader_.offset();
  if (!reader_.NextLine(&line_)) return false;
  ++line_counter_;
  return true;
}

bool LogReader::ScanNextLine() {
  if (!NextLine()) return false;
  CountAsSearch();
  return true;
}

void LogReader::CountAsSearch() {
  uint64_t blank_lines = reader_.skipped_lines();
  switch (search_state_) {
    case kNormal:
      ++search_lines_;
      if (modem_statistics_.In(reader_, line_)) search_state_ = kAfterStatistics;
      return;
    case kAfterStatistics:
      // The line right after the statistics line is passed over uncounted: a blank one if
      // blanks were skipped, else this one.
      search_state_ = kInStatistics;
      if (blank_lines == 0) return;
      --blank_lines;
      break;
    case kInStatistics:
      break;
  }
  // In the block every line counts, blank ones included, and one that begins with "OK" (no
  // blanks before it) ends the block.
  search_lines_ += blank_lines + 1;
  if (!reader_.skipped_indent() && line_.substr(0, 2) == "OK") search_state_ = kNormal;
}

void LogReader::PassOverModemStatistics() {
  std::string_view line;
  // The line right after the block's first line is passed over untested and uncounted; from the
  // next on, lines are read as they stand until one begins with "OK".
  if (!reader_.ReadLine(&line)) return;
  while (reader_.ReadLine(&line)) {
    ++line_counter_;
    if (line.substr(0, 2) == "OK") return;
  }
}

bool LogReader::SearchFreshEvent(const EventKeys& stored, bool met_stored) {
  ctx_.log.Line("Searching T-Mail`s log for a fresh event");
  ctx_.console.StartProgress(
      StatusRow::kProgress,
      "Searching " + SafeText(ctx_.settings.log_file) + " for a fresh event. Processing ", " line.",
      kSearchCover, true);
  // A search resumed behind the stored event shows the line number it starts from, as a search
  // from the start of the log would have shown it on reaching that line.
  if (met_stored) ctx_.console.UpdateProgress(line_counter_);
  while (NextLine()) {
    ctx_.console.UpdateProgress(line_counter_);
    if (modem_statistics_.In(reader_, line_)) {
      PassOverModemStatistics();
      continue;
    }
    if (!HasEventKeys(line_)) continue;
    // Once the stored event itself has been met, any later event with other keys is fresh:
    // the log runs forward in time, so smaller keys mean a new year or a clock set back.
    EventKeys keys = KeysOf(line_);
    if (keys == stored) {
      met_stored = true;
    } else if (met_stored || IsLater(keys, stored)) {
      return true;
    }
  }
  return false;
}

void LogReader::Run() {
  std::optional<EventKeys> stored;
  info_path_ = ctx_.paths.Resolve(ctx_.settings.event_info_file);
  const ResolvedPath& info_path = info_path_;
  if (info_path.error == 0) stored = ReadEventInfo(ctx_.platform, info_path.path);
  bool fresh = false;
  if (stored) {
    bool resumed = Resume(info_path.path, *stored);
    fresh = SearchFreshEvent(*stored, resumed);
    if (!fresh && line_counter_ > 0) {
      ReportNoNewEvents();
      Close();
      return;
    }
  }
  search_lines_ = line_counter_;
  ScanSessions(fresh);
  StoreLastEvent();
  Close();
}

void LogReader::ScanSessions(bool fresh_in_hand) {
  ctx_.log.Line("Processing " + ctx_.settings.log_file);
  ctx_.console.StartProgress(StatusRow::kProgress, "Processing ",
                             " line of " + SafeText(ctx_.settings.log_file), kScanCover, false);
  for (;;) {
    if (!fresh_in_hand && !ScanNextLine()) return;
    fresh_in_hand = false;
    ctx_.console.UpdateProgress(line_counter_);
    NoteLastEvent();
    if (!requesting_.In(reader_, line_)) continue;
    if (!CollectRequests() || !MatchDeliveries()) return;
  }
}

bool LogReader::CollectRequests() {
  requests_.clear();
  requests_.push_back(RequestedName(line_));
  bool log_ended = false;
  for (;;) {
    if (!ScanNextLine()) {
      log_ended = true;
      break;
    }
    NoteLastEvent();
    if (requesting_.In(reader_, line_)) {
      requests_.push_back(RequestedName(line_));
    } else if (IsCollectionEnd(line_)) {
      break;
    }
  }
  // The collection end line stays in line_: resolving reads other files, never the log.
  ResolveMagicNames(ctx_, requests_);
  ExpandWildcards(ctx_, requests_);
  return !log_ended;
}

bool LogReader::MatchDeliveries() {
  for (;;) {
    TransferLine transfer = ClassifyTransfer(line_);
    if (transfer.kind == TransferLine::kSessionEnd) return true;
    if (transfer.kind == TransferLine::kTransfer && transfer.delivered) {
      delivered_.assign(transfer.name);
      for (char& c : delivered_) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      for (const std::string& request : requests_) {
        if (request == delivered_) {
          CountDelivery(delivered_);
          break;
        }
      }
    }
    if (!ScanNextLine()) return false;
  }
}

void LogReader::CountDelivery(std::string_view name) {
  if (tally_.Count(name)) UpdateFilesBBS(ctx_, tally_, &first_update_pass_);
}

void LogReader::StoreLastEvent() {
  ctx_.console.GotoRow(StatusRow::kProgress);
  ctx_.SetProcName("ReadLog - Last log event infofile processing");
  const std::string message = "Storing last event data found in mailer`s log";
  ctx_.console.WriteStatus(message, kStoringCover);
  ctx_.log.Line(message);
  // Without any line that has a usable date and time the stored event stays as it was, rather
  // than keys made of characters that are no date.
  std::optional<EventKeys> keys = last_event_.Keys();
  if (!keys) return;
  ThrowIfError(info_path_.error);
  WriteEventInfo(ctx_.platform, info_path_.path, *keys);
  WriteHint(info_path_.path, *keys);
}

bool LogReader::Resume(const std::string& info_path, const EventKeys& stored) {
  std::optional<ResumeHint> hint =
      UsableResumeHint(ctx_.platform, HintPathFor(info_path), log_, stored);
  if (!hint) {
    reader_.SeekTo(0);  // the checks may have read from the log
    return false;
  }
  reader_.SeekTo(hint->line_after);
  line_counter_ = hint->line_number;
  return true;
}

void LogReader::WriteHint(const std::string& info_path, const EventKeys& keys) {
  // A search would pass over a last event inside a statistics block without meeting it, so
  // such an event cannot be resumed from.
  if (last_event_in_block_) {
    ctx_.platform.Remove(HintPathFor(info_path));
    return;
  }
  FileInfo info = log_.Info();
  ResumeHint hint;
  hint.device = info.device;
  hint.inode = info.inode;
  hint.log_size = reader_.offset();
  hint.fingerprint_size = FingerprintSizeFor(hint.log_size);
  std::optional<uint64_t> fingerprint = Fingerprint(log_, hint.fingerprint_size);
  if (!fingerprint) return;
  hint.fingerprint = *fingerprint;
  hint.line_start = last_event_.start();
  hint.line_after = last_event_.after();
  hint.line_number = last_event_.number();
  hint.keys = keys;
  WriteResumeHint(ctx_.platform, HintPathFor(info_path), hint);
}

void LogReader::ReportNoNewEvents() {
  std::string text = "No new events were found in " + ctx_.settings.log_file;
  ctx_.console.ShowStatus(StatusRow::kProgress, text + ".", kNoNewEventsCover);
  ctx_.log.Line(text);
}

void LogReader::Close() {
  if (!tally_.empty() || ctx_.freqed_total > 0) {
    // The summary follows the last update's own rows when there is one more to make.
    ctx_.console.GotoRow(StatusRow::kProgress);
    if (!tally_.empty()) UpdateFilesBBS(ctx_, tally_, &first_update_pass_);
    std::string summary = "Summary: " + std::to_string(ctx_.freqed_total) + " freqed files";
    ctx_.console.WriteStatus(summary + ".", kSummaryCover);
    ctx_.log.Line(summary);
  } else {
    const std::string text = "No new files have been freqed.";
    ctx_.console.ShowStatus(StatusRow::kDirectory, text, kNoNewFilesCover);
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
  if (path.error != 0 || ctx.platform.OpenRead(path.path, &log) != 0) {
    std::string text = "Cannot open T-Mail`s log: " + ctx.settings.log_file;
    ReportFailure(ctx, text + " !", text);
    EndRun(3);
  }
  {
    LogReader reader(ctx, *log);
    reader.Run();
  }
  ctx.SetProcName("Main");
}

}  // namespace frq

