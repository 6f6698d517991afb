// The mailer log's lines as the program sees them: event lines with their date and time keys,
// request lines, collection end lines, transfer lines, deliveries and session end lines. Every
// function takes one line as read: its leading blanks skipped, at most 255 characters, no line
// end. Columns count from 1 at the line's first character.
#ifndef FRQTALLY_MAILLOG_LOG_LINE_H_
#define FRQTALLY_MAILLOG_LOG_LINE_H_

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frq {

// DateKey and TimeKey of a line (month * 100 + day, hours * 10000 + minutes * 100 + seconds
// for a well-formed event line).
struct EventKeys {
  int32_t date = 0;
  int32_t time = 0;
  bool operator==(const EventKeys&) const = default;
};

// An event line and where it stands in the log.
struct LinePlace {
  EventKeys keys;
  uint64_t start = 0;   // where the reading of the line began (blanks before it included)
  uint64_t after = 0;   // just after its line end
  uint64_t number = 0;  // the number the search gives it
  // Which line it is of its row, the event lines in a row with the same keys: 1 for the first.
  uint32_t in_row = 1;
  // Which of the files of a log read one after the other holds it: the rest of a rotated
  // remainder, then the log (rotated_log.h); 0 for the log alone.
  uint32_t part = 0;
  bool operator==(const LinePlace&) const = default;
};

// Columns 1 and 2 are digits and column 3 is "/".
inline bool IsEventLine(std::string_view line) {
  return line.size() >= 3 && static_cast<unsigned char>(line[0] - '0') < 10 &&
         static_cast<unsigned char>(line[1] - '0') < 10 && line[2] == '/';
}

// Whether the keys of `line` can be taken: an event line of at least 14 characters.
inline bool HasEventKeys(std::string_view line) { return line.size() >= 14 && IsEventLine(line); }

// The keys by the column rule: each of columns 4, 5, 1, 2 (date) and 7, 8, 10, 11, 13, 14
// (time) adds (its character code - 48) times its weight. `line` holds at least 14 characters.
inline EventKeys KeysOf(std::string_view line) {
  auto column = [line](size_t number, int32_t weight) {
    return (static_cast<int32_t>(static_cast<unsigned char>(line[number - 1])) - 48) * weight;
  };
  return EventKeys{column(4, 1000) + column(5, 100) + column(1, 10) + column(2, 1),
                   column(7, 100000) + column(8, 10000) + column(10, 1000) + column(11, 100) +
                       column(13, 10) + column(14, 1)};
}

// Eight characters as one word, in the order they stand in memory.
constexpr uint64_t WordOf(std::array<char, 8> bytes) { return std::bit_cast<uint64_t>(bytes); }

// The date columns (1, 2, 4 and 5) of event lines told by their text, a few instructions a
// line. Where they all are digits, the date key is the number those digits write, so the text
// of one date key is the only text with that key among them: a line whose date columns are
// digits and differ from that text has another date key, whatever its other columns hold.
class DateColumns {
 public:
  // The text of `date`, when digits can write it (a key from 0 to 9999); else no line whose
  // date columns are digits has it.
  explicit DateColumns(int32_t date);
  // Whether columns 4 and 5 of `line` (at least 8 characters) are digits.
  static bool Digits(std::string_view line) {
    const uint64_t t = (Word(line) & kMonth) ^ (WordOf({0, 0, 0, '0', '0', 0, 0, 0}));
    return (((t + 0x7676767676767676ULL) | t) & 0x8080808080808080ULL) == 0;
  }
  // Whether `line` (at least 8 characters) has the date's text in its date columns.
  bool Same(std::string_view line) const {
    return writable_ && ((Word(line) ^ text_) & kDate) == 0;
  }

 private:
  static uint64_t Word(std::string_view line) {
    uint64_t word;
    std::memcpy(&word, line.data(), sizeof word);
    return word;
  }
  static constexpr char kOn = '\xFF';
  static constexpr uint64_t kDate = WordOf({kOn, kOn, 0, kOn, kOn, 0, 0, 0});
  static constexpr uint64_t kMonth = WordOf({0, 0, 0, kOn, kOn, 0, 0, 0});
  bool writable_ = false;
  uint64_t text_ = 0;
};

// Whether `later` comes after `stored`: a greater date, or the same date and a greater time.
inline bool IsLater(const EventKeys& later, const EventKeys& stored) {
  return later.date > stored.date || (later.date == stored.date && later.time > stored.time);
}

inline constexpr std::string_view kRequesting = "Requesting";
inline constexpr std::string_view kModemStatistics = "Modem statistics:";
inline constexpr std::string_view kDeliveryMark = "OK:";
// The session mark as code page 437 and as UTF-8 write it (see ClassifyTransfer).
inline constexpr std::string_view kSessionMark = "\xFE";
inline constexpr std::string_view kSessionMarkUtf8 = "\xE2\x96\xA0";

inline bool Contains(std::string_view line, std::string_view what) {
  return line.find(what) != std::string_view::npos;
}

// Whether `line` opens a modem statistics block: its text begins with "Modem statistics:", at
// the line's start or right after its first two words (the date and the time). The remote system
// writes some of the log's text (its request names, its names in the handshake lines), so the
// text anywhere else opens nothing, and a request line never opens a block.
bool OpensStatistics(std::string_view line);

// The requested name of a request line, upper-cased: from 11 characters after the "R" of its
// first "Requesting" up to the next blank or the end of the line (possibly empty).
std::string RequestedName(std::string_view line);

// Column 16 is "Z", "J" or "H" and column 17 is "S" (the caller has checked it is no request
// line): the tag of a Zmodem, Janus or Hydra send, with a date and a time of one blank each.
bool IsCollectionEnd(std::string_view line);

// Whether the first two words of `line` stand in their usual columns: a date of five characters
// and a time of eight, each with one blank behind it, so that the third word (the tag) begins
// in column 16.
inline bool TagInColumn16(std::string_view line) {
  if (line.size() < 16) return false;
  // The blanks among the first 16 characters: those behind the date and behind the time only.
  constexpr uint32_t kWordEnds = 1U << 5 | 1U << 14;
#if defined(__SSE2__)
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()));
  const uint32_t blanks =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_set1_epi8(' '))));
#else
  uint32_t blanks = 0;
  for (size_t i = 0; i < 16; ++i) blanks |= uint32_t{line[i] == ' '} << i;
#endif
  return blanks == kWordEnds;
}

// Whether ClassifyTransfer and IsCollectionEnd can tell `line` neither a transfer line, nor a
// session end line, nor a collection end line from its columns alone: its tag begins in column
// 16 (TagInColumn16) with neither a send tag nor the session mark. False for every other line,
// which may be any of them.
inline bool PlainTransferLine(std::string_view line) {
  if (line.size() < 17 || !TagInColumn16(line)) return false;
  const char tag = line[15];
  if (tag == kSessionMark[0] || tag == kSessionMarkUtf8[0]) return false;
  return !((tag == 'Z' || tag == 'J' || tag == 'H') && line[16] == 'S');
}

// What the delivered-file matching makes of a line.
struct TransferLine {
  enum Kind { kOther, kTransfer, kSessionEnd } kind = kOther;
  std::string_view name;   // the file name of a transfer line, as written
  bool delivered = false;  // a transfer line that holds "OK:"
};

// Words are separated by blanks (code 32 only): the third word is the tag; a tag beginning with
// ZS, JS or HS (a Zmodem, Janus or Hydra send) makes a transfer line whose fourth word is the
// file name, one beginning with the session mark a session end line. The mark is the byte 0xFE
// (the black square of code page 437), or its UTF-8 form E2 96 A0 in a log that was kept or
// copied as UTF-8. Receives (ZR, JR, HR) are passed over like any other line.
TransferLine ClassifyTransfer(std::string_view line);

}  // namespace frq

#endif  // FRQTALLY_MAILLOG_LOG_LINE_H_
