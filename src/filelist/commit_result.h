// CommitResult: what the commit of a run did with the list of each directory the run reached:
// the lists it put in place, and those that could not take counts of the run, with the reason
// (their counts are owed to them, where the run keeps owed counts: owed_counts.h). The closing
// reports are made from it.
#ifndef FRQTALLY_FILELIST_COMMIT_RESULT_H_
#define FRQTALLY_FILELIST_COMMIT_RESULT_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace frq {

// A listed directory: as the directory list shows it (with its backslash), and by its device
// and inode.
struct ListedDirectory {
  std::string shown;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// A list that could not take counts of the run, each failure reported when it happened.
struct ListNotUpdated {
  enum Why {
    kPassFailed,           // a pass could not open it or make its new list: that pass's counts
    kKeptChanging,         // another program changed it again each time the commit caught up
    kCannotRedo,           // the run's passes could not be made again on the list as it stood
    kChangedDuringUpdate,  // another program changed it after the check, before the rename
    kNotOwn,               // another file took the place of the run's new list of it
  };
  ListedDirectory directory;
  Why why = kPassFailed;
  int pass = 0;  // of kPassFailed: the pass whose counts the list did not take
};

struct CommitResult {
  // The lists put in place, each once (none in a dry run). A list one pass left out is put in
  // place with the counts of the other passes, and is among not_updated too.
  std::vector<ListedDirectory> updated;
  // In the order the failures came; a directory may be there more than once.
  std::vector<ListNotUpdated> not_updated;

  // How many directories not_updated names.
  size_t NotUpdatedCount() const {
    std::set<std::pair<uint64_t, uint64_t>> directories;
    for (const ListNotUpdated& list : not_updated) {
      directories.insert({list.directory.device, list.directory.inode});
    }
    return directories.size();
  }

  // Whether the list of the directory (`device`, `inode`) did not take counts of the run.
  bool NotUpdated(uint64_t device, uint64_t inode) const {
    for (const ListNotUpdated& list : not_updated) {
      if (list.directory.device == device && list.directory.inode == inode) return true;
    }
    return false;
  }
};

}  // namespace frq

#endif  // FRQTALLY_FILELIST_COMMIT_RESULT_H_
