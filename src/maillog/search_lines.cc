// SearchLines: the search's line rule over lines read with their leading blanks skipped, and
// the log cursor's way back to a line.
#include "maillog/search_lines.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frq {

bool SearchLines::TakeInBlock(const TextReader& reader, std::string_view line) {
  uint64_t blank_lines = reader.skipped_lines();
  if (state_ == kAfterStatistics) {
    // The line right after the opening one is passed over uncounted: a blank one if blanks
    // were skipped, else this one.
    state_ = kInStatistics;
    if (blank_lines == 0) return false;
    --blank_lines;
  }
  count_ += blank_lines + 1;
  if (!reader.skipped_indent() && line.substr(0, 2) == "OK") state_ = kNormal;
  return false;
}

namespace {

// How many of the `runs` runs of 64 bytes from `p` on, one after the other, have no line end
// followed by a blank or control code (the byte behind each run included); their line ends are
// counted into *lfs. SSE2 or AVX2 compares, without a bit map.
#if defined(__SSE2__)
size_t PlainRunsSse2(const char* p, size_t runs, uint64_t* lfs) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i blank = _mm_set1_epi8(32);
  __m128i sums = _mm_setzero_si128();
  size_t run = 0;
  for (; run < runs; ++run, p += 64) {
    __m128i count = _mm_setzero_si128();
    __m128i blank_after = _mm_setzero_si128();
    for (size_t i = 0; i < 64; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
      const __m128i ends = _mm_cmpeq_epi8(bytes, lf);
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(next, blank), next);
      blank_after = _mm_or_si128(blank_after, _mm_and_si128(ends, low));
      count = _mm_sub_epi8(count, ends);
    }
    if (_mm_movemask_epi8(blank_after) != 0) break;
    sums = _mm_add_epi64(sums, _mm_sad_epu8(count, _mm_setzero_si128()));
  }
  *lfs = static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  return run;
}
#else
size_t PlainRunsSse2(const char* p, size_t runs, uint64_t* lfs) {
  *lfs = 0;
  size_t run = 0;
  for (; run < runs; ++run, p += 64) {
    const uint64_t ends = TextReader::LfMask(p);
    const uint64_t blanks =
        TextReader::BlankMask(p) >> 1 | uint64_t{static_cast<unsigned char>(p[64]) <= 32} << 63;
    if ((ends & blanks) != 0) break;
    *lfs += static_cast<uint64_t>(__builtin_popcountll(ends));
  }
  return run;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) size_t PlainRunsAvx2(const char* p, size_t runs, uint64_t* lfs) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i blank = _mm256_set1_epi8(32);
  __m256i sums = _mm256_setzero_si256();
  size_t run = 0;
  for (; run < runs; ++run, p += 64) {
    const __m256i bytes0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i bytes1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i next0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i next1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
    const __m256i ends0 = _mm256_cmpeq_epi8(bytes0, lf);
    const __m256i ends1 = _mm256_cmpeq_epi8(bytes1, lf);
    const __m256i low0 = _mm256_cmpeq_epi8(_mm256_min_epu8(next0, blank), next0);
    const __m256i low1 = _mm256_cmpeq_epi8(_mm256_min_epu8(next1, blank), next1);
    const __m256i blank_after =
        _mm256_or_si256(_mm256_and_si256(ends0, low0), _mm256_and_si256(ends1, low1));
    if (!_mm256_testz_si256(blank_after, blank_after)) break;
    const __m256i count = _mm256_sub_epi8(_mm256_setzero_si256(), _mm256_add_epi8(ends0, ends1));
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(count, _mm256_setzero_si256()));
  }
  alignas(32) uint64_t parts[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sums);
  *lfs = parts[0] + parts[1] + parts[2] + parts[3];
  return run;
}
#endif

size_t PlainRuns(const char* p, size_t runs, uint64_t* lfs) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2()) return PlainRunsAvx2(p, runs, lfs);
#endif
  return PlainRunsSse2(p, runs, lfs);
}

}  // namespace

uint64_t LogCursor::PassLines(BlockSearch* stop) {
  const char* data = reader_.data();
  size_t pos = reader_.pos();
  passed_from_ = passed_to_ = pos;
  if (!search_lines_.normal() || pos >= reader_.end()) return 0;
  const size_t stop_at = StopAt(stop);
  // A line passes when its line end lies before stop_at and it begins with no blank; the first
  // that begins with one ends the pass. Most runs of 64 bytes hold no such line: their line
  // ends are only counted. The others are taken by their bit maps, where line starts are the
  // places behind line ends (carried from one 64 bytes to the next) and `pos` itself.
  uint64_t passed = 0;
  size_t base = pos & ~size_t{63};
  uint64_t starts = uint64_t{1} << (pos - base);
  uint64_t from = ~uint64_t{0} << (pos - base);
  size_t counted_to = TextReader::kNoLf;  // the end of runs only counted, with a line end
  while (base < stop_at) {
    // The byte behind 64 bytes that lie before stop_at is still in the block (or in its room
    // behind it).
    if (starts == 0 && stop_at - base >= 64) {
      uint64_t lfs = 0;
      const size_t runs = PlainRuns(data + base, (stop_at - base) / 64, &lfs);
      if (runs > 0) {
        passed += lfs;
        base += 64 * runs;
        if (lfs > 0) counted_to = base;
        continue;  // a line end at the last place of the runs was followed by text
      }
    }
    uint64_t lfs = TextReader::LfMask(data + base) & from;
    if (stop_at - base < 64) lfs &= (uint64_t{1} << (stop_at - base)) - 1;
    starts |= lfs << 1;
    const uint64_t blank_starts = starts & TextReader::BlankMask(data + base);
    // The lines before the first start of a line with a blank pass.
    if (blank_starts != 0) lfs &= (blank_starts & (~blank_starts + 1)) - 1;
    passed += static_cast<uint64_t>(__builtin_popcountll(lfs));
    if (lfs != 0) {
      pos = base + 64 - static_cast<size_t>(__builtin_clzll(lfs));
      counted_to = TextReader::kNoLf;
    }
    if (blank_starts != 0) break;
    starts = lfs >> 63;
    from = ~uint64_t{0};
    base += 64;
  }
  // The pass ends behind the last line end of the runs only counted: found back from their end.
  for (size_t back = counted_to; back != TextReader::kNoLf; back -= 64) {
    const uint64_t lfs = TextReader::LfMask(data + back - 64);
    if (lfs != 0) {
      pos = back - static_cast<size_t>(__builtin_clzll(lfs));
      break;
    }
  }
  passed_to_ = pos;
  if (passed > 0) {
    reader_.PassTo(pos);
    search_lines_.TakePassed(passed);
  }
  return passed;
}

uint64_t LogCursor::PassStatistics(BlockSearch* stop) {
  const char* data = reader_.data();
  size_t pos = reader_.pos();
  passed_from_ = passed_to_ = pos;  // no event lines to take back
  if (!search_lines_.in_statistics()) return 0;
  size_t stop_at = reader_.end();
  if (stop != nullptr) {
    const char* place = stop->NextFrom(reader_, data + pos);
    if (place != nullptr) stop_at = static_cast<size_t>(place - data);
  }
  // Each line counts once, a blank one too; the one that ends the block is read as usual. Next
  // would hand out the lines that hold more than blanks.
  uint64_t lines = 0, passed = 0;
  while (pos < stop_at && !(data[pos] == 'O' && data[pos + 1] == 'K')) {
    const void* found = std::memchr(data + pos, '\n', stop_at - pos);
    if (found == nullptr) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - data);
    size_t text = pos;
    while (text < lf && static_cast<unsigned char>(data[text]) <= 32) ++text;
    if (text < lf) ++passed;
    ++lines;
    pos = lf + 1;
  }
  if (lines > 0) {
    reader_.PassTo(pos);
    search_lines_.TakePassed(lines);
  }
  return passed;
}

bool LogCursor::GoBackTo(const LinePlace& line) {
  reader_.SeekTo(line.start);
  start_ = line.start;
  if (!reader_.NextLine(&line_)) return false;  // the log was cut short meanwhile
  event_line_ = HasEventKeys(line_);
  search_lines_.ResumeAt(line.number);
  return true;
}

}  // namespace frq
