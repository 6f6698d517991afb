// Random: the pseudo-random source of all generated test data. It is xoshiro256** seeded
// through splitmix64: fast, and the same sequence on every platform and standard library,
// which the library's own engines and distributions do not all promise. So a seed names one
// log or node, byte for byte, wherever it is made.
#ifndef FRQTALLY_TESTDATA_RANDOM_H_
#define FRQTALLY_TESTDATA_RANDOM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frq::testdata {

class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15ULL;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      word = z ^ (z >> 31);
    }
  }

  // The next 64 random bits.
  uint64_t Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  // A number in [0, n), for n below 2^32 (0 when n is 0).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }

  // A number in [low, high].
  int Range(int low, int high) {
    return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1)));
  }

  // True with a chance of `percent` in a hundred.
  bool Chance(uint32_t percent) { return Below(100) < percent; }

  template <size_t N>
  std::string_view Pick(const std::string_view (&items)[N]) {
    return items[Below(N)];
  }

  // A uniform fraction in [0, 1).
  double Fraction() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  uint64_t state_[4];
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_RANDOM_H_
