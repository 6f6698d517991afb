// The mailer log writer.
#include "testdata/log_writer.h"

#include <stdexcept>

namespace frq::testdata {
namespace {

// The buffer goes to the sink once it holds this much: one write call per megabyte.
constexpr size_t kFlushSize = 1 << 20;

}  // namespace

LogWriter::LogWriter(LogSink& sink, const LogOptions& options)
    : sink_(sink),
      options_(options),
      full_(options.size_limit == 0),
      marks_(options.size_limit, options.new_tail, kMaxLine) {
  // A line begins with less than kFlushSize in the buffer, since End flushes at that size, so the
  // longest allowed line fits without a reallocation.
  buffer_.reserve(kFlushSize + kMaxLine);
}

void LogWriter::StartLine(bool dated) {
  if (in_line_) throw std::logic_error("a log line begun inside another one");
  in_line_ = true;
  line_start_ = buffer_.size();
  dated_ = dated;
  // From here on, what the previous line was is forgotten; otherwise Account would count its
  // request, delivery or session start again.
  kind_ = Kind::kPlain;
  session_start_ = false;
  found_.clear();
  ok_ = false;
}

void LogWriter::Begin() {
  StartLine(true);
  const LogClock::Shown& shown = clock_.Show();
  Str(shown.text());
  // Kept for Account, which needs the time of the line when it ends, even if the clock has been
  // moved since.
  date_key_ = shown.date_key;
  time_key_ = shown.time_key;
  second_ = shown.second;
}

void LogWriter::BeginUndated() { StartLine(false); }

// Fills the digits from the right; 20 places hold the largest uint64_t, and the do-while writes
// "0" for zero.
void LogWriter::Number(uint64_t value) {
  char digits[20];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Str(std::string_view(first, static_cast<size_t>(digits + sizeof digits - first)));
}

// Takes digits from the low end, so with width 3 the value 7 gives "007" and 1234 gives "234". The
// array limits width to 20.
void LogWriter::Padded(uint64_t value, int width) {
  char digits[20];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  Str(std::string_view(digits, static_cast<size_t>(width)));
}

void LogWriter::Hex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[8];
  for (int i = 7; i >= 0; --i) {
    digits[i] = kDigits[value & 15];
    value >>= 4;
  }
  Str(std::string_view(digits, sizeof digits));
}

void LogWriter::Request(std::string_view name, std::string_view found) {
  Str("Requesting ");
  kind_ = Kind::kRequest;
  // An offset, not a view: later parts of the line may make the buffer move.
  name_at_ = buffer_.size();
  name_size_ = name.size();
  Str(name);
  // Copied, because Account reads it only at End, when the caller's text may be gone.
  found_.assign(found);
}

void LogWriter::Transfer(Protocol protocol, Direction direction, std::string_view name) {
  // The enumerators' values are the tag letters themselves, so kJanus with kSend writes "JS".
  Char(static_cast<char>(protocol));
  Char(static_cast<char>(direction));
  if (protocol == Protocol::kHydra) Str("-16");
  Char(' ');
  kind_ = Kind::kTransfer;
  protocol_ = protocol;
  direction_ = direction;
  name_at_ = buffer_.size();
  name_size_ = name.size();
  Str(name);
}

void LogWriter::Ok() {
  Str("OK: ");
  ok_ = true;
}

void LogWriter::SessionMark() {
  Str(options_.session_mark);
  kind_ = Kind::kSessionEnd;
}

void LogWriter::StatisticsHead() {
  Str("Modem statistics:");
  kind_ = Kind::kStatisticsHead;
}

void LogWriter::End() {
  in_line_ = false;
  // Tested before the length check and the counting, so a line begun after the limit was reached
  // leaves no trace in the text or the figures.
  if (full_) {
    buffer_.resize(line_start_);
    return;
  }
  Str("\r\n");
  const size_t size = buffer_.size() - line_start_;
  if (size > kMaxLine) {
    throw std::length_error("a generated log line of " + std::to_string(size) + " bytes");
  }
  // Added before Account, whose event mark takes the byte count at the end of this line.
  counts_.bytes += size;
  ++counts_.lines;
  Account();
  // Set after the line is counted, so the line that crosses the limit stays. With a limit of 31, a
  // first line of 30 bytes leaves the log open and a second of 32 ends it at 62.
  if (counts_.bytes >= options_.size_limit) full_ = true;
  // Comes after Account, which still reads the file name from the buffer.
  if (buffer_.size() >= kFlushSize) Flush();
}

// What the line ended counts for.
void LogWriter::Account() {
  if (session_start_) ++counts_.sessions;
  // A reader compares every dated line as an event, the head of a statistics block aside.
  if (dated_ && kind_ != Kind::kStatisticsHead) deliveries_.Dated(second_);
  switch (kind_) {
    case Kind::kRequest:
      ++counts_.requests;
      deliveries_.Request(found_.empty() ? LinePart(name_at_, name_size_)
                                         : std::string_view(found_));
      break;
    case Kind::kTransfer:
      deliveries_.Transfer(protocol_, direction_, LinePart(name_at_, name_size_), ok_);
      break;
    case Kind::kSessionEnd:
      deliveries_.SessionEnd();
      break;
    case Kind::kStatisticsHead:
      ++counts_.statistics_blocks;
      // Returns instead of breaking, so that a dated head adds no event mark below.
      return;
    case Kind::kPlain:
      break;
  }
  if (dated_) marks_.Add(EventMark{counts_.bytes, date_key_, time_key_});
}

void LogWriter::Line(std::string_view text) {
  Begin();
  Str(text);
  End();
}

void LogWriter::UndatedLine(std::string_view text) {
  BeginUndated();
  Str(text);
  End();
}

void LogWriter::SessionStartLine(std::string_view text) {
  Begin();
  SessionStart();
  Str(text);
  End();
}

void LogWriter::RequestLine(std::string_view name, std::string_view found) {
  Begin();
  Request(name, found);
  End();
}

void LogWriter::TransferLine(const FileTransfer& transfer) {
  Begin();
  Transfer(transfer.protocol, transfer.direction, transfer.name);
  Char(' ');
  Number(transfer.size);
  Char(' ');
  // Ok must come between the size and the result, where it both writes the text and sets the flag
  // that Account passes on.
  if (transfer.ok) Ok();
  Str(transfer.result);
  End();
}

void LogWriter::SessionEndLine(std::string_view text) {
  Begin();
  SessionMark();
  Str(text);
  End();
}

void LogWriter::StatisticsHeadLine() {
  Begin();
  StatisticsHead();
  End();
}

void LogWriter::Flush() {
  // Clearing the buffer would leave line_start_ and name_at_ of an open line pointing at nothing.
  if (in_line_) throw std::logic_error("a log flushed inside a line");
  sink_.Write(buffer_);
  // Reached only when the sink took the bytes; if Write throws, they stay in the buffer.
  buffer_.clear();
}

}  // namespace frq::testdata
