// The file operations on one directory's lists that the passes and the commit share: writing a
// new list from an old one line by line (through the tallies of one or more passes, or with the
// new counter fields of --add-counters), telling whether another program changed a list or only
// added to it, and the messages about a list that cannot be updated. Putting a new list in place
// is list_apply.h's.
#ifndef FRQTALLY_FILELIST_LIST_REWRITE_H_
#define FRQTALLY_FILELIST_LIST_REWRITE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/run_context.h"
#include "filelist/freq_tally.h"
#include "filelist/run_record.h"

namespace frq {

// What RewriteList found.
enum class RewriteResult { kDone, kCannotOpen, kCannotCreate };

// The old list a rewrite read, as it was when it was opened, and the new list it made.
struct ReadList {
  int open_error = 0;  // why it could not be opened
  FileInfo info;
  uint64_t hash = 0;  // of its whole content (ContentHash)
  bool kept = false;  // the new list's whole text was kept in memory
  // No line of the new list differs from the old one's: a list whose rewrite would only end its
  // last line, give it CR LF or drop what follows a Ctrl-Z is no change of the run's.
  bool same = false;
  FileIdentity made;  // the new list, as it was made
};

// The line to write in place of `line` when a list is rewritten.
using LineEdit = std::function<std::string(std::string_view line)>;

// Writes `into` in the directory `dir` anew from the open list `from`, each line through
// `edit`, and renames it over `pending` there; nothing is synced. The new file gets the
// permission bits, owner and group of `like`; `into` may be `pending` itself, then the new list
// is made under that name (a left-over of it removed first). *read tells what was read and made.
// With
// `kept`, the new list's text also goes there, unless it grows beyond `kept_max` bytes (then
// read->kept stays false). Gives kCannotCreate when the new file cannot be made; a failure of
// any other step ends the run.
RewriteResult RewriteList(RunContext& ctx, InputFile& from, Directory& dir, const std::string& into,
                          const std::string& pending, const LineEdit& edit, const FileInfo& like,
                          ReadList* read, std::string* kept = nullptr, size_t kept_max = 0);

// The new list made from the text of a list kept in memory, each line through `edit`, line
// for line as RewriteList makes it from that text in a file; *changed, when given, tells
// whether the edit changed a line.
std::string EditKeptList(const std::string& text, const LineEdit& edit, bool* changed);

// The change of one line a pass makes to a list: true, with *edited set to the line to write,
// when the line is to be written otherwise.
using LineChange = std::function<bool(std::string_view line, std::string* edited)>;

// The change of a pass through EditEntryLine with the tally `tally`.
LineChange PassChange(RunContext& ctx, const FreqTally& tally);

// What a pass changes in the text of a list kept in memory, to make of it what EditKeptList
// makes with the matching edit: the stretches of the text written otherwise, in order.
struct KeptListEdit {
  struct Splice {
    size_t begin = 0;
    size_t end = 0;
    size_t with_at = 0;    // where the text in place of the one from `begin` to `end` begins in
    size_t with_size = 0;  // `written`, and its size
  };
  std::vector<Splice> splices;
  std::string written;   // the texts of the splices, one after the other
  size_t size = 0;       // of the edited text
  bool changed = false;  // the change changed a line (not only a line end)

  // The text that `splice` puts in place of its stretch.
  std::string_view With(const Splice& splice) const {
    return std::string_view(written).substr(splice.with_at, splice.with_size);
  }
  // Adds the splice of the stretch from `begin` to `end`, which `line` and `line_end` take the
  // place of.
  void Add(size_t begin, size_t end, std::string_view line, std::string_view line_end) {
    splices.push_back(Splice{begin, end, written.size(), line.size() + line_end.size()});
    written.append(line).append(line_end);
    size = size - (end - begin) + line.size() + line_end.size();
  }
};

// The splices that turn `text` into the new list, each line through `change`; nothing of the
// text is copied. A line whose bytes stay as they are has no splice.
KeptListEdit FindKeptListEdit(std::string_view text, const LineChange& change);

// Makes the splices of `edit` to *text: where each gives a stretch as long as the one it takes
// the place of (a counter raised within its digit places), in place; else into a new text.
void ApplyKeptListEdit(std::string* text, const KeptListEdit& edit);

// The text that the splices of `edit` make of `text`, as a new one.
std::string EditedKeptList(std::string_view text, const KeptListEdit& edit);

// The edit of a rewrite through UpdateEntryLine with every tally of `passes` in turn (the same
// as one pass after the other).
LineEdit PassesEdit(RunContext& ctx, const std::vector<const FreqTally*>& passes);

// The hash of the first `size` bytes of the open file, read from its start; nothing when it
// cannot be read or is shorter.
std::optional<uint64_t> HashOfStart(InputFile& file, int64_t size);

// Whether the open list, as it was opened, holds what the run read of it: it is still the file
// `base` as it was, or it holds the same content (base.size bytes that hash to `base_hash`),
// so that another program only moved its times or wrote the same list anew. A list counts as
// changed by another program only when its content differs; one that cannot be read counts
// as changed.
bool HoldsBase(InputFile& list, const FileIdentity& base, uint64_t base_hash);

// Whether the open list holds what the run read of it with lines added at its end: it is
// longer, and its first base.size bytes hash to `base_hash`.
bool OnlyGrew(InputFile& list, const FileIdentity& base, uint64_t base_hash);

// Appends to `to` what `from` holds beyond its first `offset` bytes, syncs `to` when `sync`
// and closes it; returns the number of bytes appended. A failure ends the run.
int64_t CarryOver(InputFile& from, uint64_t offset, OutputFile& to, bool sync);

// Appends what is left of `file`, from where it stands, to *text; a failed read ends the run.
void ReadRest(InputFile& file, std::string* text);

// Copies the whole of `from` to `to`, syncs `to` and closes it. A failure ends the run.
void CopyWhole(InputFile& from, OutputFile& to);

// Reports a list that cannot be opened or whose new list cannot be created: `what` is
// "Cannot open " or "Cannot create ", `shown` the directory with its backslash.
void ReportListFailure(RunContext& ctx, const char* what, const std::string& shown);
// The same for a rewrite that could not open the list or create the new one.
void ReportListFailure(RunContext& ctx, RewriteResult result, const std::string& shown);

// Tells the console and the activity log that the list of directory `shown` (with its
// backslash) cannot be updated: "Cannot update " and the list, then `why`.
void ReportNotUpdated(RunContext& ctx, const std::string& shown, const std::string& why);
// The reason ReportNotUpdated gives for a list whose new list of the run another file has
// taken the place of (a link, say, that the area's owner swapped in).
inline constexpr char kPendingReplaced[] = "Its new list of this run was replaced by another file";

}  // namespace frq

#endif  // FRQTALLY_FILELIST_LIST_REWRITE_H_
