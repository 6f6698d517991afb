// ContentHash: four multiply-rotate lanes over 32-byte stripes, the rest kept for the next piece.
#include "filelist/content_hash.h"

#include <cstring>

namespace frq {
namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

uint64_t Rotate(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Copies the bytes because a stripe may start at any address; the word takes the machine's byte
// order, so hashes differ between byte orders.
uint64_t Word(const unsigned char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

void ContentHash::Mix(const unsigned char* stripe) {
  for (size_t lane = 0; lane < 4; ++lane) {
    lanes_[lane] = Rotate(lanes_[lane] + Word(stripe + 8 * lane) * kPrime2, 31) * kPrime1;
  }
}

void ContentHash::Add(std::string_view data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  size_t size = data.size();
  total_ += size;
  // Completes the stripe left over first: with 20 bytes pending, a piece of 50 gives 12 to it,
  // then one whole stripe, and leaves 6 pending.
  if (pending_size_ > 0) {
    size_t take = kStripe - pending_size_ < size ? kStripe - pending_size_ : size;
    std::memcpy(pending_ + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    size -= take;
    // Going on here would set pending_size_ to 0 and lose the bytes just taken.
    if (pending_size_ < kStripe) return;
    Mix(pending_);
    pending_size_ = 0;
  }
  for (; size >= kStripe; bytes += kStripe, size -= kStripe) Mix(bytes);
  std::memcpy(pending_, bytes, size);
  pending_size_ = size;
}

// Folds the lanes, then the pending bytes, into a local hash and leaves the state alone, so more
// can be added afterwards.
uint64_t ContentHash::value() const {
  uint64_t hash = total_ * kPrime1;
  for (uint64_t lane : lanes_) hash = Rotate(hash ^ lane, 27) * kPrime2;
  for (size_t i = 0; i < pending_size_; ++i) {
    hash = Rotate(hash ^ (pending_[i] * kPrime1), 11) * kPrime2;
  }
  hash ^= hash >> 33;
  hash *= kPrime2;
  return hash ^ (hash >> 29);
}

uint64_t HashOf(std::string_view data) {
  ContentHash hash;
  hash.Add(data);
  return hash.value();
}

}  // namespace frq
