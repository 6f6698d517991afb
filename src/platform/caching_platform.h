// CachingPlatform: the platform as one run sees it, with what the run has read kept in memory.
// It stands between the program and the real platform, so every call of the run passes through
// it: it keeps each directory's listing once taken (one listing per directory, however many
// spellings lead to it), and small files read whole (the directory list, the magic names list),
// so that a wildcard request or a magic name searches memory instead of the disk.
//
// A listing taken earlier in the run is as good as a fresh one for what other programs do, but
// the run must see its own changes. So every change the run makes passes through here and
// updates what is kept: a name created, renamed, linked or removed is looked up again in the
// listing of its directory; any change at all (a write into a file included) drops the sizes
// and times of every listing and every file kept whole, which are taken again when next asked
// for. A search of the run therefore finds exactly what it would find on the disk.
#ifndef FRQTALLY_PLATFORM_CACHING_PLATFORM_H_
#define FRQTALLY_PLATFORM_CACHING_PLATFORM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/forwarding_platform.h"

namespace frq {

class CachingPlatform : public ForwardingPlatform {
 public:
  explicit CachingPlatform(Platform& base) : ForwardingPlatform(base) {}

  // The listing of the directory `path`, taken now unless it is kept (with sizes and times
  // when `with_details`). Valid until the next call of this platform. Returns the error
  // number of the listing (3 for a path that is no directory), or 0.
  int List(const std::string& path, bool with_details, const DirListing** listing);
  // The kept listing of the directory `path`, or nullptr when none is kept under this
  // spelling. Never reads the disk.
  const DirListing* Kept(const std::string& path) const;

  // When OpenReadKept looks at the file a kept copy was read from before it hands the copy out:
  // a look finds it the same when it is the file that was read, with the size and time it had
  // then (as a file another program has not written since is told).
  enum class Look {
    kNever,        // the copy is handed out until the run changes anything
    kAfterChange,  // also after that, while a look (one after each change) finds it the same
    kAlways,       // only while a look now finds it the same, whatever the run changed
  };
  // Opens `path` for reading like OpenRead; a small file read to its end is kept, and handed
  // out from memory as `look` says, else read again. A look is for a file the run does not
  // write itself.
  int OpenReadKept(const std::string& path, std::unique_ptr<InputFile>* file,
                   Look look = Look::kNever);

  // The content of the kept file `path` while OpenReadKept would hand it out, else nullptr.
  // What a caller works out of it holds for as long as the same content comes back.
  std::shared_ptr<const std::string> KeptContent(const std::string& path) const;

  // Counts the run's changes to names (creates, renames, links, removes): what was worked out
  // from names alone holds while it stays the same.
  uint64_t name_changes() const { return name_changes_; }

  // Counts every change of the run, writes into files included.
  void ContentChanged() { ++changes_; }

  // Passed through; a directory found on the way is remembered for its spelling.
  int Stat(const std::string& path, FileInfo* info) override;
  // Passed through; relative spellings name other directories afterwards, so what was found
  // under them is forgotten.
  std::string ChangeDirectory(const std::string& path) override;

  // Served from the kept listing; the entries come in the order of a directory search.
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override;

  // The changes, by path and by directory: passed through, then what is kept is brought up
  // to date.
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override;
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override;
  int Remove(const std::string& path) override;
  int Link(const std::string& from, const std::string& to) override;
  int CreateAt(Directory& dir, const std::string& name, uint32_t mode,
               std::unique_ptr<OutputFile>* file) override;
  int AppendAt(Directory& dir, const std::string& name, std::unique_ptr<OutputFile>* file) override;
  int RenameAt(Directory& dir, const std::string& from, const std::string& to) override;
  int LinkAt(Directory& dir, const std::string& from, const std::string& to) override;
  int UnlinkAt(Directory& dir, const std::string& name) override;

 private:
  using Identity = std::pair<uint64_t, uint64_t>;  // device and inode
  struct KeptListing {
    DirListing listing;
    uint64_t details_at;  // the value of changes_ when the sizes and times were taken
  };
  struct KeptFile {
    std::shared_ptr<const std::string> content;
    FileInfo info;
    uint64_t read_at;  // the value of changes_ when it was read
  };
  struct Missing {
    int error;
    uint64_t seen_at;  // the value of name_changes_ when the spelling led nowhere
  };

  // The directory `path` names, found once per spelling; error number or 0.
  int IdentityOf(const std::string& path, Identity* identity);
  // What a change left at its name: known when it succeeded, else to be looked up.
  enum class Outcome { kUnknown, kRegularFile, kGone };
  // After a change of the name `path`: forgets the directories reached through it and brings
  // the name's entry in the kept listing of its directory up to date.
  void NameChanged(const std::string& path, Outcome outcome = Outcome::kUnknown);
  // What a remove that returned `error` left of the name: none after one that removed it or
  // found no such name (the run clears its own names so, whether they are there or not); after
  // any other failure, whatever the disk says.
  static Outcome RemoveOutcome(int error);
  std::unique_ptr<OutputFile> Watched(std::unique_ptr<OutputFile> file);

  uint64_t changes_ = 0;
  uint64_t name_changes_ = 0;
  std::map<Identity, KeptListing> listings_;
  // The directory each spelling names: looked up by spelling, and in order, so that the
  // spellings that lead through a name that changed are found together.
  std::unordered_map<std::string, Identity> identities_;
  std::set<std::string> spellings_;
  std::unordered_map<std::string, Missing> missing_;
  std::unordered_map<std::string, KeptFile> files_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_CACHING_PLATFORM_H_
