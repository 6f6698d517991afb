// How the run reaches the files of a file area: its list (FILES.BBS, or the file a symbolic link
// of that name leads to) and the run's own files beside it. Everything is opened by name through
// the directory that holds it, never through a symbolic link of its own name, and checked once
// open, so that another user who owns the area cannot make the run read or write anything else
// by swapping a name between two calls:
// - a list reached through symbolic links is, for a run of the superuser, only read when the
//   owner of the links owns it as well (the rule of the kernel's protected symbolic links, for
//   the one user it cannot stop), on every read;
// - the run's own files are only reopened while they are the very file the run made (the same
//   device and inode, one name); a new one is always made afresh (AtomicFile).
#ifndef FRQTALLY_FILELIST_LIST_FILE_H_
#define FRQTALLY_FILELIST_LIST_FILE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filelist/run_record.h"
#include "platform/platform.h"

namespace frq {

// Where the list of a listed directory is.
struct ListPlace {
  std::string path;  // the list, links followed: the run makes its new list in its directory
  // The owner the list must have: that of the links that lead to it, when the superuser runs.
  std::optional<uint32_t> owner;
};

// Finds the list `name` of the listed directory `listed`, following up to 16 symbolic links.
// A missing list (or a link that leads nowhere) is its own place, which OpenList then cannot
// open. Nothing when the list must not be replaced: a link, run as the superuser, whose owner
// owns neither the next link nor the file it leads to; a link replaced while it was read; a
// chain too long; or anything but a regular file at its end.
std::optional<ListPlace> FindList(Platform& platform, Directory& listed, const std::string& name);

// An open directory: one the caller holds already, or the object's own.
class OpenedDirectory {
 public:
  // Opens the directory `path`, or takes `known` when that is the one (the same path). Returns
  // the error number of the open, or 0.
  int Open(Platform& platform, const std::string& path, Directory* known = nullptr);
  Directory& operator*() const { return *dir_; }

 private:
  std::unique_ptr<Directory> own_;
  Directory* dir_ = nullptr;
};

// Opens the list at `place` for reading, through `dir`, the directory of place.path: a regular
// file of the owner place.owner, when that is set. Error 5 when anything else is there (a
// symbolic link, too), 2 when nothing is.
int OpenList(Platform& platform, Directory& dir, const ListPlace& place,
             std::unique_ptr<InputFile>* file);

// Opens the run's own file `name` in `dir` for reading, or for appending, when it is still the
// file `made`: the same file, one name. Error 5 when another file has its name (a link, too).
int OpenOwn(Platform& platform, Directory& dir, const std::string& name, const FileIdentity& made,
            std::unique_ptr<InputFile>* file);
int AppendOwn(Platform& platform, Directory& dir, const std::string& name, const FileIdentity& made,
              std::unique_ptr<OutputFile>* file);

// Whether the running user may replace the list `path` (links followed), whose information is
// `info`: 0, or kErrorAccessDenied when its permission bits say no (for the superuser, who may
// write any file, when they let no one write it: a list made read-only is left), or
// kErrorWriteProtected on a file system mounted read-only. Another failure of the look is
// left to the writing, which tells it (0).
int ListWriteAccess(Platform& platform, const std::string& path, const FileInfo& info);

// Locks of the open directories `dirs` (of the lists a commit changes), taken in the order of
// their device and inode, so that two nodes that share areas cannot deadlock, and each once;
// with a wait until no other process holds one. A lock that cannot be taken is left out.
std::vector<std::unique_ptr<FileLock>> LockDirectories(Platform& platform,
                                                       std::vector<Directory*> dirs);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_LIST_FILE_H_
