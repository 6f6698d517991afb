// One directory's lists: the rewrite through the tallies, the change tests, and the putting in
// place with FILES.BAK.
#include "filelist/list_rewrite.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "filelist/content_hash.h"
#include "filelist/counter_field.h"
#include "platform/atomic_file.h"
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
  std::string block(1 << 16, '\0');
  int error = 0;
  for (long n; (n = in.Read(block.data(), block.size(), &error)) != 0;) {
    if (n < 0) throw RunTimeError{error};
    each(std::string_view(block.data(), static_cast<size_t>(n)));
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

// Copies the file `from` to `to`, for file systems that cannot give a file a second name.
void CopyFile(Platform& platform, const std::string& from, const std::string& to, uint32_t mode) {
  std::unique_ptr<InputFile> in;
  ThrowIfError(platform.OpenRead(from, &in));
  std::unique_ptr<OutputFile> out;
  ThrowIfError(platform.Create(to, mode, &out));
  CopyRest(*in, *out, true);
}

// Keeps the old list as FILES.BAK, replacing an older one: a second name of the old list where
// the file system allows it, else a copy (also when the list is a link to a file on another
// file system, which cannot get a second name in this directory). The backup is on the disk
// before the old list is replaced: a file system may write the changes of a directory in any
// order, and the rename over the old list must not get there alone.
void KeepBackup(Platform& platform, const std::string& old_list, const std::string& backup,
                uint32_t mode) {
  FileInfo info;
  if (platform.Stat(backup, &info) == 0 || !platform.ReadLink(backup).empty()) {
    ThrowIfError(platform.Remove(backup));
  }
  int error = platform.Link(old_list, backup);
  if (error == kErrorAccessDenied || error == kErrorAcrossDrives || error > kErrorUnlistedBase) {
    CopyFile(platform, old_list, backup, mode);
    error = 0;
  }
  ThrowIfError(error);
  ThrowIfError(platform.SyncDirectory(DirectoryOf(backup)));
}

}  // namespace

LineEdit PassesEdit(RunContext& ctx, const std::vector<const FreqTally*>& passes) {
  return [&ctx, passes](std::string_view line) {
    std::string edited(line);
    for (const FreqTally* tally : passes) edited = UpdateEntryLine(edited, *tally, ctx.settings);
    return edited;
  };
}

RewriteResult RewriteList(RunContext& ctx, const std::string& from, const std::string& into,
                          const std::string& pending, const LineEdit& edit, const FileInfo* like,
                          ReadList* read, std::string* kept, size_t kept_max) {
  std::unique_ptr<InputFile> old;
  read->open_error = ctx.platform.OpenRead(from, &old);
  if (read->open_error != 0) return RewriteResult::kCannotOpen;
  read->info = old->Info();
  const FileInfo& model = like != nullptr ? *like : read->info;
  AtomicFile next;
  next.set_durable(false);  // the commit syncs the run's last new list, once
  if (next.Create(ctx.platform, pending, into, model.mode, &model) != 0) {
    return RewriteResult::kCannotCreate;
  }
  HashingInput hashed(*old);
  TextReader reader(hashed);
  read->kept = kept != nullptr;
  if (kept != nullptr) kept->clear();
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
      nullptr);
  // The hash covers the whole file, what follows a Ctrl-Z too.
  ReadRest(hashed, [](std::string_view) {});
  read->hash = hashed.hash();
  next.Commit();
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

std::optional<uint64_t> HashOfStart(Platform& platform, const std::string& path, int64_t size) {
  std::unique_ptr<InputFile> file;
  if (platform.OpenRead(path, &file) != 0) return std::nullopt;
  ContentHash hash;
  std::string block(1 << 16, '\0');
  for (int64_t left = size; left > 0;) {
    int error = 0;
    size_t want =
        left < static_cast<int64_t>(block.size()) ? static_cast<size_t>(left) : block.size();
    long n = file->Read(block.data(), want, &error);
    if (n <= 0) return std::nullopt;
    hash.Add(std::string_view(block.data(), static_cast<size_t>(n)));
    left -= n;
  }
  return hash.value();
}

bool OnlyGrew(Platform& platform, const std::string& path, const FileIdentity& base,
              uint64_t base_hash) {
  FileInfo now;
  if (platform.Stat(path, &now) != 0 || !IdentityOf(now).SameFile(base) || now.size <= base.size) {
    return false;
  }
  return HashOfStart(platform, path, base.size) == base_hash;
}

int64_t CarryOver(RunContext& ctx, InputFile& from, uint64_t offset, const std::string& to,
                  bool sync) {
  ThrowIfError(from.Seek(offset));
  std::unique_ptr<OutputFile> out;
  ThrowIfError(ctx.platform.OpenAppend(to, &out));
  return CopyRest(from, *out, sync);
}

ApplyResult ApplyList(RunContext& ctx, const ListCommit& commit) {
  Platform& platform = ctx.platform;
  FileInfo pending;
  int error = platform.Stat(commit.pending, &pending);
  if (error == kErrorFileNotFound || (error == 0 && !IdentityOf(pending).SameFile(commit.made))) {
    return ApplyResult::kDone;  // renamed into place before
  }
  ThrowIfError(error);
  FileInfo now;
  std::unique_ptr<InputFile> old;
  error = platform.Stat(commit.list, &now);
  if (error != kErrorFileNotFound) ThrowIfError(error);
  if (error == 0) {
    if (IdentityOf(now) != commit.base &&
        !OnlyGrew(platform, commit.list, commit.base, commit.base_hash)) {
      return ApplyResult::kChanged;
    }
    // Kept open for the lines another program adds until the new list is in place: such lines
    // go to the old file.
    ThrowIfError(platform.OpenRead(commit.list, &old));
    if (commit.keep_backup) KeepBackup(platform, commit.list, commit.backup, now.mode);
  }
  ThrowIfError(platform.Rename(commit.pending, commit.list));
  ThrowIfError(platform.SyncDirectory(DirectoryOf(commit.list)));
  FileInfo after;
  if (old != nullptr && old->InfoNow(&after) == 0 && after.size > commit.base.size) {
    CarryOver(ctx, *old, static_cast<uint64_t>(commit.base.size), commit.list, true);
  }
  return ApplyResult::kDone;
}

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
