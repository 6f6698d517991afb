// One directory's lists: the rewrite through the tallies, the change tests, and the putting in
// place with FILES.BAK.
#include "filelist/list_rewrite.h"

#include <cctype>
#include <memory>

#include "filelist/counter_field.h"
#include "platform/atomic_file.h"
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
    if (n > 0) hash_ = HashBytes(hash_, buffer, static_cast<size_t>(n));
    return n;
  }
  FileInfo Info() const override { return file_.Info(); }
  int InfoNow(FileInfo* info) override { return file_.InfoNow(info); }
  // Moving would leave bytes out of the hash.
  int Seek(uint64_t) override { return kErrorAccessDenied; }
  uint64_t hash() const { return hash_; }

 private:
  InputFile& file_;
  uint64_t hash_ = kHashStart;
};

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
// returns the hash of what was copied, continued from `hash`.
uint64_t CopyRest(InputFile& in, OutputFile& out, bool sync, uint64_t hash,
                  int64_t* copied = nullptr) {
  ReadRest(in, [&](std::string_view data) {
    hash = HashBytes(hash, data.data(), data.size());
    if (copied != nullptr) *copied += static_cast<int64_t>(data.size());
    ThrowIfError(out.Write(data));
  });
  if (sync) ThrowIfError(out.Sync());
  ThrowIfError(out.Close());
  return hash;
}

// Copies the file `from` to `to`, for file systems that cannot give a file a second name.
void CopyFile(Platform& platform, const std::string& from, const std::string& to,
              uint32_t mode) {
  std::unique_ptr<InputFile> in;
  ThrowIfError(platform.OpenRead(from, &in));
  std::unique_ptr<OutputFile> out;
  ThrowIfError(platform.Create(to, mode, &out));
  CopyRest(*in, *out, true, kHashStart);
}

// Keeps the old list as FILES.BAK, replacing an older one: a second name of the old list where
// the file system allows it, else a copy (also when the list is a link to a file on another
// file system, which cannot get a second name in this directory).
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
}

}  // namespace

uint64_t HashBytes(uint64_t hash, const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
  }
  return hash;
}

RewriteResult RewriteList(RunContext& ctx, const std::string& from, const std::string& into,
                          const std::string& pending, const std::vector<const FreqTally*>& passes,
                          const FileInfo* like, ReadList* read) {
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
  std::string line;
  LineEnd end;
  const char* line_end = nullptr;
  while (reader.ReadWholeLine(&line, &end)) {
    // The first line decides: a list with LF line ends keeps them, any other gets CR LF.
    if (line_end == nullptr) line_end = end == LineEnd::kLf ? "\n" : "\r\n";
    for (const FreqTally* tally : passes) line = UpdateEntryLine(line, *tally, ctx.settings);
    next.writer().Write(line);
    next.writer().Write(line_end);
  }
  // The hash covers the whole file, what follows a Ctrl-Z too.
  ReadRest(hashed, [](std::string_view) {});
  read->hash = hashed.hash();
  next.Commit();
  return RewriteResult::kDone;
}

bool OnlyGrew(Platform& platform, const std::string& path, const FileIdentity& base,
              uint64_t base_hash) {
  FileInfo now;
  if (platform.Stat(path, &now) != 0 || !IdentityOf(now).SameFile(base) || now.size <= base.size) {
    return false;
  }
  std::unique_ptr<InputFile> file;
  if (platform.OpenRead(path, &file) != 0) return false;
  std::string head(static_cast<size_t>(base.size), '\0');
  for (size_t got = 0; got < head.size();) {
    int error = 0;
    long n = file->Read(head.data() + got, head.size() - got, &error);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return HashBytes(kHashStart, head.data(), head.size()) == base_hash;
}

uint64_t CarryOver(RunContext& ctx, InputFile& from, uint64_t offset, const std::string& to,
                   bool sync, uint64_t hash, int64_t* copied) {
  ThrowIfError(from.Seek(offset));
  std::unique_ptr<OutputFile> out;
  ThrowIfError(ctx.platform.OpenAppend(to, &out));
  if (copied != nullptr) *copied = 0;
  return CopyRest(from, *out, sync, hash, copied);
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
    CarryOver(ctx, *old, static_cast<uint64_t>(commit.base.size), commit.list, true, kHashStart);
  }
  return ApplyResult::kDone;
}

void ReportListFailure(RunContext& ctx, const char* what, const std::string& shown) {
  std::string failure = what + shown + "FILES.BBS";
  ReportFailure(ctx, failure + " !", failure);
}

void ReportNotUpdated(RunContext& ctx, const std::string& shown, const std::string& why) {
  std::string failure = "Cannot update " + shown + "FILES.BBS";
  std::string logged = why;
  if (!logged.empty()) logged[0] = static_cast<char>(std::tolower(logged[0]));
  ReportFailure(ctx, failure + " ! " + why + ".", failure + ": " + logged);
}

}  // namespace frq
