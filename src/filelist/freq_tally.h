// FreqTally: the delivered, requested file names not yet written to FILES.BBS, each with its
// delivery count. It holds at most kCapacity names; the session scan writes it out through
// UpdateFilesBBS as soon as it is full.
#ifndef FRQTALLY_FILELIST_FREQ_TALLY_H_
#define FRQTALLY_FILELIST_FREQ_TALLY_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frq {

// The highest count a tally entry or a counter field holds: sums stop there, never rolling
// over to a smaller count.
inline constexpr uint32_t kMaxCount = 2147483647;

struct TallyEntry {
  std::string name;  // upper case, whole
  uint32_t count = 0;
};

// The hash by which a tally, and an index of a list's names, find a name.
inline uint64_t TallyNameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash ^ (hash >> 32);
}

class FreqTally {
 public:
  // The tally is written out when this many names are in use (slot 150 is never filled).
  static constexpr size_t kCapacity = 149;

  // The first entry whose name equals `name` exactly, or nullptr. Every line of every list
  // asks this at each pass, so the names are found through a hash index, not one by one.
  const TallyEntry* Find(std::string_view name) const {
    size_t slot = SlotOf(name);
    return index_[slot] == 0 ? nullptr : &entries_[index_[slot] - 1];
  }

  // Counts one delivery of `name`. Returns true when the tally is now full.
  bool Count(std::string_view name) {
    const uint64_t hash = TallyNameHash(name);
    size_t slot = SlotOf(name, hash);
    if (index_[slot] != 0) {
      uint32_t& count = entries_[index_[slot] - 1].count;
      if (count < kMaxCount) ++count;  // stops at the highest count, like the counters it feeds
      return false;
    }
    Add(slot, name, 1, hash);
    return entries_.size() >= kCapacity;
  }

  // Adds an entry as a tally written out before held it; a count above kMaxCount is taken as
  // kMaxCount. A name it holds already keeps its first entry for Find and Count.
  void Put(std::string_view name, uint32_t count) {
    count = std::min(count, kMaxCount);
    const uint64_t hash = TallyNameHash(name);
    size_t slot = SlotOf(name, hash);
    if (index_[slot] == 0) {
      Add(slot, name, count, hash);
    } else {
      entries_.push_back(TallyEntry{std::string(name), count});
      hashes_.push_back(hash);
    }
  }
  const std::vector<TallyEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  // TallyNameHash of the name of entries()[i], worked out when it was added.
  uint64_t name_hash(size_t i) const { return hashes_[i]; }
  void Clear() {
    entries_.clear();
    hashes_.clear();
    index_.assign(kInitialSlots, 0);
  }

 private:
  // A power of two above twice the capacity, so that a full tally's probes stay short.
  static constexpr size_t kInitialSlots = 512;

  // The slot of the index that holds `name`, or the empty slot where it would go.
  size_t SlotOf(std::string_view name) const { return SlotOf(name, TallyNameHash(name)); }
  size_t SlotOf(std::string_view name, uint64_t hash) const {
    size_t mask = index_.size() - 1;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      if (index_[slot] == 0 || entries_[index_[slot] - 1].name == name) return slot;
    }
  }
  void Add(size_t slot, std::string_view name, uint32_t count, uint64_t hash) {
    entries_.push_back(TallyEntry{std::string(name), count});
    hashes_.push_back(hash);
    index_[slot] = static_cast<uint32_t>(entries_.size());
    if (entries_.size() * 2 > index_.size()) Reindex(index_.size() * 2);
  }
  // Builds the index anew with `slots` slots, each name at its first entry.
  void Reindex(size_t slots) {
    index_.assign(slots, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
      size_t slot = SlotOf(entries_[i].name, hashes_[i]);
      if (index_[slot] == 0) index_[slot] = static_cast<uint32_t>(i + 1);
    }
  }

  std::vector<TallyEntry> entries_;
  std::vector<uint64_t> hashes_;  // TallyNameHash of each entry's name
  std::vector<uint32_t> index_ = std::vector<uint32_t>(kInitialSlots, 0);  // entry number + 1
};

}  // namespace frq

#endif  // FRQTALLY_FILELIST_FREQ_TALLY_H_
