// FindList, OpenList and the run's own files, opened by name and checked once open.
#include "filelist/list_file.h"

#include <algorithm>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/error_table.h"

namespace frq {
namespace {

constexpr int kMaxLinks = 16;

// Whether `info` is the run's own file `made`.
bool IsOwn(const FileInfo& info, const FileIdentity& made) {
  return info.is_regular && info.links == 1 && IdentityOf(info).SameFile(made);
}

}  // namespace

std::optional<ListPlace> FindList(Platform& platform, Directory& listed, const std::string& name) {
  ListPlace place;
  OpenedDirectory at;
  at.Open(platform, listed.path(), &listed);
  std::string entry = name;
  const bool superuser = platform.IsSuperUser();
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    place.path = (*at).PathOf(entry);
    FileInfo info;
    if (platform.StatAt(*at, entry, &info) != 0) return place;
    if (!info.is_link) {
      if (!info.is_regular || (place.owner && info.owner != *place.owner)) return std::nullopt;
      return place;
    }
    const std::string target = platform.ReadLinkAt(*at, entry);
    // The target read is the one of the link looked at only if the same link is still there.
    FileInfo again;
    if (target.empty() || platform.StatAt(*at, entry, &again) != 0 ||
        !IdentityOf(again).SameFile(IdentityOf(info))) {
      return std::nullopt;
    }
    if (superuser) {
      if (place.owner && info.owner != *place.owner) return std::nullopt;
      place.owner = info.owner;
    }
    const std::string next = target[0] == '/' ? target : (*at).PathOf(target);
    entry = NameOf(next);
    // A directory that is not there leaves the list where the link says, which no open finds.
    if (at.Open(platform, DirectoryOf(next)) != 0) {
      place.path = next;
      return place;
    }
  }
  return std::nullopt;
}

int OpenedDirectory::Open(Platform& platform, const std::string& path, Directory* known) {
  if (known != nullptr && known->path() == path) {
    own_.reset();
    dir_ = known;
    return 0;
  }
  std::unique_ptr<Directory> opened;
  if (int error = platform.OpenDirectory(path, &opened)) return error;
  own_ = std::move(opened);
  dir_ = own_.get();
  return 0;
}

int OpenList(Platform& platform, Directory& dir, const ListPlace& place,
             std::unique_ptr<InputFile>* file) {
  if (int error = platform.OpenReadAt(dir, NameOf(place.path), file)) return error;
  if (place.owner && (*file)->Info().owner != *place.owner) {
    file->reset();
    return kErrorAccessDenied;
  }
  return 0;
}

int OpenOwn(Platform& platform, Directory& dir, const std::string& name, const FileIdentity& made,
            std::unique_ptr<InputFile>* file) {
  if (int error = platform.OpenReadAt(dir, name, file)) return error;
  if (!IsOwn((*file)->Info(), made)) {
    file->reset();
    return kErrorAccessDenied;
  }
  return 0;
}

int AppendOwn(Platform& platform, Directory& dir, const std::string& name, const FileIdentity& made,
              std::unique_ptr<OutputFile>* file) {
  if (int error = platform.AppendAt(dir, name, file)) return error;
  if (!IsOwn((*file)->Info(), made)) {
    file->reset();  // nothing written
    return kErrorAccessDenied;
  }
  return 0;
}

int ListWriteAccess(Platform& platform, const std::string& path, const FileInfo& info) {
  const int error = platform.Access(path, true);
  if (error == 0 && platform.IsSuperUser() && (info.mode & 0222) == 0) return kErrorAccessDenied;
  return error == kErrorAccessDenied || error == kErrorWriteProtected ? error : 0;
}

std::vector<std::unique_ptr<FileLock>> LockDirectories(Platform& platform,
                                                       std::vector<Directory*> dirs) {
  auto identity = [](const Directory* dir) {
    return std::pair{dir->info().device, dir->info().inode};
  };
  std::sort(dirs.begin(), dirs.end(),
            [&](const Directory* a, const Directory* b) { return identity(a) < identity(b); });
  std::vector<std::unique_ptr<FileLock>> locks;
  for (size_t i = 0; i < dirs.size(); ++i) {
    // Two lists in one directory: a second lock of it would wait for the first.
    if (i > 0 && identity(dirs[i]) == identity(dirs[i - 1])) continue;
    bool busy = false;
    locks.push_back(platform.LockDirectory(*dirs[i], true, &busy));
  }
  return locks;
}

}  // namespace frq
