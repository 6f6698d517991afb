// SearchLines: how the fresh-event search reads the mailer log, in one place for the search
// itself and for the session scan, which follows the search's view alongside (for the event it
// stores and for the resume hint): which lines the search compares as events, and the line
// count it shows.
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

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_SEARCH_LINES_H_
