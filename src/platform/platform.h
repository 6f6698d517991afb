// The platform boundary: the files and directories the program needs from its operating
// system, in the program's own terms (the console, the clocks and the keyboard break are
// ConsoleDevice's, console_device.h). PosixPlatform implements it for Linux; the test doubles
// are FaultInjectingPlatform (fault_injecting_platform.h), which can make any call of another
// platform fail, and FakePlatform (fake_platform.h), the real files of a test's directory behind
// such a fault layer, together with a FakeConsole.
//
// Files are reached by path, or by name through a Directory the program has opened: the files
// it makes, rewrites and replaces in a file area go through the area's Directory, so that the
// path to the area is looked up once and nothing in the area is reached through a symbolic link
// by mistake.
//
// File operations return an error number of the program's table in error_table.h (0 for
// success); ErrorFromErrno maps the system's errno values onto it.
#ifndef FRQTALLY_PLATFORM_PLATFORM_H_
#define FRQTALLY_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frq {

// What the platform knows about a file or directory.
struct FileInfo {
  bool is_directory = false;
  bool is_regular = false;
  int64_t size = 0;
  int64_t mtime_ns = 0;  // last modification, nanoseconds since the epoch
  uint32_t mode = 0;     // permission bits
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t owner = 0;  // user and group ids
  uint32_t group = 0;
  uint64_t links = 1;    // the number of names of the file
  bool is_link = false;  // a symbolic link itself (only from a look that does not follow it)
};

// One entry of a directory, as a directory search yields it.
struct DirEntry {
  std::string name;  // as stored on disk
  bool is_directory = false;
  bool is_regular = false;  // a regular file, or a link to one
  int64_t size = 0;         // 0 for a directory
  int64_t mtime_ns = 0;
};

// The entry `name` with what `info` says about it.
inline DirEntry DirEntryOf(std::string name, const FileInfo& info) {
  return DirEntry{std::move(name), info.is_directory, info.is_regular,
                  info.is_directory ? 0 : info.size, info.mtime_ns};
}

// A file open for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buffer`. Returns the number read (0 at the end of the file)
  // or -1 with the error number in *error.
  virtual long Read(char* buffer, size_t size, int* error) = 0;
  // Where the file stands: its identity and size when it was opened.
  virtual FileInfo Info() const = 0;
  // Its identity and size now (another program may have written to it since it was opened);
  // returns an error number or 0. A file that cannot tell gives Info().
  virtual int InfoNow(FileInfo* info) {
    *info = Info();
    return 0;
  }
  // Moves to `offset` bytes from the start; returns an error number or 0.
  virtual int Seek(uint64_t offset) = 0;
};

// A file open for writing.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual int Write(std::string_view data) = 0;
  virtual int Sync() = 0;
  virtual int Close() = 0;
  // Gives the open file the owner and group `owner` and `group`; where the program may not set
  // the owner, at least the group. Only a file that this open made can be given an owner: for
  // any other, error 5. Returns an error number or 0.
  virtual int SetOwner(uint32_t owner, uint32_t group) = 0;
  // The file as it was when it was opened: its identity, for telling it again later.
  virtual FileInfo Info() const = 0;
};

// An advisory lock on a file, held until the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// The mode argument of Platform::Create that leaves the permission bits to the umask.
inline constexpr uint32_t kDefaultFileMode = 0xFFFFFFFF;

// A directory the program has opened (Platform::OpenDirectory): the files in it are reached
// through it by their names, so that another program cannot change which directory they are in
// between two calls. It is closed when the object goes.
class Directory {
 public:
  virtual ~Directory() = default;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The path it was opened by, for messages and for the layers in front of a platform.
  const std::string& path() const { return path_; }
  // The directory as it was when it was opened: its identity and owner.
  const FileInfo& info() const { return info_; }
  // The path of the entry `name` in it.
  std::string PathOf(std::string_view name) const {
    return path_ == "." ? std::string(name) : path_ + "/" + std::string(name);
  }

 protected:
  Directory(std::string path, const FileInfo& info) : path_(std::move(path)), info_(info) {}

 private:
  std::string path_;
  FileInfo info_;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Files, by Linux path, of any length.
  virtual int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) = 0;
  // Creates the file, or empties an existing one, for writing; a symbolic link in its place
  // is not followed (the create fails).
  virtual int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) = 0;
  // Opens for appending at the end, creating the file when it does not exist.
  virtual int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) = 0;
  virtual int Remove(const std::string& path) = 0;
  // Gives the file `from` (symbolic links followed) a second name `to`, which must not exist.
  // Only the tests' power-loss model keeps files by second names; the program never links.
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // Follows symbolic links.
  virtual int Stat(const std::string& path, FileInfo* info) = 0;
  // The same for a symbolic link itself (its owner, say).
  virtual int StatLink(const std::string& path, FileInfo* info) = 0;
  // Whether the program runs with the rights of the superuser.
  virtual bool IsSuperUser() = 0;
  // Whether the program may read, or with `for_writing` write, the existing file or directory
  // `path` (in a directory: make and remove files there), without opening it: 0, or the error
  // number that an attempt would meet.
  virtual int Access(const std::string& path, bool for_writing) = 0;
  // The current directory as an absolute path.
  virtual std::string CurrentDirectory() = 0;
  // Every entry of the directory, "." and ".." included, in no particular order. Sizes and
  // times are only filled in `with_details`; names and the directory flag always are.
  virtual int ListDirectory(const std::string& path, bool with_details,
                            std::vector<DirEntry>* entries) = 0;
  // The target of a symbolic link, or an empty text when `path` is no link.
  virtual std::string ReadLink(const std::string& path) = 0;
  // Makes `path` the current directory of the process. Returns an empty text, or the system's
  // own words for why it cannot ("No such file or directory").
  virtual std::string ChangeDirectory(const std::string& path) = 0;

  // Takes the lock of the existing file or directory `path`; with `wait`, waits until no other
  // process holds it. The file is only opened for reading, so nothing is created. Nothing when the
  // file cannot be opened or locked, when a keyboard break cuts the wait short, or, without `wait`,
  // when another process holds the lock (then *busy is set).
  virtual std::unique_ptr<FileLock> LockFile(const std::string& path, bool wait, bool* busy) = 0;

  // Directories, and the files in them by name (one component: a name with "/" is refused with
  // error 5). Opens the directory `path`, of any length, symbolic links followed.
  virtual int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) = 0;
  // The entry `name` itself: a symbolic link is told (is_link), not followed.
  virtual int StatAt(Directory& dir, const std::string& name, FileInfo* info) = 0;
  // The target of the symbolic link `name`, or an empty text when it is no link.
  virtual std::string ReadLinkAt(Directory& dir, const std::string& name) = 0;
  // Opens the regular file `name` for reading. A symbolic link there is not followed, and
  // anything but a regular file is refused: error 5.
  virtual int OpenReadAt(Directory& dir, const std::string& name,
                         std::unique_ptr<InputFile>* file) = 0;
  // Makes the new file `name` for writing, with the permission bits `mode` whatever the umask
  // says (kDefaultFileMode: as the umask gives). Fails when anything has that name already, a
  // symbolic link included, so that it never writes into a file it did not make.
  virtual int CreateAt(Directory& dir, const std::string& name, uint32_t mode,
                       std::unique_ptr<OutputFile>* file) = 0;
  // Opens the existing regular file `name` for appending at its end. A symbolic link there is
  // not followed: error 5. The file cannot be given an owner.
  virtual int AppendAt(Directory& dir, const std::string& name,
                       std::unique_ptr<OutputFile>* file) = 0;
  // Renames `from` to `to` in the directory, replacing what `to` names.
  virtual int RenameAt(Directory& dir, const std::string& from, const std::string& to) = 0;
  // Gives the file `from` of the directory the second name `to` there; a symbolic link `from`
  // is not followed (the link itself gets the name). Error 5 when `to` exists, or the file
  // system gives no file a second name.
  virtual int LinkAt(Directory& dir, const std::string& from, const std::string& to) = 0;
  virtual int UnlinkAt(Directory& dir, const std::string& name) = 0;
  // Makes the directory's entries durable.
  virtual int SyncDirectory(Directory& dir) = 0;
  // Takes the lock of the directory, as LockFile does, on the directory's own descriptor: the
  // lock must go before the directory does.
  virtual std::unique_ptr<FileLock> LockDirectory(Directory& dir, bool wait, bool* busy) = 0;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_PLATFORM_H_
