// ContentHash: a fast 64-bit hash of a file's content, the same however the content is handed
// over in pieces, for telling whether a list still begins with what a run read of it. Not for
// anything an adversary could aim at: it only has to notice another program's edits.
#ifndef FRQTALLY_FILELIST_CONTENT_HASH_H_
#define FRQTALLY_FILELIST_CONTENT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frq {

class ContentHash {
 public:
  void Add(std::string_view data);
  // The hash of everything added so far.
  uint64_t value() const;

 private:
  static constexpr size_t kStripe = 32;  // four lanes of eight bytes
  void Mix(const unsigned char* stripe);

  uint64_t lanes_[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                        0x85EBCA77C2B2AE63ull};
  unsigned char pending_[kStripe] = {};
  size_t pending_size_ = 0;
  uint64_t total_ = 0;
};

// The hash of `data` in one piece.
uint64_t HashOf(std::string_view data);

}  // namespace frq

#endif  // FRQTALLY_FILELIST_CONTENT_HASH_H_
