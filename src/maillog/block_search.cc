// BlockSearch: one memmem over the block, many cheap comparisons.
#include "maillog/block_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frq {
namespace {

// The first place of `needle` (at least two characters) in [p, p + n), or null. Tests 64 places
// at a time for the needle's first and last characters together, so that only the rare places
// where both agree are compared whole.
const char* FindText(const char* p, size_t n, std::string_view needle) {
  size_t k = needle.size();
  if (n < k) return nullptr;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  auto both = [&](size_t at) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + k - 1));
    return _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last));
  };
  size_t i = 0;
  for (; i + k - 1 + 64 <= n; i += 64) {
    const __m128i m0 = both(i), m1 = both(i + 16), m2 = both(i + 32), m3 = both(i + 48);
    const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
    if (_mm_movemask_epi8(any) == 0) continue;
    const __m128i parts[4] = {m0, m1, m2, m3};
    for (size_t part = 0; part < 4; ++part) {
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(parts[part]));
      while (mask != 0) {
        size_t at = i + 16 * part + static_cast<size_t>(__builtin_ctz(mask));
        if (std::memcmp(p + at + 1, needle.data() + 1, k - 2) == 0) return p + at;
        mask &= mask - 1;
      }
    }
  }
  p += i;
  n -= i;
#endif
  return static_cast<const char*>(memmem(p, n, needle.data(), k));
}

}  // namespace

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
