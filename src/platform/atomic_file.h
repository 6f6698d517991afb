// AtomicFile: the safe way to replace a file. The new content goes to a temporary file beside
// the old one; Commit flushes it to disk and renames it over the old file, so that at every
// moment the file is complete, either the old content or the new. A temporary file that is
// not committed (a failure, a break) is removed when the object goes. Every step works through
// the directory of the two names, and the temporary file is always a new file of the program's
// own: never one that was there before, nor one a symbolic link leads to.
#ifndef FRQTALLY_PLATFORM_ATOMIC_FILE_H_
#define FRQTALLY_PLATFORM_ATOMIC_FILE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/text_writer.h"

namespace frq {

// The directory part of a Linux path ("." for a bare name), and its last component.
std::string DirectoryOf(const std::string& path);
std::string NameOf(const std::string& path);

// The file that a replacement of `path` writes: `path` with symbolic links followed, so that a
// file replaced through a link is the one it points at, and the link stays. Nothing when it must
// not be replaced: it is, or links to, anything but a regular file (a device, a FIFO, a socket,
// a directory); or, run as the superuser, a link points at a file of another owner than its
// own, which a user must not be able to make root overwrite. A `path` that does not exist yet
// is its own target.
std::optional<std::string> ReplaceableTarget(Platform& platform, std::string path);

class AtomicFile {
 public:
  // Creates `temp_name` in the directory `dir`, which must outlive the object (removing a
  // left-over of that name first), for the new content of `target_name` there, with the
  // permission bits `mode` (kDefaultFileMode: as the umask gives) and, with `owner`, the owner
  // and group of that file where the program may set them. Returns the error number of the
  // create, or 0.
  int Create(Platform& platform, Directory& dir, std::string target_name, std::string temp_name,
             uint32_t mode, const FileInfo* owner = nullptr);
  // The same for the paths `target_path` and `temp_path` of one directory, which is opened
  // first (its failure is the create's).
  int Create(Platform& platform, const std::string& target_path, const std::string& temp_path,
             uint32_t mode, const FileInfo* owner = nullptr);
  ~AtomicFile();

  TextWriter& writer() { return *writer_; }
  // The new file as it was made: which file it is.
  FileInfo made() const { return made_; }
  // Without durability, Commit neither syncs the content nor the directory: for files that
  // only save time when they survive a power loss.
  void set_durable(bool durable) { durable_ = durable; }

  // Flushes and syncs the new content and closes it; the rename is left to Commit. A failure
  // ends the run with its error number.
  void Prepare();

  // Prepares the new content (unless done), then calls `before_rename`, which may keep the old
  // file under another name, or refuse the new content by giving false: then the new file is
  // removed and Commit gives false. Otherwise renames the new file over the old one, syncs the
  // directory and gives true. A failure ends the run with its error number; the old file then
  // stays as it was, and the new one is removed.
  bool Commit(const std::function<bool()>& before_rename = nullptr);
  // Prepares the new content (unless done) and keeps the new file under its own name, for a
  // caller that puts it in place itself later. A failure ends the run.
  void Keep();

 private:
  Platform* platform_ = nullptr;
  std::unique_ptr<Directory> own_dir_;  // the directory Create opened by path
  Directory* dir_ = nullptr;
  std::string target_name_;
  std::string temp_name_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<TextWriter> writer_;
  FileInfo made_;
  bool durable_ = true;
  bool closed_ = false;
  bool done_ = false;  // renamed into place, or removed
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_ATOMIC_FILE_H_
