// One directory's lists: the rewrite through the tallies, the change tests, and the messages.
#include "filelist/list_rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "filelist/content_hash.h"
#include "filelist/counter_field.h"
#include "platform/atomic_file.h"
#include "platform/error_table.h"
#include "platform/memory_input_file.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

// An input file that hashes every byte read from it.
class HashingInput : public InputFile {
 public:
  explicit HashingInput(InputFile& file) : file_(file) {}
  long Read(char* buffer, size_t size, int* error) override {
    long n = file_.Read(buffer, size, error);
    if (n > 0) hash_.Add(std::string_view(buffer, static_cast<size_t>(n)));
    return n;
  }
  FileInfo Info() const override { return file_.Info(); }
  int InfoNow(FileInfo* info) override { return file_.InfoNow(info); }
  // Moving would leave bytes out of the hash.
  int Seek(uint64_t) override { return kErrorAccessDenied; }
  uint64_t hash() const { return hash_.value(); }

 private:
  InputFile& file_;
  ContentHash hash_;
};

// Hands every line of `reader` through `edit` to `write`, each with its line end: the first
// line decides, a list with LF line ends keeps them, any other gets CR LF. Sets *changed, when
// given, if the edit changed a line.
template <typename W>
void EditLines(TextReader& reader, const LineEdit& edit, W write, bool* changed) {
  std::string line;
  LineEnd end;
  const char* line_end = nullptr;
  while (reader.ReadWholeLine(&line, &end)) {
    if (line_end == nullptr) line_end = end == LineEnd::kLf ? "\n" : "\r\n";
    std::string edited = edit(line);
    if (changed != nullptr && !*changed && edited != line) *changed = true;
    write(edited);
    write(line_end);
  }
}

// Reads what is left of `in`, handing each block to `each`.
template <typename F>
void ReadRest(InputFile& in, F each) {
  char block[1 << 16];  // on the stack: a list's first read costs no allocation
  int error = 0;
  for (long n; (n = in.Read(block, sizeof block, &error)) != 0;) {
    if (n < 0) throw RunTimeError{error};
    each(std::string_view(block, static_cast<size_t>(n)));
  }
}

// Copies what is left of `in` to `out`, flushes `out` to disk when `sync` and closes it;
// returns the number of bytes copied.
int64_t CopyRest(InputFile& in, OutputFile& out, bool sync) {
  int64_t copied = 0;
  ReadRest(in, [&](std::string_view data) {
    copied += static_cast<int64_t>(data.size());
    ThrowIfError(out.Write(data));
  });
  if (sync) ThrowIfError(out.Sync());
  ThrowIfError(out.Close());
  return copied;
}

}  // namespace

void ReadRest(InputFile& file, std::string* text) {
  ReadRest(file, [&](std::string_view data) { text->append(data); });
}

LineEdit PassesEdit(RunContext& ctx, const std::vector<const FreqTally*>& passes) {
  return [&ctx, passes](std::string_view line) {
    std::string edited(line);
    for (const FreqTally* tally : passes) edited = UpdateEntryLine(edited, *tally, ctx.settings);
    return edited;
  };
}

RewriteResult RewriteList(RunContext& ctx, InputFile& from, Directory& dir, const std::string& into,
                          const std::string& pending, const LineEdit& edit, const FileInfo& like,
                          ReadList* read, std::string* kept, size_t kept_max) {
  read->info = from.Info();
  AtomicFile next;
  next.set_durable(false);  // the commit syncs the run's last new list, once
  if (next.Create(ctx.platform, dir, pending, into, like.mode, &like) != 0) {
    return RewriteResult::kCannotCreate;
  }
  read->made = IdentityOf(next.made());
  HashingInput hashed(from);
  TextReader reader(hashed);
  read->kept = kept != nullptr;
  if (kept != nullptr) kept->clear();
  bool changed = false;
  EditLines(
      reader, edit,
      [&](std::string_view data) {
        next.writer().Write(data);
        if (!read->kept) return;
        if (kept->size() + data.size() > kept_max) {
          read->kept = false;
          kept->clear();
          kept->shrink_to_fit();
        } else {
          kept->append(data);
        }
      },
      &changed);
  // The hash covers the whole file, what follows a Ctrl-Z too.
  ReadRest(hashed, [](std::string_view) {});
  read->hash = hashed.hash();
  read->same = !changed;
  if (into == pending) {
    next.Keep();
  } else {
    next.Commit();
  }
  return RewriteResult::kDone;
}

std::string EditKeptList(const std::string& text, const LineEdit& edit, bool* changed) {
  FileInfo info;
  info.is_regular = true;
  info.size = static_cast<int64_t>(text.size());
  MemoryInputFile in(text, info);
  // A block no larger than the text: every pass of the run makes one reader per kept list.
  TextReader reader(in, std::min(TextReader::kDefaultBlockSize, text.size() + 1));
  std::string edited;
  edited.reserve(text.size() + text.size() / 16);
  EditLines(
      reader, edit, [&](std::string_view data) { edited.append(data); }, changed);
  return edited;
}

LineChange PassChange(RunContext& ctx, const FreqTally& tally) {
  return [&ctx, &tally](std::string_view line, std::string* edited) {
    return EditEntryLine(line, tally, ctx.settings, edited);
  };
}

KeptListEdit FindKeptListEdit(std::string_view text, const LineChange& change) {
  KeptListEdit found;
  // The lines as a TextReader hands them out: the first Ctrl-Z ends the text, a line ends at
  // its LF, the CR before an LF belongs to the line end, and the first line's end decides the
  // line end of every line written (LF stays LF, any other becomes CR LF).
  const size_t text_end = std::min(text.find('\x1A'), text.size());
  std::string_view line_end;
  std::string edited;
  for (size_t pos = 0; pos < text_end;) {
    const void* lf = std::memchr(text.data() + pos, '\n', text_end - pos);
    const size_t next = lf == nullptr
                            ? text_end
                            : static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    size_t content_end = lf == nullptr ? text_end : next - 1;
    const bool crlf = lf != nullptr && content_end > pos && text[content_end - 1] == '\r';
    if (crlf) --content_end;
    if (line_end.empty()) line_end = lf != nullptr && !crlf ? "\n" : "\r\n";
    const std::string_view line = text.substr(pos, content_end - pos);
    const bool changed = change(line, &edited);
    found.changed = found.changed || changed;
    const std::string_view written = changed ? std::string_view(edited) : line;
    found.size += next - pos;  // Add puts the splice's size in its place
    const std::string_view old = text.substr(pos, next - pos);
    if (changed || old.size() != line.size() + line_end.size() ||
        old.substr(line.size()) != line_end) {
      found.Add(pos, next, written, line_end);
    }
    pos = next;
  }
  if (text_end < text.size()) {
    found.size += text.size() - text_end;
    found.Add(text_end, text.size(), {}, {});
  }
  return found;
}

std::string EditedKeptList(std::string_view text, const KeptListEdit& edit) {
  std::string edited;
  edited.reserve(edit.size);
  size_t at = 0;
  for (const KeptListEdit::Splice& splice : edit.splices) {
    edited.append(text.substr(at, splice.begin - at)).append(edit.With(splice));
    at = splice.end;
  }
  edited.append(text.substr(at));
  return edited;
}

void ApplyKeptListEdit(std::string* text, const KeptListEdit& edit) {
  const bool same_lengths =
      std::all_of(edit.splices.begin(), edit.splices.end(),
                  [](const KeptListEdit::Splice& s) { return s.with_size == s.end - s.begin; });
  if (!same_lengths) {
    *text = EditedKeptList(*text, edit);
    return;
  }
  for (const KeptListEdit::Splice& splice : edit.splices) {
    std::memcpy(text->data() + splice.begin, edit.written.data() + splice.with_at,
                splice.with_size);
  }
}

std::optional<uint64_t> HashOfStart(InputFile& file, int64_t size) {
  if (file.Seek(0) != 0) return std::nullopt;
  ContentHash hash;
  std::string block(1 << 16, '\0');
  for (int64_t left = size; left > 0;) {
    int error = 0;
    size_t want =
        left < static_cast<int64_t>(block.size()) ? static_cast<size_t>(left) : block.size();
    long n = file.Read(block.data(), want, &error);
    if (n <= 0) return std::nullopt;
    hash.Add(std::string_view(block.data(), static_cast<size_t>(n)));
    left -= n;
  }
  return hash.value();
}

bool HoldsBase(InputFile& list, const FileIdentity& base, uint64_t base_hash) {
  const FileInfo opened = list.Info();
  // The same file with the same size and time has not been written since: its content is not
  // read. Lines added after it was opened are carried over once the new list is in place.
  if (IdentityOf(opened) == base) return true;
  return opened.size == base.size && HashOfStart(list, base.size) == base_hash;
}

bool OnlyGrew(InputFile& list, const FileIdentity& base, uint64_t base_hash) {
  FileInfo now;
  if (list.InfoNow(&now) != 0 || now.size <= base.size) return false;
  return HashOfStart(list, base.size) == base_hash;
}

int64_t CarryOver(InputFile& from, uint64_t offset, OutputFile& to, bool sync) {
  ThrowIfError(from.Seek(offset));
  return CopyRest(from, to, sync);
}

void CopyWhole(InputFile& from, OutputFile& to) { CarryOver(from, 0, to, true); }

void ReportListFailure(RunContext& ctx, const char* what, const std::string& shown) {
  std::string failure = what + shown + "FILES.BBS";
  ReportFailure(ctx, failure + " !", failure);
}

void ReportListFailure(RunContext& ctx, RewriteResult result, const std::string& shown) {
  ReportListFailure(ctx, result == RewriteResult::kCannotOpen ? "Cannot open " : "Cannot create ",
                    shown);
}

void ReportNotUpdated(RunContext& ctx, const std::string& shown, const std::string& why) {
  std::string failure = "Cannot update " + shown + "FILES.BBS";
  std::string logged = why;
  if (!logged.empty()) logged[0] = static_cast<char>(std::tolower(logged[0]));
  ReportFailure(ctx, failure + " ! " + why + ".", failure + ": " + logged);
}

}  // namespace frq
