// The event info file and the resume hints, handed to the commit.
#include "maillog/next_run.h"

#include <cstdint>

#include "context/path_problem.h"
#include "filelist/node_files.h"
#include "maillog/resume_hint.h"

namespace frq {
namespace {

// The blanks behind the storing message, which wipe out the longer texts written on its row.
constexpr int kStoringCover = 26;

// The new event of `next`, with its line in its row.
std::optional<StoredEvent> EventToStore(const NextRunEvent& next) {
  if (!next.event) return std::nullopt;
  return StoredEvent{next.event->keys, next.event->in_row};
}

// The event info file's lines for `logs`: a one-log node's line names no log.
std::vector<EventInfoLine> EventInfoLines(const std::vector<LogForNextRun>& logs) {
  std::vector<EventInfoLine> lines;
  for (const LogForNextRun& log : logs) {
    std::optional<StoredEvent> event = EventToStore(log.next);
    if (!event) event = log.stored;
    if (event) lines.push_back(EventInfoLine{*event, logs.size() > 1 ? log.setting : ""});
  }
  return lines;
}

// The resume hint's text for the line `line` of `log`, as far as the log has been read; nothing
// when the log's first kilobyte cannot be read for its fingerprint.
std::optional<std::string> HintText(const LinePlace& line, LogCursor& log) {
  FileInfo info = log.file().Info();
  ResumeHint hint;
  hint.device = info.device;
  hint.inode = info.inode;
  hint.log_size = log.offset();
  hint.fingerprint_size = FingerprintSizeFor(hint.log_size);
  std::optional<uint64_t> fingerprint = Fingerprint(log.file(), hint.fingerprint_size);
  if (!fingerprint) return std::nullopt;
  hint.fingerprint = *fingerprint;
  hint.line_start = line.start;
  hint.line_after = line.after;
  hint.line_number = line.number;
  hint.keys = line.keys;
  return FormatResumeHint(hint);
}

}  // namespace

void ShowStoring(RunContext& ctx) {
  const std::string message = "Storing last event data found in mailer`s log";
  ctx.console.WriteStatus(message, kStoringCover);
  ctx.log.Line(message);
}

void StoreForNextRun(RunContext& ctx, Transaction& transaction,
                     const std::vector<LogForNextRun>& logs, const ResolvedPath& info_path,
                     const std::string& step) {
  bool new_event = false;
  for (const LogForNextRun& log : logs) new_event = new_event || log.next.event.has_value();
  if (new_event) {
    FailOnPath(ctx, info_path.error, ctx.settings.event_info_file, PathKind::kFile,
               kEventInfoSetting);
    transaction.Store(StoredFile{StoredFile::kRequired, step, info_path.path,
                                 FormatEventInfo(EventInfoLines(logs))});
  }
  if (info_path.error != 0) return;
  for (size_t i = 0; i < logs.size(); ++i) {
    if (!logs[i].next.hint) continue;
    const LinePlace& line = *logs[i].next.hint;
    std::optional<std::string> hint = HintText(line, *logs[i].parts.at(line.part));
    if (hint) {
      transaction.Store(
          StoredFile{StoredFile::kOptional, step, HintPathFor(info_path.path, i), *hint});
    }
  }
}

}  // namespace frq
