// SearchLines: how the fresh-event search reads the mailer log, in one place for the search
// itself and for the session scan, which follows the search's view alongside (for the event it
// stores and for the resume hint): which lines the search compares as events, and the line
// count it shows. LogCursor reads the log line by line under that rule, for both.
//
// Every line counts once, except inside a modem statistics block. A block opens at a line whose
// text begins with "Modem statistics:" (see OpensStatistics); the line right after it is passed
// over untested and uncounted; from the next on every line counts, blank ones included, and the
// first one that begins with "OK" (no blanks before it) ends the block. No line of a block, its
// first one included, is compared as an event.
#ifndef FRQTALLY_MAILLOG_SEARCH_LINES_H_
#define FRQTALLY_MAILLOG_SEARCH_LINES_H_

#include <cstdint>
#include <cstring>
#include <string_view>

#include "maillog/block_search.h"
#include "maillog/log_line.h"
#include "platform/platform.h"
#include "platform/text_reader.h"

namespace frq {

class SearchLines {
 public:
  // Takes `line`, the line that `reader` has just handed out by NextLine (the blanks it skipped
  // before it included). True when the search compares the line as an event.
  bool Take(const TextReader& reader, std::string_view line) {
    if (state_ != kNormal) return TakeInBlock(reader, line);
    ++count_;
    if (modem_statistics_.In(reader, line) && OpensStatistics(line)) {
      state_ = kAfterStatistics;
      return false;
    }
    return HasEventKeys(line);
  }

  // The number the search gives the line taken last.
  uint64_t count() const { return count_; }

  // Goes on behind an event line that the search numbered `count`.
  void ResumeAt(uint64_t count) {
    state_ = kNormal;
    count_ = count;
  }

  // Outside a modem statistics block: each line counts once, and only one that holds the text
  // of its opening can open one.
  bool normal() const { return state_ == kNormal; }
  // Inside a block, from its second line after the opening one on: each line counts once.
  bool in_statistics() const { return state_ == kInStatistics; }
  // Takes `lines` lines passed over unread: outside a block lines that hold no "Modem
  // statistics:", inside one lines that do not begin with "OK".
  void TakePassed(uint64_t lines) { count_ += lines; }
  // The next "Modem statistics:" at or after `from`, a place in the block of `reader`, or null.
  const char* NextStatistics(const TextReader& reader, const char* from) {
    return modem_statistics_.NextFrom(reader, from);
  }

 private:
  bool TakeInBlock(const TextReader& reader, std::string_view line);

  enum State { kNormal, kAfterStatistics, kInStatistics } state_ = kNormal;
  uint64_t count_ = 0;
  BlockSearch modem_statistics_{kModemStatistics};
};

// The open mailer log, read forward a line at a time with its leading blanks passed over, each
// line taken through the search's line rule. Only whole lines are read: a last line without its
// line end is still being written, and is left for the next run (a Ctrl-Z counts as the end of
// the text only as a DOS end-of-file mark, see CtrlZ). A failed read ends the run.
class LogCursor {
 public:
  explicit LogCursor(InputFile& log)
      : log_(log), reader_(log, TextReader::kDefaultBlockSize, CtrlZ::kOnlyAsMark, true) {}

  // The next line into line(); false at the end of the log, or at a last line still being
  // written.
  bool Next() {
    start_ = reader_.offset();
    if (!reader_.NextLine(&line_)) return false;
    event_line_ = search_lines_.Take(reader_, line_);
    return true;
  }
  // The line read last, valid until the next read, and whether the search compares it as an
  // event.
  std::string_view line() const { return line_; }
  bool event_line() const { return event_line_; }
  // Where the line read last stands, with its keys; for an event line only.
  LinePlace Place() const {
    return LinePlace{KeysOf(line_), start_, reader_.offset(), search_lines_.count(), 1, part_};
  }
  // Which file of the log this is, of those read one after the other (LinePlace::part).
  void set_part(uint32_t part) { part_ = part; }
  // The number the search gives the line read last.
  uint64_t number() const { return search_lines_.count(); }

  // Passes over the lines from where the log stands that need no look of their own, as many as
  // follow each other in the reader's block: whole lines outside a modem statistics block, with
  // no blank before them and no "Modem statistics:" in them (nor the text of `stop`, when
  // given), each of which `plain` (given the line whole, without its line end) says true for.
  // They are counted as Next counts them, and the next Next reads the first line left. Returns
  // how many were passed over; reads nothing from the file.
  template <typename Plain>
  uint64_t PassPlain(Plain plain, BlockSearch* stop = nullptr);
  // PassPlain with a `plain` that says true for every line, without a look at each: the lines
  // are counted from the bit maps of the block's line ends, and the first that begins with a
  // blank found from those of its blanks, 64 bytes at a time.
  uint64_t PassLines(BlockSearch* stop);
  // Inside a modem statistics block, from its second line after the opening one on: passes over
  // the lines before the one that ends it (the first that begins with "OK") and before the
  // next place of the text of `stop`, as far as the reader's block reaches; they are counted as
  // Next counts them. None of them is an event line. Returns how many of them Next would have
  // handed out (those that hold more than blanks).
  uint64_t PassStatistics(BlockSearch* stop);
  // The lines a pass passed over: their places in the reader's block, and the number of the
  // last one.
  struct Passed {
    size_t from = 0;
    size_t to = 0;
    uint64_t number = 0;
  };
  // Those of the last PassPlain or PassLines.
  Passed LastPassed() const { return Passed{passed_from_, passed_to_, search_lines_.count()}; }
  // The event lines of `passed`, from the last one back: `take` gets the place of each (its line
  // in its row left at 1) and says whether to go on; returns false when it said no. Only while
  // the reader's block stays (NextInBlock).
  template <typename Take>
  bool EventLinesBack(const Passed& passed, Take take) const;
  // Whether the next Next reads its line from the reader's block as it stands: a line with more
  // than blanks, with its line end, follows in it.
  bool NextInBlock() const {
    const char* data = reader_.data();
    size_t pos = reader_.pos();
    while (pos < reader_.end() && static_cast<unsigned char>(data[pos]) <= 32) ++pos;
    return pos < reader_.end() && std::memchr(data + pos, '\n', reader_.end() - pos) != nullptr;
  }

  // Back to the start of the log.
  void Restart() { reader_.SeekTo(0); }
  // Goes on behind the event line `line`, as if the search had just read it.
  void ResumeBehind(const LinePlace& line) {
    reader_.SeekTo(line.after);
    search_lines_.ResumeAt(line.number);
  }
  // Reads the event line at `line` again, which becomes the line read last; false when the
  // log no longer holds a line there.
  bool GoBackTo(const LinePlace& line);

  InputFile& file() { return log_; }
  const TextReader& reader() const { return reader_; }
  // How far the log has been read: to the end of its last whole line read.
  uint64_t offset() const { return reader_.unended() ? start_ : reader_.offset(); }

 private:
  InputFile& log_;
  TextReader reader_;
  std::string_view line_;
  uint64_t start_ = 0;  // where the reading of line_ began
  uint32_t part_ = 0;
  bool event_line_ = false;
  SearchLines search_lines_;
  size_t passed_from_ = 0;  // the lines the last PassPlain passed over, in the block
  size_t passed_to_ = 0;

  // Where in the block the lines that PassPlain may pass end: the lines before the next place
  // of a text that wants a look pass, the one holding it not.
  size_t StopAt(BlockSearch* stop) {
    const char* data = reader_.data();
    size_t stop_at = reader_.end();
    auto nearer = [data, &stop_at](const char* place) {
      if (place != nullptr && static_cast<size_t>(place - data) < stop_at) {
        stop_at = static_cast<size_t>(place - data);
      }
    };
    nearer(search_lines_.NextStatistics(reader_, data + reader_.pos()));
    if (stop != nullptr) nearer(stop->NextFrom(reader_, data + reader_.pos()));
    return stop_at;
  }
};

template <typename Plain>
uint64_t LogCursor::PassPlain(Plain plain, BlockSearch* stop) {
  const char* data = reader_.data();
  const size_t end = reader_.end();
  size_t pos = reader_.pos();
  passed_from_ = passed_to_ = pos;
  if (!search_lines_.normal() || pos >= end) return 0;
  const size_t stop_at = StopAt(stop);
  // The line ends of the block 64 bytes at a time, each line taken from the bit map in hand.
  uint64_t passed = 0;
  size_t base = pos & ~size_t{63};
  uint64_t lfs = TextReader::LfMask(data + base) & (~uint64_t{0} << (pos - base));
  while (static_cast<unsigned char>(data[pos]) > 32) {
    while (lfs == 0 && base + 64 < stop_at) {
      base += 64;
      lfs = TextReader::LfMask(data + base);
    }
    if (lfs == 0) break;
    const size_t lf = base + static_cast<size_t>(__builtin_ctzll(lfs));
    if (stop_at <= lf) break;  // the line runs on to a text that wants a look, or to the end
    size_t n = lf - pos;
    if (n > 0 && data[lf - 1] == '\r') --n;
    if (!plain(std::string_view(data + pos, n))) break;
    pos = lf + 1;
    ++passed;
    if (pos >= end) break;
    lfs &= lfs - 1;
  }
  passed_to_ = pos;
  if (passed > 0) {
    reader_.PassTo(pos);
    search_lines_.TakePassed(passed);
  }
  return passed;
}

// Where the line of `text` that ends at `lf` begins: behind the LF before it, or at 0. Looks at
// the line ends 64 bytes at a time, back from `lf`.
inline size_t LineStartBefore(std::string_view text, size_t lf) {
  size_t end = lf;  // the LF looked for lies before it
  while (end > 0) {
    const size_t base = end > 64 ? end - 64 : 0;
    uint64_t lfs = TextReader::LfMask(text.data() + base);
    if (end - base < 64) lfs &= (uint64_t{1} << (end - base)) - 1;
    if (lfs != 0) return base + 63 - static_cast<size_t>(__builtin_clzll(lfs)) + 1;
    end = base;
  }
  return 0;
}

template <typename Take>
bool LogCursor::EventLinesBack(const Passed& lines, Take take) const {
  const std::string_view passed(reader_.data() + lines.from, lines.to - lines.from);
  const uint64_t passed_at = reader_.offset() - reader_.pos() + lines.from;
  uint64_t number = lines.number;
  // Each passed line begins right behind the line end before it: none begins with a blank.
  for (size_t after = passed.size(); after > 0; --number) {
    const size_t lf = after - 1;
    const size_t start = LineStartBefore(passed, lf);
    std::string_view line = passed.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, kLineMax);
    if (HasEventKeys(line) &&
        !take(LinePlace{KeysOf(line), passed_at + start, passed_at + after, number, 1, part_})) {
      return false;
    }
    after = start;
  }
  return true;
}

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_SEARCH_LINES_H_
