// PowerLoss: the durable state of names and files, and the disk put back to it.
#include "platform/power_loss.h"

#include <memory>

namespace frq {
namespace {

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string EntryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PowerLoss::PowerLoss(Platform& disk, PowerLossKind kind, std::string keep_dir)
    : disk_(disk), kind_(kind), keep_dir_(std::move(keep_dir)) {}

std::optional<PowerLoss::NameKey> PowerLoss::KeyOf(const std::string& path) {
  FileInfo directory;
  if (disk_.Stat(ParentOf(path), &directory) != 0) return std::nullopt;
  return NameKey{FileId{directory.device, directory.inode}, EntryOf(path)};
}

std::string PowerLoss::Content(const std::string& path) {
  std::string content;
  std::unique_ptr<InputFile> file;
  if (disk_.OpenRead(path, &file) != 0) return content;
  char block[1 << 14];
  int error = 0;
  for (long n; (n = file->Read(block, sizeof block, &error)) > 0;) {
    content.append(block, static_cast<size_t>(n));
  }
  return content;
}

PowerLoss::File& PowerLoss::Keep(const std::string& path, const FileInfo& info) {
  auto [kept, added] = files_.try_emplace(FileId{info.device, info.inode});
  if (added) {
    kept->second.keeper = keep_dir_ + "/" + std::to_string(files_.size());
    disk_.Link(path, kept->second.keeper);
  }
  return kept->second;
}

PowerLoss::Binding PowerLoss::Current(const std::string& path) {
  FileInfo info;
  if (disk_.StatLink(path, &info) != 0) return Binding{};
  if (!info.is_regular) return Binding{Binding::kOther, {}};
  Keep(path, info);
  return Binding{Binding::kFile, FileId{info.device, info.inode}};
}

bool PowerLoss::Changing(const std::string& path) {
  std::optional<NameKey> key = KeyOf(path);
  if (!key) return false;
  // Not changed by the run before: as it stands now, it stood before the run, durably.
  if (!names_.contains(*key)) names_.emplace(*key, Name{path, key->first, Current(path)});
  FileInfo info;
  return disk_.StatLink(path, &info) == 0;
}

void PowerLoss::Changed(const std::vector<std::string>& paths) {
  newest_.clear();
  for (const std::string& path : paths) {
    if (std::optional<NameKey> key = KeyOf(path)) newest_.insert(*key);
  }
}

void PowerLoss::Opening(const std::string& path) {
  FileInfo info;
  if (disk_.Stat(path, &info) != 0 || !info.is_regular) return;
  File& file = Keep(path, info);
  // Unwritten by the run so far: what it holds is what it held before the run.
  if (!file.durable) file.durable = Content(file.keeper);
}

PowerLoss::FileId PowerLoss::Opened(const std::string& path) {
  FileInfo info;
  if (disk_.Stat(path, &info) != 0 || !info.is_regular) return FileId{};
  File& file = Keep(path, info);
  // Opening saw no file there: the run has made it, and nothing of it is durable yet.
  if (!file.durable) file.durable = std::string();
  return FileId{info.device, info.inode};
}

void PowerLoss::Synced(FileId id) {
  auto file = files_.find(id);
  if (file != files_.end()) file->second.durable = Content(file->second.keeper);
}

void PowerLoss::DirectorySynced(const std::string& path) {
  FileInfo directory;
  if (disk_.Stat(path, &directory) != 0) return;
  const FileId id{directory.device, directory.inode};
  for (auto& [key, name] : names_) {
    if (name.directory == id) name.durable = Current(name.path);
  }
}

void PowerLoss::Cut() {
  struct Change {
    const Name* name;
    Binding now, then;
  };
  std::vector<Change> changes;
  for (const auto& [key, name] : names_) {
    const bool stands = kind_ == PowerLossKind::kKeepNames ||
                        (kind_ == PowerLossKind::kKeepNewestName && newest_.contains(key));
    Binding now = Current(name.path);
    Binding then = stands ? now : name.durable;
    if (now != then && now.kind != Binding::kOther && then.kind != Binding::kOther) {
      changes.push_back(Change{&name, now, then});
    }
  }
  // Every name goes first, so that names that changed places (a rename each way) can be put
  // back.
  for (const Change& change : changes) {
    if (change.now.kind == Binding::kFile) disk_.Remove(change.name->path);
  }
  for (const Change& change : changes) {
    if (change.then.kind == Binding::kFile) {
      disk_.Link(files_.at(change.then.file).keeper, change.name->path);
    }
  }
  // Written in place through the second name, so that the file stays the same file.
  for (auto& [id, file] : files_) {
    if (!file.durable || Content(file.keeper) == *file.durable) continue;
    std::unique_ptr<OutputFile> out;
    if (disk_.Create(file.keeper, kDefaultFileMode, &out) != 0) continue;
    out->Write(*file.durable);
    out->Close();
  }
  for (const auto& [id, file] : files_) disk_.Remove(file.keeper);
  files_.clear();
  names_.clear();
}

}  // namespace frq
