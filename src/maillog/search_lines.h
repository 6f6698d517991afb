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
};

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_SEARCH_LINES_H_
