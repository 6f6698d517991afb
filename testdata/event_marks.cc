// The event lines of a log, for its event info file.
#include "testdata/event_marks.h"

namespace frq::testdata {
std::string EventInfoText(const EventMark& mark) {
  std::string text = std::to_string(mark.date_key) + " " + std::to_string(mark.time_key);
  return mark.in_row > 1 ? text + " " + std::to_string(mark.in_row) : text;
}

EventMarks::EventMarks(uint64_t size_limit, uint64_t tail, uint64_t longest_line) : tail_(tail) {
  const uint64_t earliest = tail > size_limit ? 0 : size_limit - tail;
  reach_ = earliest > UINT64_MAX - longest_line ? UINT64_MAX : earliest + longest_line;
}

void EventMarks::Keep(const EventMark& mark) {
  // A full ring gives up its oldest line.
  const int slot = count_ < kKept ? count_ : 0;
  kept_[(first_ + slot) % kKept] = mark;
  if (count_ < kKept) {
    ++count_;
  } else {
    first_ = (first_ + 1) % kKept;
  }
  if (mark.end > reach_) closed_ = true;
}

std::optional<EventMark> EventMarks::ToStore(uint64_t log_bytes) const {
  if (tail_ == 0) return last_;
  if (tail_ >= log_bytes) return std::nullopt;
  const uint64_t tail_start = log_bytes - tail_;
  // The last event line that ends before the tail: a run takes the line after it, whatever its
  // keys, and so all of the tail.
  int found = -1;
  for (int i = 0; i < count_ && Kept(i).end <= tail_start; ++i) found = i;
  if (found < 0) return std::nullopt;
  return Kept(found);
}

}  // namespace frq::testdata
