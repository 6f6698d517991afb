// TextReader: reads a DOS text file forward in large blocks. A line ends at LF, and a CR
// right before the LF belongs to the line end, so files with CR LF and with LF line ends read
// alike; a Ctrl-Z ends the text (CtrlZ). Memory stays the size of one block, whatever the file
// size. A failed read ends the run with run-time error 100 (or the number the platform gives).
#ifndef FRQTALLY_PLATFORM_TEXT_READER_H_
#define FRQTALLY_PLATFORM_TEXT_READER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frq {

// The longest part of a line that the program examines.
inline constexpr size_t kLineMax = 255;

// How a line ended.
enum class LineEnd { kNone, kLf, kCrLf };

// Where a Ctrl-Z (code 26) ends the text. kEndsText: at the first one, the DOS convention for
// the files of the node (the control file, the lists). kOnlyAsMark: only as a DOS end-of-file
// mark, where nothing but Ctrl-Z and line ends follow it to the end of the file; elsewhere it
// is a character like any other (the mailer log, into which remote systems write their names).
enum class CtrlZ { kEndsText, kOnlyAsMark };

class TextReader {
 public:
  // 64 KiB: the block and the pages of the file that a read copies it from stay in a core's
  // own cache while the block is searched, which a larger block no longer does (a 256 KiB
  // block read the same log at about half the speed).
  static constexpr size_t kDefaultBlockSize = 1 << 16;

  // With `whole_lines`, a last line without its line end (one still being written) is not read:
  // the reading ends before it, and unended() tells so.
  explicit TextReader(InputFile& file, size_t block_size = kDefaultBlockSize,
                      CtrlZ ctrl_z = CtrlZ::kEndsText, bool whole_lines = false);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Passes over every character of code 0 to 32, line ends included. Returns false when the
  // file has ended.
  bool SkipBlanks();
  // What the last SkipBlanks passed over (NextLine included): how many lines held nothing but
  // blanks, and whether the line it stopped in began with blanks.
  uint64_t skipped_lines() const { return skipped_lines_; }
  bool skipped_indent() const { return skipped_indent_; }

  // Reads the line from where the reader stands: at most `max` characters of it come back in
  // *line (valid until the next call), the rest and the line end are passed over. Returns
  // false at the end of the file.
  bool ReadLine(std::string_view* line, size_t max = kLineMax);
  // With whole lines only: whether the reading ended at a last line without its line end (a
  // line that the Ctrl-Z ending the text stands right behind counts as ended).
  bool unended() const { return unended_; }

  // SkipBlanks, then ReadLine: the next line that holds anything but blanks, from its first
  // character on. Inline for the common case of a short line inside the block.
  bool NextLine(std::string_view* line) {
    if (end_ > pos_ && static_cast<unsigned char>(buffer_[pos_]) > 32) {
      size_t limit = end_ - pos_ < kLineMax + 2 ? end_ : pos_ + kLineMax + 2;
      size_t lf = FindLf(pos_, limit);
      if (lf != kNoLf) {
        skipped_lines_ = 0;
        skipped_indent_ = false;
        const char* start = buffer_.data() + pos_;
        size_t n = lf - pos_;
        pos_ = lf + 1;
        if (n > 0 && start[n - 1] == '\r') --n;
        *line = std::string_view(start, n < kLineMax ? n : kLineMax);
        return true;
      }
    }
    return SkipBlanks() && ReadLine(line);
  }

  // Goes on reading at `offset` bytes from the start of the file. A failure ends the run.
  void SeekTo(uint64_t offset);

  // Counts the refills so far: views into the block stay valid while it is unchanged.
  uint64_t generation() const { return generation_; }

  // Reads the whole line, however long, into *line.
  bool ReadWholeLine(std::string* line, LineEnd* end);

  // Bytes consumed from the start of the file (the Ctrl-Z that ends the text and what follows
  // it never are).
  uint64_t offset() const { return consumed_ + pos_; }

  // The reader's block, for searches over it (BlockSearch): the bytes read so far lie in
  // [data(), data() + end()), and views handed out point into it until generation() changes.
  const char* data() const { return buffer_.data(); }
  size_t end() const { return end_; }
  // Where the reading stands in the block.
  size_t pos() const { return pos_; }
  // Bit i is set when byte i of the 64 at `p` is an LF. The block may be read so 64 bytes at a
  // time from any place before end(): it has room behind it (whose bytes are no text).
  static uint64_t LfMask(const char* p) {
    return ByteMask(p, [](auto bytes) { return Eq(bytes, '\n'); });
  }
  // Bit i is set when byte i of the 64 at `p` has a code of 0 to 32 (a blank, a control code).
  static uint64_t BlankMask(const char* p) {
    return ByteMask(p, [](auto bytes) { return AtMost32(bytes); });
  }
  // Goes on reading at `pos` of the block, at most end(), a line start that the caller has
  // passed over whole lines to (no blanks before it counted as skipped).
  void PassTo(size_t pos) {
    pos_ = pos;
    skipped_lines_ = 0;
    skipped_indent_ = false;
  }
  static constexpr size_t kNoLf = static_cast<size_t>(-1);

 private:
  // The bit map of 64 bytes at `p` of which `test` (given 16 bytes, with SSE2) picks some.
#if defined(__SSE2__)
  template <typename Test>
  static uint64_t ByteMask(const char* p, Test test) {
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t{16} * i));
      mask |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(test(bytes)))} << (16 * i);
    }
    return mask;
  }
  static __m128i Eq(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
  static __m128i AtMost32(__m128i bytes) {
    return _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(32)), bytes);
  }
#else
  template <typename Test>
  static uint64_t ByteMask(const char* p, Test test) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= uint64_t{test(static_cast<unsigned char>(p[i]))} << i;
    return mask;
  }
  static bool Eq(unsigned char byte, char c) { return byte == static_cast<unsigned char>(c); }
  static bool AtMost32(unsigned char byte) { return byte <= 32; }
#endif

  // Moves the unread bytes to the front of the block and reads more. Returns false when the
  // text has nothing more (and true, adding nothing, when the block is full of unread bytes).
  bool Refill();
  // Where the text of the block ends once `n` more bytes have come in behind filled_.
  size_t TextEnd(size_t n);

  // The first LF in [from, limit) of the block, or kNoLf. Finds line ends 64 bytes at a time
  // and keeps the bit map of the current 64 bytes, so that most lines cost a few instructions.
  size_t FindLf(size_t from, size_t limit) {
    for (;;) {
      size_t base = from & ~size_t{63};
      if (base != lf_base_) {
        lf_base_ = base;
        lf_mask_ = LfMask(buffer_.data() + base);
      }
      uint64_t mask = lf_mask_ & (~uint64_t{0} << (from - base));
      if (mask != 0) {
        size_t lf = base + static_cast<size_t>(__builtin_ctzll(mask));
        return lf < limit ? lf : kNoLf;
      }
      from = base + 64;
      if (from >= limit) return kNoLf;
    }
  }

  // Finds the end of the line starting at pos_, refilling as needed; collects up to `max`
  // characters into spill_ when the line crosses a block boundary. Returns false at the end of
  // the file before any character.
  bool ScanLine(size_t max, std::string_view* line, std::string* whole, LineEnd* end);

  InputFile& file_;
  std::string buffer_;  // the block, and 64 bytes more that are never filled
  size_t block_size_ = 0;
  CtrlZ ctrl_z_;
  bool whole_lines_;
  size_t pos_ = 0;
  size_t end_ = 0;           // the end of the text read so far
  size_t filled_ = 0;        // the end of the bytes read: past end_ while a Ctrl-Z may be the mark
  uint64_t consumed_ = 0;    // bytes dropped from the front of the buffer by earlier refills
  bool ended_ = false;       // nothing more comes from the file (its end, or a Ctrl-Z)
  bool ended_by_z_ = false;  // a Ctrl-Z ended the text
  bool unended_ = false;
  uint64_t generation_ = 0;
  uint64_t skipped_lines_ = 0;
  bool skipped_indent_ = false;
  size_t lf_base_ = kNoLf;  // the 64 bytes whose line ends lf_mask_ holds; reset by refills
  uint64_t lf_mask_ = 0;
  std::string spill_;
};

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_TEXT_READER_H_
