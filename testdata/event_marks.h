// EventMarks: the event lines of a log being written, kept so that an event info file can be
// made for it afterwards: one that names the log's last event (a run then finds nothing new),
// or the last event before a chosen number of final bytes (a run then finds only those new).
// Event lines in a row with the same keys make a row, and the file names which line of its row
// the event is when it is not the first.
#ifndef FRQTALLY_TESTDATA_EVENT_MARKS_H_
#define FRQTALLY_TESTDATA_EVENT_MARKS_H_

#include <cstdint>
#include <optional>
#include <string>

namespace frq::testdata {

// An event line: where it ends in the log (its line end included), its keys, and which line
// of its row it is (1 for the first).
struct EventMark {
  uint64_t end = 0;
  int date_key = 0;
  int time_key = 0;
  int in_row = 1;
};

// The event info file's text for `mark`: "712 142310", or "712 142310 2" for the second line of
// its row.
std::string EventInfoText(const EventMark& mark);

class EventMarks {
 public:
  // For a log that ends within `longest_line` bytes past `size_limit`, of which the final
  // `tail` bytes are to be new; with `tail` 0 the whole log is to be old.
  EventMarks(uint64_t size_limit, uint64_t tail, uint64_t longest_line);

  // Each event line, in the order of the log (its line in its row is worked out here).
  void Add(EventMark mark) {
    if (last_ && last_->date_key == mark.date_key && last_->time_key == mark.time_key) {
      mark.in_row = last_->in_row + 1;
    }
    last_ = mark;
    if (tail_ != 0 && !closed_) Keep(mark);
  }

  // The event to store for the log of `log_bytes` bytes; none when the log has no event line
  // (before its tail).
  std::optional<EventMark> ToStore(uint64_t log_bytes) const;

 private:
  // The event lines around the start of the tail: a ring that ends with the first line that
  // ends past every place the tail can start.
  static constexpr int kKept = 512;

  void Keep(const EventMark& mark);
  const EventMark& Kept(int i) const { return kept_[(first_ + i) % kKept]; }

  uint64_t tail_;
  uint64_t reach_ = 0;  // the tail starts at or before this byte
  std::optional<EventMark> last_;
  EventMark kept_[kKept];
  int first_ = 0;
  int count_ = 0;
  bool closed_ = false;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_EVENT_MARKS_H_
