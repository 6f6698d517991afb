// TextReader: block reads, line splitting, the Ctrl-Z end of the text. Lines handed out as views
// are split by a bit map of the line ends of 64 bytes at a time (made with SSE2 where the
// processor has it); lines collected whole search their end with memchr.
#include "platform/text_reader.h"

#include <cstring>

#include "platform/run_end.h"

namespace frq {

TextReader::TextReader(InputFile& file, size_t block_size, CtrlZ ctrl_z, bool whole_lines)
    : file_(file), ctrl_z_(ctrl_z), whole_lines_(whole_lines) {
  // The block is read 64 bytes at a time when line ends are searched: room for the last 64.
  buffer_.resize(block_size + 64);
  block_size_ = block_size;
  spill_.reserve(kLineMax + 1);
}

bool TextReader::Refill() {
  if (ended_) return false;
  ++generation_;
  lf_base_ = kNoLf;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, filled_ - pos_);
    consumed_ += pos_;
    end_ -= pos_;
    filled_ -= pos_;
    pos_ = 0;
  }
  const size_t text_before = end_;
  while (end_ == text_before) {
    if (filled_ == block_size_) {
      // A block full of Ctrl-Z and line ends: they are text after all, blanks to every reader.
      end_ = filled_;
      return true;
    }
    int error = 0;
    long n = file_.Read(buffer_.data() + filled_, block_size_ - filled_, &error);
    if (n < 0) throw RunTimeError{error};
    if (n == 0) {
      // What was held back behind a Ctrl-Z was the end-of-file mark.
      ended_ = true;
      ended_by_z_ = ended_by_z_ || filled_ > end_;
      filled_ = end_;
      return false;
    }
    end_ = TextEnd(static_cast<size_t>(n));
    filled_ = ended_ ? end_ : filled_ + static_cast<size_t>(n);
    if (ended_) return end_ > text_before;
  }
  return true;
}

size_t TextReader::TextEnd(size_t n) {
  const size_t read_to = filled_ + n;
  if (ctrl_z_ == CtrlZ::kEndsText) {
    // The first Ctrl-Z ends the text: what follows it is never seen.
    const void* z = std::memchr(buffer_.data() + filled_, 0x1A, n);
    if (z == nullptr) return read_to;
    ended_ = ended_by_z_ = true;
    return static_cast<size_t>(static_cast<const char*>(z) - buffer_.data());
  }
  // Only a Ctrl-Z in the final run of Ctrl-Z and line ends can be the mark: the run is held back
  // from its first Ctrl-Z on, until the file shows whether more text follows it.
  auto in_mark = [](char c) { return c == 0x1A || c == '\r' || c == '\n'; };
  size_t run = read_to;
  while (run > end_ && in_mark(buffer_[run - 1])) --run;
  const void* z = std::memchr(buffer_.data() + run, 0x1A, read_to - run);
  return z == nullptr ? read_to : static_cast<size_t>(static_cast<const char*>(z) - buffer_.data());
}

void TextReader::SeekTo(uint64_t offset) {
  ThrowIfError(file_.Seek(offset));
  consumed_ = offset;
  pos_ = end_ = filled_ = 0;
  ended_ = ended_by_z_ = unended_ = false;
  ++generation_;
  lf_base_ = kNoLf;
}

bool TextReader::SkipBlanks() {
  skipped_lines_ = 0;
  skipped_indent_ = false;
  for (;;) {
    for (; pos_ < end_ && static_cast<unsigned char>(buffer_[pos_]) <= 32; ++pos_) {
      bool lf = buffer_[pos_] == '\n';
      skipped_lines_ += lf;
      skipped_indent_ = !lf;
    }
    if (pos_ < end_) return true;
    if (!Refill()) return false;
  }
}

bool TextReader::ScanLine(size_t max, std::string_view* line, std::string* whole, LineEnd* end) {
  if (pos_ == end_ && !Refill()) return false;
  std::string& collected = whole != nullptr ? *whole : spill_;
  collected.clear();
  bool spilled = false;
  size_t total = 0;  // bytes of the line before its LF
  char last = 0;
  for (;;) {
    const char* start = buffer_.data() + pos_;
    size_t available = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    size_t n = lf != nullptr ? static_cast<size_t>(lf - start) : available;
    if (n > 0) last = start[n - 1];
    if (lf != nullptr && !spilled && whole == nullptr) {
      // The whole line lies in the block: hand out a view, no copy.
      size_t length = (n > 0 && last == '\r') ? n - 1 : n;
      *line = std::string_view(start, length < max ? length : max);
      if (end != nullptr) *end = (n > 0 && last == '\r') ? LineEnd::kCrLf : LineEnd::kLf;
      pos_ += n + 1;
      return true;
    }
    if (collected.size() < max) collected.append(start, std::min(n, max - collected.size()));
    total += n;
    pos_ += n;
    LineEnd how = LineEnd::kNone;
    if (lf != nullptr) {
      ++pos_;
      how = (total > 0 && last == '\r') ? LineEnd::kCrLf : LineEnd::kLf;
    } else if (Refill()) {
      spilled = true;
      continue;
    }
    if (how == LineEnd::kNone && whole_lines_ && !ended_by_z_) {
      unended_ = true;  // still being written: not read
      return false;
    }
    // The CR of a CR LF belongs to the line end, when it is among the collected bytes.
    if (how == LineEnd::kCrLf && collected.size() == total) collected.pop_back();
    if (line != nullptr) *line = collected;
    if (end != nullptr) *end = how;
    return true;
  }
}

bool TextReader::ReadLine(std::string_view* line, size_t max) {
  return ScanLine(max, line, nullptr, nullptr);
}

bool TextReader::ReadWholeLine(std::string* line, LineEnd* end) {
  return ScanLine(std::string::npos, nullptr, line, end);
}

}  // namespace frq
