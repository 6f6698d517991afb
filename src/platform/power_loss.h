// PowerLoss: what the disk holds after a power loss, for the fault layer of the tests
// (fault_injecting_platform.h). It watches every change that a run makes through that layer and
// keeps what has been made durable: a file's content as of its last fsync (as it was before the
// run, for one the run has not synced; empty, for one the run made), and a directory's entries
// as of its last sync (as they were before the run, for one the run has not synced). Cut puts the
// disk in that state: a file's unsynced tail is cut or its old content restored, and an unsynced
// create, rename, link or remove is undone. Files keep their identity (device and inode, and
// the time of a file that is not written to), as they would on a real disk.
//
// A file system may also have written some of the changes to names that no sync made durable;
// `PowerLossKind` says which of them stand. Symbolic links and directories themselves are not
// watched: what the run does to them stands.
#ifndef FRQTALLY_PLATFORM_POWER_LOSS_H_
#define FRQTALLY_PLATFORM_POWER_LOSS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace frq {

// Which changes to names that no directory sync made durable stand after a power loss. The
// content of files is always the synced one.
enum class PowerLossKind {
  kDropUnsynced,    // none: every directory as it was last synced
  kKeepNames,       // all (a file system that writes its directories in order, data later)
  kKeepNewestName,  // only the newest (whose write overtook those of the older ones)
};

class PowerLoss {
 public:
  using FileId = std::pair<uint64_t, uint64_t>;  // device and inode

  // Works on `disk` directly. Every file it may have to restore is kept by a second name in
  // `keep_dir`, an empty directory on the same file system that the run does not see.
  PowerLoss(Platform& disk, PowerLossKind kind, std::string keep_dir);
  PowerLoss(const PowerLoss&) = delete;
  PowerLoss& operator=(const PowerLoss&) = delete;

  // Before a call that may change the name `path` (create, rename, link, remove): notes what
  // the name stands for, at its first change. Returns whether the name exists now.
  bool Changing(const std::string& path);
  // After a call has changed the names `paths`.
  void Changed(const std::vector<std::string>& paths);
  // Before the file `path` (links followed) is opened for writing: notes what it holds, unless
  // its durable content is known already.
  void Opening(const std::string& path);
  // After the file `path` has been opened for writing: the file that is written from now on.
  FileId Opened(const std::string& path);
  // After an fsync of `file`, and of the directory `path`.
  void Synced(FileId file);
  void DirectorySynced(const std::string& path);

  // Whether the model holds a second name of the file `info` now.
  bool Keeps(const FileInfo& info) const { return files_.contains({info.device, info.inode}); }

  // Puts the disk in the state a power loss now leaves, and gives up every second name it
  // made. Failures of the disk are passed over: the test compares what it finds.
  void Cut();

 private:
  // What a name stands for: nothing, a regular file, or something that is not watched.
  struct Binding {
    enum Kind { kAbsent, kFile, kOther } kind = kAbsent;
    FileId file;
    bool operator==(const Binding&) const = default;
  };
  struct Name {
    std::string path;
    FileId directory;
    Binding durable;
  };
  struct File {
    std::string keeper;                  // its second name in keep_dir
    std::optional<std::string> durable;  // its content after a power loss, once it is written
  };
  using NameKey = std::pair<FileId, std::string>;  // the directory and the entry's name

  // The key of the name `path`; nothing when its directory cannot be found.
  std::optional<NameKey> KeyOf(const std::string& path);
  // What `path` stands for now; a regular file is kept from now on.
  Binding Current(const std::string& path);
  // The kept file `path` (a regular file, links followed) is.
  File& Keep(const std::string& path, const FileInfo& info);
  std::string Content(const std::string& path);

  Platform& disk_;
  PowerLossKind kind_;
  std::string keep_dir_;
  std::map<NameKey, Name> names_;
  std::map<FileId, File> files_;
  std::set<NameKey> newest_;  // the names that the newest change changed
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_POWER_LOSS_H_
