// AtomicFile: temporary file, fsync, rename over, directory fsync.
#include "platform/atomic_file.h"

#include "platform/run_end.h"

namespace frq {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FollowLinks(Platform& platform, std::string path) {
  for (int hops = 0; hops < 16; ++hops) {
    std::string target = platform.ReadLink(path);
    if (target.empty()) break;
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return path;
}

int AtomicFile::Create(Platform& platform, std::string target_path, std::string temp_path,
                       uint32_t mode) {
  platform_ = &platform;
  target_path_ = std::move(target_path);
  temp_path_ = std::move(temp_path);
  // A left-over of an interrupted run, of whatever kind, is removed rather than emptied: the
  // new file is then the run's own, and a symbolic link there is never written through.
  platform.Remove(temp_path_);
  int error = platform.Create(temp_path_, mode, &file_);
  if (error == 0) writer_ = std::make_unique<TextWriter>(*file_);
  return error;
}

AtomicFile::~AtomicFile() {
  if (file_ == nullptr || done_) return;
  writer_.reset();
  if (!closed_) file_->Close();
  platform_->Remove(temp_path_);
}

bool AtomicFile::Commit(const std::function<bool()>& before_rename) {
  writer_->Flush();
  ThrowIfError(file_->Sync());
  closed_ = true;
  ThrowIfError(file_->Close());
  if (before_rename && !before_rename()) {
    done_ = true;
    ThrowIfError(platform_->Remove(temp_path_));
    return false;
  }
  ThrowIfError(platform_->Rename(temp_path_, target_path_));
  done_ = true;
  ThrowIfError(platform_->SyncDirectory(DirectoryOf(target_path_)));
  return true;
}

}  // namespace frq
