// The event info file and the resume hint, handed to the commit.
#include "maillog/next_run.h"

#include <cstdint>

#include "context/path_problem.h"
#include "filelist/node_files.h"
#include "maillog/event_info.h"
#include "maillog/resume_hint.h"

namespace frq {
namespace {

// The blanks behind the storing message, which wipe out the longer texts written on its row.
constexpr int kStoringCover = 26;

// The resume hint for `event`, in the log `log` as far as it has been read; nothing when the
// log's first kilobyte cannot be read for its fingerprint.
std::optional<ResumeHint> HintFor(const LinePlace& event, LogCursor& log) {
  FileInfo info = log.file().Info();
  ResumeHint hint;
  hint.device = info.device;
  hint.inode = info.inode;
  hint.log_size = log.offset();
  hint.fingerprint_size = FingerprintSizeFor(hint.log_size);
  std::optional<uint64_t> fingerprint = Fingerprint(log.file(), hint.fingerprint_size);
  if (!fingerprint) return std::nullopt;
  hint.fingerprint = *fingerprint;
  hint.line_start = event.start;
  hint.line_after = event.after;
  hint.line_number = event.number;
  hint.keys = event.keys;
  return hint;
}

}  // namespace

void ShowStoring(RunContext& ctx) {
  const std::string message = "Storing last event data found in mailer`s log";
  ctx.console.WriteStatus(message, kStoringCover);
  ctx.log.Line(message);
}

void StoreForNextRun(RunContext& ctx, Transaction& transaction, const NextRunEvent& next,
                     const ResolvedPath& info_path, LogCursor& log, const std::string& step) {
  if (next.event) {
    FailOnPath(ctx, info_path.error, ctx.settings.event_info_file, PathKind::kFile,
               kEventInfoSetting);
    transaction.Store(
        StoredFile{StoredFile::kRequired, step, info_path.path,
                   FormatEventInfo(StoredEvent{next.event->keys, next.event->in_row})});
  }
  if (!next.hint) return;
  std::optional<ResumeHint> hint = HintFor(*next.hint, log);
  if (hint) {
    transaction.Store(StoredFile{StoredFile::kOptional, step, HintPathFor(info_path.path),
                                 FormatResumeHint(*hint)});
  }
}

}  // namespace frq
