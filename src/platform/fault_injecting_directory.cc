// FaultInjectingPlatform: the calls by directory, counted on the path of the name in the
// directory, and failed where the test says.
#include <cerrno>

#include "platform/fault_injecting_platform.h"

namespace frq {

// A call is identified by its FakeOp and a path, either the directory's own or the one PathOf
// builds for a name in it. An injected error returns before ForwardingPlatform is reached, so the
// real call is not made. Otherwise file opens go through OpenForReading or OpenForWriting and name
// changes through ChangeNames, each handed the real call as a lambda. A directory sync that
// succeeds is also reported to power_loss_ when one is set.
int FaultInjectingPlatform::OpenDirectory(const std::string& path,
                                          std::unique_ptr<Directory>* dir) {
  if (int error = Injected(FakeOp::kOpenDirectory, path)) return error;
  return ForwardingPlatform::OpenDirectory(path, dir);
}

int FaultInjectingPlatform::StatAt(Directory& dir, const std::string& name, FileInfo* info) {
  if (int error = Injected(FakeOp::kStat, dir.PathOf(name))) return error;
  int error = ForwardingPlatform::StatAt(dir, name, info);
  if (error == 0) *info = WithoutKeptName(*info);
  return error;
}

std::string FaultInjectingPlatform::ReadLinkAt(Directory& dir, const std::string& name) {
  // There is no error return here, so an injected failure shows as an empty string and its number
  // is dropped.
  if (Injected(FakeOp::kReadLink, dir.PathOf(name)) != 0) return std::string();
  return ForwardingPlatform::ReadLinkAt(dir, name);
}

int FaultInjectingPlatform::OpenReadAt(Directory& dir, const std::string& name,
                                       std::unique_ptr<InputFile>* file) {
  return OpenForReading(dir.PathOf(name), file, [&](std::unique_ptr<InputFile>* inner) {
    return ForwardingPlatform::OpenReadAt(dir, name, inner);
  });
}

int FaultInjectingPlatform::CreateAt(Directory& dir, const std::string& name, uint32_t mode,
                                     std::unique_ptr<OutputFile>* file) {
  const std::string path = dir.PathOf(name);
  if (int error = Injected(FakeOp::kCreate, path)) return error;
  return OpenForWriting(path, file, [&](std::unique_ptr<OutputFile>* inner) {
    return ForwardingPlatform::CreateAt(dir, name, mode, inner);
  });
}

int FaultInjectingPlatform::AppendAt(Directory& dir, const std::string& name,
                                     std::unique_ptr<OutputFile>* file) {
  const std::string path = dir.PathOf(name);
  // Appending counts as kOpen, not kCreate, so a test can fail one and let the other through.
  if (int error = Injected(FakeOp::kOpen, path)) return error;
  return OpenForWriting(path, file, [&](std::unique_ptr<OutputFile>* inner) {
    return ForwardingPlatform::AppendAt(dir, name, inner);
  });
}

int FaultInjectingPlatform::RenameAt(Directory& dir, const std::string& from,
                                     const std::string& to) {
  // The fault is tied to the new name: renaming a to b in d is failed through d/b, not d/a.
  // ChangeNames gets both paths, since one name goes and the other appears.
  const std::string to_path = dir.PathOf(to);
  if (int error = Injected(FakeOp::kRename, to_path)) return error;
  return ChangeNames({dir.PathOf(from), to_path},
                     [&] { return ForwardingPlatform::RenameAt(dir, from, to); });
}

int FaultInjectingPlatform::LinkAt(Directory& dir, const std::string& from, const std::string& to) {
  const std::string to_path = dir.PathOf(to);
  if (int error = Injected(FakeOp::kLink, to_path)) return error;
  // Only the new name is passed on, because a link leaves the old one in place.
  return ChangeNames({to_path}, [&] { return ForwardingPlatform::LinkAt(dir, from, to); });
}

int FaultInjectingPlatform::UnlinkAt(Directory& dir, const std::string& name) {
  const std::string path = dir.PathOf(name);
  if (int error = Injected(FakeOp::kDelete, path)) return error;
  return ChangeNames({path}, [&] { return ForwardingPlatform::UnlinkAt(dir, name); });
}

int FaultInjectingPlatform::SyncDirectory(Directory& dir) {
  if (int error = Injected(FakeOp::kSync, dir.path())) return error;
  int error = ForwardingPlatform::SyncDirectory(dir);
  // A sync that failed, injected or real, must not count as done, so power_loss_ hears only of
  // successes.
  if (error == 0 && power_loss_ != nullptr) power_loss_->DirectorySynced(dir.path());
  return error;
}

std::unique_ptr<FileLock> FaultInjectingPlatform::LockDirectory(Directory& dir, bool wait,
                                                                bool* busy) {
  // The errno itself is needed here: EWOULDBLOCK means another holder and sets *busy, while any
  // other value clears it. Both return null.
  if (int err = InjectedErrno(FakeOp::kLock, dir.path())) {
    *busy = err == EWOULDBLOCK;
    return nullptr;
  }
  return ForwardingPlatform::LockDirectory(dir, wait, busy);
}

}  // namespace frq
