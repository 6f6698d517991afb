// FreqTally: the delivered, requested file names not yet written to FILES.BBS, each with its
// delivery count. It holds at most kCapacity names; the session scan writes it out through
// UpdateFilesBBS as soon as it is full.
#ifndef FRQTALLY_FILELIST_FREQ_TALLY_H_
#define FRQTALLY_FILELIST_FREQ_TALLY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frq {

struct TallyEntry {
  std::string name;  // upper case, whole
  uint16_t count = 0;
};

class FreqTally {
 public:
  // The tally is written out when this many names are in use (slot 150 is never filled).
  static constexpr size_t kCapacity = 149;

  // The first entry whose name equals `name` exactly, or nullptr.
  const TallyEntry* Find(std::string_view name) const {
    for (const TallyEntry& entry : entries_) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  }

  // Counts one delivery of `name`. Returns true when the tally is now full.
  bool Count(std::string_view name) {
    for (TallyEntry& entry : entries_) {
      if (entry.name == name) {
        ++entry.count;  // wraps modulo 65536, like the counters it feeds
        return false;
      }
    }
    entries_.push_back(TallyEntry{std::string(name), 1});
    return entries_.size() >= kCapacity;
  }

  // Adds an entry as a tally written out before held it (its count may have wrapped to 0).
  void Put(std::string_view name, uint16_t count) {
    entries_.push_back(TallyEntry{std::string(name), count});
  }
  const std::vector<TallyEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<TallyEntry> entries_;
};

}  // namespace frq

#endif  // FRQTALLY_FILELIST_FREQ_TALLY_H_
