// DirListing: the entries of one directory as a listing gave them, held in the order in which a
// directory search yields them ("." and ".." first, then the other names in byte order), with
// an index by case-folded name, so that finding a name without regard to case costs the same
// in a directory of ten entries or of ten thousand.
#ifndef FRQTALLY_PLATFORM_DIR_LISTING_H_
#define FRQTALLY_PLATFORM_DIR_LISTING_H_

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace frq {

// The order of a directory search: "." and ".." first, then the other names in byte order.
struct SearchOrder {
  bool operator()(const std::string& a, const std::string& b) const;
};

class DirListing {
 public:
  using Entries = std::map<std::string, DirEntry, SearchOrder>;

  DirListing(const std::vector<DirEntry>& entries, bool with_details);
  // The index points into the entries, so a listing is moved, never copied.
  DirListing(DirListing&&) = default;
  DirListing& operator=(DirListing&&) = default;
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;

  const Entries& entries() const { return entries_; }
  // Whether sizes and times were taken with the names.
  bool with_details() const { return with_details_; }

  // The name under which the directory holds `name`: `name` itself when it is there, else the
  // first in byte order of the names that equal it without regard to ASCII letter case; nullptr
  // when there is none.
  const std::string* Find(std::string_view name) const;

  // The entries whose name begins with `first` without regard to ASCII letter case, in the
  // order of a search: a wildcard search whose mask begins with a plain character looks at
  // these alone. Made when first asked for after a name came or went.
  const std::vector<const DirEntry*>& StartingWith(char first) const;

  // Adds the entry, or replaces the one of the same name.
  void Put(const DirEntry& entry);
  void Erase(const std::string& name);

 private:
  // Hashing and comparing without regard to ASCII letter case.
  struct FoldedHash {
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  // The names of each case-folded spelling; the key views one of them.
  using Index = std::unordered_map<std::string_view, std::vector<const std::string*>, FoldedHash,
                                   FoldedEqual>;

  Entries entries_;
  Index by_folded_name_;
  mutable std::vector<std::vector<const DirEntry*>> by_first_;  // by the folded first byte
  mutable bool by_first_made_ = false;
  bool with_details_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_DIR_LISTING_H_
