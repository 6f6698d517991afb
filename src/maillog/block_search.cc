// BlockSearch: one memmem over the block, many cheap comparisons.
#include "maillog/block_search.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frq {
namespace {

// The candidates of `needle` among the 64 places from `p`, found by its first and last
// characters, are compared whole: the first that holds it, or null.
inline const char* FirstOf(const char* p, uint64_t candidates, std::string_view needle) {
  while (candidates != 0) {
    const char* at = p + __builtin_ctzll(candidates);
    if (std::memcmp(at + 1, needle.data() + 1, needle.size() - 2) == 0) return at;
    candidates &= candidates - 1;
  }
  return nullptr;
}

#if defined(__SSE2__)
// The first place of `needle` (at least two characters) in [p, p + n), or null. Tests 64 places
// at a time for the needle's first and last characters together, so that only the rare places
// where both agree are compared whole; `*done` tells how many places were tested.
const char* FindTextSse2(const char* p, size_t n, std::string_view needle, size_t* done) {
  const size_t k = needle.size();
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  auto both = [&](size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + k - 1));
    return uint64_t{static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))))};
  };
  size_t i = 0;
  for (; i + k - 1 + 64 <= n; i += 64) {
    const uint64_t candidates =
        both(i) | both(i + 16) << 16 | both(i + 32) << 32 | both(i + 48) << 48;
    if (candidates == 0) continue;
    if (const char* at = FirstOf(p + i, candidates, needle)) return at;
  }
  *done = i;
  return nullptr;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX2, 32 places a compare, where the processor has it.
__attribute__((target("avx2"))) const char* FindTextAvx2(const char* p, size_t n,
                                                         std::string_view needle, size_t* done) {
  const size_t k = needle.size();
  const __m256i first = _mm256_set1_epi8(needle.front());
  const __m256i last = _mm256_set1_epi8(needle.back());
  auto both = [&](size_t at) __attribute__((target("avx2"))) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + k - 1));
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))))};
  };
  size_t i = 0;
  for (; i + k - 1 + 64 <= n; i += 64) {
    const uint64_t candidates = both(i) | both(i + 32) << 32;
    if (candidates == 0) continue;
    if (const char* at = FirstOf(p + i, candidates, needle)) return at;
  }
  *done = i;
  return nullptr;
}

#endif

// The first place of `needle` (at least two characters) in [p, p + n), or null: the vector
// search where there is one, the rest (fewer than 64 places) by memmem.
const char* FindText(const char* p, size_t n, std::string_view needle) {
  const size_t k = needle.size();
  if (n < k) return nullptr;
  size_t done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2()) {
    if (const char* at = FindTextAvx2(p, n, needle, &done)) return at;
  } else if (const char* at = FindTextSse2(p, n, needle, &done)) {
    return at;
  }
#elif defined(__SSE2__)
  if (const char* at = FindTextSse2(p, n, needle, &done)) return at;
#endif
  return static_cast<const char*>(memmem(p + done, n - done, needle.data(), k));
}

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__)
bool HasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return has;
}
#endif

bool BlockSearch::In(const TextReader& reader, std::string_view line) {
  const char* block = reader.data();
  const char* block_end = block + reader.end();
  // A line copied out of the block (it crossed a block boundary) is searched on its own.
  if (line.data() < block || line.data() + line.size() > block_end) {
    return line.find(needle_) != std::string_view::npos;
  }
  const char* next = NextFrom(reader, line.data());
  // No match in the rest of the block: no line of it holds the text.
  if (next == nullptr) return false;
  return next + needle_.size() <= line.data() + line.size();
}

const char* BlockSearch::NextFrom(const TextReader& reader, const char* from) {
  if (reader.generation() != generation_ || from < searched_from_ ||
      (next_ != nullptr && next_ < from)) {
    const char* block_end = reader.data() + reader.end();
    generation_ = reader.generation();
    searched_from_ = from;
    next_ = FindText(from, static_cast<size_t>(block_end - from), needle_);
  }
  return next_;
}

}  // namespace frq
