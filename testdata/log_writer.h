// LogWriter: writes a T-Mail mailer log line by line, for every generator of logs. A line is
// begun (with the date and time of the writer's clock, or undated inside a modem statistics
// block), filled, and ended with CR LF; the calls that write a request, a transfer tag, the
// "OK:" of a delivery or a session mark also tell the writer what the line is, so that it knows
// what a reader of the log will count (DeliveryCount), how many lines, sessions, requests and
// statistics blocks it holds, and which event an event info file should name (EventMarks).
// Lines go through a buffer to a sink: a log of any size is streamed, never held whole.
#ifndef FRQTALLY_TESTDATA_LOG_WRITER_H_
#define FRQTALLY_TESTDATA_LOG_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testdata/delivery_count.h"
#include "testdata/event_marks.h"
#include "testdata/log_clock.h"
#include "testdata/log_sink.h"

namespace frq::testdata {

// The session mark of a log kept or copied as UTF-8: the ■ as three bytes.
inline constexpr std::string_view kUtf8Mark = "\xE2\x96\xA0";

struct LogOptions {
  // The log ends at the first line end at or past this size: the lines written after it are
  // dropped, so that a session may be cut anywhere. 0 makes an empty log.
  uint64_t size_limit = UINT64_MAX;
  // With a size limit: the final bytes that the event to store leaves new (EventToStore).
  uint64_t new_tail = 0;
  // What opens the third word of a session end line: the ■ of code page 437, or kUtf8Mark for
  // a log kept as UTF-8. (The writer counts a session as ended at any mark; another one ends
  // it only for a reader that knows it too.)
  std::string_view session_mark = "\xFE";
};

// The figures of a log written so far.
struct LogCounts {
  uint64_t lines = 0;
  uint64_t bytes = 0;
  uint64_t sessions = 0;  // lines marked as a session's start
  uint64_t requests = 0;
  uint64_t statistics_blocks = 0;
};

// A whole transfer line: "ZS NAME 1000 OK: 2400 cps" as the defaults give it.
struct FileTransfer {
  Protocol protocol = Protocol::kZmodem;
  Direction direction = Direction::kSend;
  std::string_view name;
  uint64_t size = 1000;
  bool ok = true;  // "OK: " stands before the result: the file was delivered
  std::string_view result = "2400 cps";
};

class LogWriter {
 public:
  // No line is longer than this, its CR LF included; a longer one is a fault of its maker.
  static constexpr size_t kMaxLine = 512;

  explicit LogWriter(LogSink& sink, const LogOptions& options = {});
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  LogClock& clock() { return clock_; }
  // Whether the log has reached its size limit; what is written after it is dropped.
  bool full() const { return full_; }

  // Begins a line with the clock's date and time, or without them; throws std::logic_error
  // inside a line that has not ended.
  void Begin();
  void BeginUndated();

  // Parts of a line.
  void Str(std::string_view text) { buffer_.append(text); }
  void Char(char c) { buffer_.push_back(c); }
  void Blanks(int count) { buffer_.append(static_cast<size_t>(count), ' '); }
  void Number(uint64_t value);
  // `value` filled with zeros on the left to `width` (up to 20) digits: its last digits if it
  // has more.
  void Padded(uint64_t value, int width);
  // `value` as eight upper-case hexadecimal digits.
  void Hex8(uint32_t value);

  // Parts that tell what the line is. "Requesting NAME"; for a wildcard or magic name,
  // `found` is the file that the reader finds for it.
  void Request(std::string_view name, std::string_view found = {});
  // The tag and the file name of a transfer line: "ZS NAME", "HS-16 NAME" for Hydra.
  void Transfer(Protocol protocol, Direction direction, std::string_view name);
  // "OK: " of a transfer line: the file was delivered.
  void Ok();
  // The session mark, which ends a session where it opens the line's third word.
  void SessionMark();
  // "Modem statistics:", the head of a block whose lines until the one that begins with "OK"
  // are undated; it is no event line for the event info file.
  void StatisticsHead();
  // Counts the line as the start of a session (it writes nothing).
  void SessionStart() { session_start_ = true; }

  // Ends the line with CR LF; throws std::length_error for a line longer than kMaxLine.
  void End();

  // Whole lines: a dated line of `text`, an undated one, one that starts a session, a request
  // line, a transfer line, a session end line (the mark, then `text`), and the head of a
  // statistics block.
  void Line(std::string_view text);
  void UndatedLine(std::string_view text);
  void SessionStartLine(std::string_view text);
  void RequestLine(std::string_view name, std::string_view found = {});
  void TransferLine(const FileTransfer& transfer);
  void SessionEndLine(std::string_view text);
  void StatisticsHeadLine();

  // Hands every ended line to the sink (between lines only); throws what the sink throws.
  void Flush();

  const LogCounts& counts() const { return counts_; }
  const DeliveryCount& deliveries() const { return deliveries_; }
  // The event that an event info file should name for the log as written (LogOptions).
  std::optional<EventMark> EventToStore() const { return marks_.ToStore(counts_.bytes); }

 private:
  enum class Kind { kPlain, kRequest, kTransfer, kSessionEnd, kStatisticsHead };

  void StartLine(bool dated);
  std::string_view LinePart(size_t at, size_t size) const {
    return std::string_view(buffer_).substr(at, size);
  }
  void Account();

  LogSink& sink_;
  LogOptions options_;
  LogClock clock_;
  std::string buffer_;
  bool full_ = false;
  LogCounts counts_;
  DeliveryCount deliveries_;
  EventMarks marks_;

  // The line in hand.
  size_t line_start_ = 0;
  bool in_line_ = false;
  bool dated_ = false;
  int date_key_ = 0;
  int time_key_ = 0;
  int64_t second_ = 0;
  Kind kind_ = Kind::kPlain;
  bool session_start_ = false;
  size_t name_at_ = 0;  // the file name of a request or transfer, in the buffer
  size_t name_size_ = 0;
  std::string found_;
  Protocol protocol_ = Protocol::kZmodem;
  Direction direction_ = Direction::kSend;
  bool ok_ = false;
};

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_LOG_WRITER_H_
