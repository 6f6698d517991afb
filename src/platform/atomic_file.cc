// AtomicFile: temporary file, fsync, rename over, directory fsync.
#include "platform/atomic_file.h"

#include "platform/run_end.h"

namespace frq {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ReplaceableTarget(Platform& platform, std::string path) {
  for (int hops = 0; hops < 16; ++hops) {
    std::string target = platform.ReadLink(path);
    if (target.empty()) break;
    std::string next = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
    // The rule of the kernel's protected symbolic links, for the one user it cannot stop here.
    FileInfo link, pointed;
    if (platform.IsSuperUser() && platform.StatLink(path, &link) == 0 &&
        platform.StatLink(next, &pointed) == 0 && link.owner != pointed.owner) {
      return std::nullopt;
    }
    path = next;
  }
  FileInfo info;
  if (platform.Stat(path, &info) == 0 && !info.is_regular) return std::nullopt;
  return path;
}

int AtomicFile::Create(Platform& platform, Directory& dir, std::string target_name,
                       std::string temp_name, uint32_t mode, const FileInfo* owner) {
  platform_ = &platform;
  dir_ = &dir;
  target_name_ = std::move(target_name);
  temp_name_ = std::move(temp_name);
  // A left-over of an interrupted run, of whatever kind, is removed rather than written into:
  // the new file is then the run's own, and a symbolic link there is never written through.
  platform.UnlinkAt(dir, temp_name_);
  int error = platform.CreateAt(dir, temp_name_, mode, &file_);
  if (error != 0) return error;
  made_ = file_->Info();
  // Where it may not (an ordinary user's run on a list of another owner), the new file is the
  // program's user's, as any file it makes.
  if (owner != nullptr) file_->SetOwner(owner->owner, owner->group);
  writer_ = std::make_unique<TextWriter>(*file_);
  return 0;
}

int AtomicFile::Create(Platform& platform, const std::string& target_path,
                       const std::string& temp_path, uint32_t mode, const FileInfo* owner) {
  platform_ = &platform;
  if (int error = platform.OpenDirectory(DirectoryOf(target_path), &own_dir_)) return error;
  return Create(platform, *own_dir_, NameOf(target_path), NameOf(temp_path), mode, owner);
}

AtomicFile::~AtomicFile() {
  if (file_ == nullptr || done_) return;
  writer_.reset();
  if (!closed_) file_->Close();
  platform_->UnlinkAt(*dir_, temp_name_);
}

void AtomicFile::Prepare() {
  if (closed_) return;
  writer_->Flush();
  if (durable_) ThrowIfError(file_->Sync());
  closed_ = true;
  ThrowIfError(file_->Close());
}

bool AtomicFile::Commit(const std::function<bool()>& before_rename) {
  Prepare();
  if (before_rename && !before_rename()) {
    done_ = true;
    ThrowIfError(platform_->UnlinkAt(*dir_, temp_name_));
    return false;
  }
  ThrowIfError(platform_->RenameAt(*dir_, temp_name_, target_name_));
  done_ = true;
  if (durable_) ThrowIfError(platform_->SyncDirectory(*dir_));
  return true;
}

void AtomicFile::Keep() {
  Prepare();
  done_ = true;
}

}  // namespace frq
