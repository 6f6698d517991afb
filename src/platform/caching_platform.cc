// CachingPlatform: kept listings and files, and the run's own changes applied to them.
#include "platform/caching_platform.h"

#include <algorithm>
#include <functional>

#include "platform/atomic_file.h"
#include "platform/memory_input_file.h"
#include "platform/run_end.h"

namespace frq {
namespace {

// Files up to this size are kept whole; a larger one is read from the disk as usual.
constexpr int64_t kKeptFileMax = 4 << 20;

// A kept file, handed out from memory; it holds its content for as long as it is open.
class KeptInputFile : public MemoryInputFile {
 public:
  KeptInputFile(std::shared_ptr<const std::string> content, const FileInfo& info)
      : MemoryInputFile(*content, info), content_(std::move(content)) {}

 private:
  std::shared_ptr<const std::string> content_;
};

// A file read from the disk as usual, its content recorded on the way, and kept once it has
// been read to its end: the reads, and their failures, come where they would come anyway.
class RecordedInputFile : public InputFile {
 public:
  RecordedInputFile(std::function<void(std::shared_ptr<const std::string>)> keep,
                    std::unique_ptr<InputFile> file)
      : keep_(std::move(keep)), file_(std::move(file)) {}
  long Read(char* buffer, size_t size, int* error) override {
    long n = file_->Read(buffer, size, error);
    if (n > 0 && content_ != nullptr) content_->append(buffer, static_cast<size_t>(n));
    if (n == 0 && content_ != nullptr) {
      keep_(std::move(content_));
      content_ = nullptr;
    }
    return n;
  }
  FileInfo Info() const override { return file_->Info(); }
  int InfoNow(FileInfo* info) override { return file_->InfoNow(info); }
  int Seek(uint64_t offset) override {
    content_ = nullptr;  // read out of order: not kept
    return file_->Seek(offset);
  }

 private:
  std::function<void(std::shared_ptr<const std::string>)> keep_;
  std::unique_ptr<InputFile> file_;
  std::shared_ptr<std::string> content_ = std::make_shared<std::string>();
};

// A file the run writes: every write counts as a change, once it is done.
class WatchedOutputFile : public OutputFile {
 public:
  WatchedOutputFile(CachingPlatform& owner, std::unique_ptr<OutputFile> file)
      : owner_(owner), file_(std::move(file)) {}
  int Write(std::string_view data) override {
    int error = file_->Write(data);
    owner_.ContentChanged();
    return error;
  }
  int Sync() override { return file_->Sync(); }
  int SetOwner(uint32_t owner, uint32_t group) override {
    int error = file_->SetOwner(owner, group);
    owner_.ContentChanged();
    return error;
  }
  int Close() override {
    int error = file_->Close();
    owner_.ContentChanged();
    return error;
  }
  FileInfo Info() const override { return file_->Info(); }

 private:
  CachingPlatform& owner_;
  std::unique_ptr<OutputFile> file_;
};

// Where `path` leads once symbolic links are followed (16 of them at most).
std::string LinkTarget(Platform& platform, std::string path) {
  for (int hops = 0; hops < 16; ++hops) {
    std::string target = platform.ReadLink(path);
    if (target.empty()) break;
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return path;
}

}  // namespace

std::string CachingPlatform::ChangeDirectory(const std::string& path) {
  std::string reason = ForwardingPlatform::ChangeDirectory(path);
  ++changes_;
  ++name_changes_;
  identities_.clear();
  spellings_.clear();
  missing_.clear();
  files_.clear();
  return reason;
}

int CachingPlatform::Stat(const std::string& path, FileInfo* info) {
  int error = ForwardingPlatform::Stat(path, info);
  if (error == 0 && info->is_directory &&
      identities_.emplace(path, Identity{info->device, info->inode}).second) {
    spellings_.insert(path);
  }
  return error;
}

int CachingPlatform::IdentityOf(const std::string& path, Identity* identity) {
  auto known = identities_.find(path);
  if (known != identities_.end()) {
    *identity = known->second;
    return 0;
  }
  // A spelling that leads nowhere is not tried again until a name of the run changes.
  auto missing = missing_.find(path);
  if (missing != missing_.end() && missing->second.seen_at == name_changes_) {
    return missing->second.error;
  }
  FileInfo info;
  int error = ForwardingPlatform::Stat(path, &info);
  if (error == 0 && !info.is_directory) error = kErrorPathNotFound;
  if (error != 0) {
    missing_[path] = Missing{error, name_changes_};
    return error;
  }
  *identity = Identity{info.device, info.inode};
  identities_.emplace(path, *identity);
  spellings_.insert(path);
  return 0;
}

int CachingPlatform::List(const std::string& path, bool with_details, const DirListing** listing) {
  Identity identity;
  if (int error = IdentityOf(path, &identity)) return error;
  auto kept = listings_.find(identity);
  if (kept != listings_.end() && (!with_details || (kept->second.listing.with_details() &&
                                                    kept->second.details_at == changes_))) {
    *listing = &kept->second.listing;
    return 0;
  }
  std::vector<DirEntry> entries;
  if (int error = ForwardingPlatform::ListDirectory(path, with_details, &entries)) return error;
  kept =
      listings_.insert_or_assign(identity, KeptListing{DirListing(entries, with_details), changes_})
          .first;
  *listing = &kept->second.listing;
  return 0;
}

const DirListing* CachingPlatform::Kept(const std::string& path) const {
  auto known = identities_.find(path);
  if (known == identities_.end()) return nullptr;
  auto kept = listings_.find(known->second);
  return kept == listings_.end() ? nullptr : &kept->second.listing;
}

int CachingPlatform::ListDirectory(const std::string& path, bool with_details,
                                   std::vector<DirEntry>* entries) {
  const DirListing* listing = nullptr;
  if (int error = List(path, with_details, &listing)) return error;
  entries->clear();
  for (const auto& [name, entry] : listing->entries()) entries->push_back(entry);
  return 0;
}

int CachingPlatform::OpenReadKept(const std::string& path, std::unique_ptr<InputFile>* file,
                                  Look look) {
  auto kept = files_.find(path);
  if (kept != files_.end()) {
    const FileInfo& was = kept->second.info;
    bool same = look != Look::kAlways && kept->second.read_at == changes_;
    FileInfo now;
    if (!same && look != Look::kNever) {
      same = ForwardingPlatform::Stat(path, &now) == 0 && now.is_regular &&
             now.device == was.device && now.inode == was.inode && now.size == was.size &&
             now.mtime_ns == was.mtime_ns;
    }
    if (same) {
      // As good as read now: a call without a look hands it out until the next change.
      kept->second.read_at = changes_;
      *file = std::make_unique<KeptInputFile>(kept->second.content, was);
      return 0;
    }
  }
  std::unique_ptr<InputFile> real;
  if (int error = ForwardingPlatform::OpenRead(path, &real)) return error;
  const FileInfo info = real->Info();
  if (info.size > kKeptFileMax) {
    *file = std::move(real);
    return 0;
  }
  // Kept only when the run changed nothing while the file was read.
  const uint64_t opened_at = changes_;
  auto keep = [this, path, info, opened_at](std::shared_ptr<const std::string> content) {
    if (changes_ == opened_at)
      files_.insert_or_assign(path, KeptFile{std::move(content), info, opened_at});
  };
  *file = std::make_unique<RecordedInputFile>(keep, std::move(real));
  return 0;
}

CachingPlatform::Outcome CachingPlatform::RemoveOutcome(int error) {
  return error == 0 || error == kErrorFileNotFound ? Outcome::kGone : Outcome::kUnknown;
}

std::shared_ptr<const std::string> CachingPlatform::KeptContent(const std::string& path) const {
  auto kept = files_.find(path);
  if (kept == files_.end() || kept->second.read_at != changes_) return nullptr;
  return kept->second.content;
}

void CachingPlatform::NameChanged(const std::string& path, Outcome outcome) {
  ++changes_;
  ++name_changes_;
  // A directory reached through the name (a link to one, say) may be another now.
  const std::string below = path + "/";
  identities_.erase(path);
  spellings_.erase(path);
  for (auto at = spellings_.lower_bound(below);
       at != spellings_.end() && at->compare(0, below.size(), below) == 0;) {
    identities_.erase(*at);
    at = spellings_.erase(at);
  }
  // Nothing kept, nothing to bring up to date (and no look at the directory).
  if (listings_.empty()) return;
  Identity directory;
  if (IdentityOf(DirectoryOf(path), &directory) != 0) return;
  auto kept = listings_.find(directory);
  if (kept == listings_.end()) return;
  DirListing& listing = kept->second.listing;
  std::string name = NameOf(path);
  FileInfo info;
  if (outcome == Outcome::kRegularFile) {
    listing.Put(DirEntry{name, false, true});
  } else if (outcome != Outcome::kGone && ForwardingPlatform::Stat(path, &info) == 0) {
    // Looked up as a listing would find it: a link that leads nowhere is an entry too.
    listing.Put(DirEntryOf(name, info));
  } else if (outcome != Outcome::kGone && !ForwardingPlatform::ReadLink(path).empty()) {
    listing.Put(DirEntry{name});
  } else {
    listing.Erase(name);
  }
}

std::unique_ptr<OutputFile> CachingPlatform::Watched(std::unique_ptr<OutputFile> file) {
  return std::make_unique<WatchedOutputFile>(*this, std::move(file));
}

int CachingPlatform::Create(const std::string& path, uint32_t mode,
                            std::unique_ptr<OutputFile>* file) {
  int error = ForwardingPlatform::Create(path, mode, file);
  // A create that succeeds has made a regular file (never through a link); one that fails late
  // may have made it all the same.
  NameChanged(path, error == 0 ? Outcome::kRegularFile : Outcome::kUnknown);
  if (error == 0) *file = Watched(std::move(*file));
  return error;
}

int CachingPlatform::OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) {
  int error = ForwardingPlatform::OpenAppend(path, file);
  NameChanged(path);
  // Appending follows a symbolic link, and may create the file it leads to.
  std::string target = LinkTarget(inner(), path);
  if (target != path) NameChanged(target);
  if (error == 0) *file = Watched(std::move(*file));
  return error;
}

int CachingPlatform::Remove(const std::string& path) {
  int error = ForwardingPlatform::Remove(path);
  NameChanged(path, RemoveOutcome(error));
  return error;
}

int CachingPlatform::Link(const std::string& from, const std::string& to) {
  int error = ForwardingPlatform::Link(from, to);
  NameChanged(to);
  return error;
}

int CachingPlatform::CreateAt(Directory& dir, const std::string& name, uint32_t mode,
                              std::unique_ptr<OutputFile>* file) {
  int error = ForwardingPlatform::CreateAt(dir, name, mode, file);
  NameChanged(dir.PathOf(name), error == 0 ? Outcome::kRegularFile : Outcome::kUnknown);
  if (error == 0) *file = Watched(std::move(*file));
  return error;
}

int CachingPlatform::AppendAt(Directory& dir, const std::string& name,
                              std::unique_ptr<OutputFile>* file) {
  int error = ForwardingPlatform::AppendAt(dir, name, file);
  if (error == 0) *file = Watched(std::move(*file));
  return error;
}

int CachingPlatform::RenameAt(Directory& dir, const std::string& from, const std::string& to) {
  int error = ForwardingPlatform::RenameAt(dir, from, to);
  NameChanged(dir.PathOf(from));
  NameChanged(dir.PathOf(to));
  return error;
}

int CachingPlatform::LinkAt(Directory& dir, const std::string& from, const std::string& to) {
  int error = ForwardingPlatform::LinkAt(dir, from, to);
  NameChanged(dir.PathOf(from));  // its number of names
  NameChanged(dir.PathOf(to));
  return error;
}

int CachingPlatform::UnlinkAt(Directory& dir, const std::string& name) {
  int error = ForwardingPlatform::UnlinkAt(dir, name);
  NameChanged(dir.PathOf(name), RemoveOutcome(error));
  return error;
}

}  // namespace frq
