// SearchLines: the search's line rule over lines read with their leading blanks skipped, and
// the log cursor's way back to a line.
#include "maillog/search_lines.h"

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

bool LogCursor::GoBackTo(const LinePlace& line) {
  reader_.SeekTo(line.start);
  start_ = line.start;
  if (!reader_.NextLine(&line_)) return false;  // the log was cut short meanwhile
  event_line_ = HasEventKeys(line_);
  search_lines_.ResumeAt(line.number);
  return true;
}

}  // namespace frq
