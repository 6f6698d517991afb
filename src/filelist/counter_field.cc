// The counter field of a FILES.BBS line.
#include "filelist/counter_field.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ascii.h"

namespace frq {
namespace {

constexpr char kBlank = ' ';
// A sysop aligns the descriptions with blanks or tabs; either ends the file name.
constexpr char kTab = '\t';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The unsigned digits of a count, "$" and hexadecimal or plain decimal, and nothing else. A run
// too long for 64 bits is out of the count range anyway, so it reads as no number.
std::optional<uint64_t> ReadMagnitude(std::string_view digits) {
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  const char* last = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), last, magnitude, base);
  if (digits.empty() || error != std::errc() || stop != last) return std::nullopt;
  return magnitude;
}

// The count a number in a field text gives; nothing when the text is no number.
std::optional<uint32_t> ReadNumber(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view number = text.substr(start);
  const bool negative = number[0] == '-';
  if (negative || number[0] == '+') number.remove_prefix(1);
  const std::optional<uint64_t> magnitude = ReadMagnitude(number);
  constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
  if (!magnitude || *magnitude > kMaxPositive + (negative ? 1 : 0)) return std::nullopt;
  if (!negative) return static_cast<uint32_t>(*magnitude);
  // A count is never negative. A program that keeps 16-bit counters and shows them with a sign
  // writes 65535 as -1, so the low 16 bits give back the count it means, as earlier runs read it.
  return static_cast<uint16_t>(-static_cast<int64_t>(*magnitude));
}

// Adds the decimal digit `c` to the end of *count; false when that passes kMaxCount.
bool AppendDigit(char c, uint32_t* count) {
  const auto digit = static_cast<uint32_t>(c - '0');
  if (*count > (kMaxCount - digit) / 10) return false;
  *count = *count * 10 + digit;
  return true;
}

// The count of text of the template's shape, and how many characters of the line it covers.
struct ShapedCount {
  uint32_t count = 0;
  size_t size = 0;
};

// Where the digits of a count in the template's shape end in `text`: they begin at `first`
// and fill the places through the "n" at `n_pos`, and `tail`, the template's own text behind
// the "n", follows them. Digits that begin at the first place may go on, as a count that
// outgrew its places is written; the longest run that `tail` follows is theirs, since digits
// that begin `tail` are its own. Nothing when `text` holds no such digits.
std::optional<size_t> ShapedDigitsEnd(std::string_view text, std::string_view tail, size_t first,
                                      size_t n_pos) {
  size_t end = first;
  while (end < text.size() && IsDigit(text[end])) ++end;
  if (end <= n_pos) return std::nullopt;
  if (first > 1) end = n_pos + 1;  // a count shown behind fill has not outgrown its places
  while (!text.substr(end).starts_with(tail)) {
    if (--end == n_pos) return std::nullopt;
  }
  return end;
}

// The count shown by text of the template's shape at the start of `text`: the template's first
// character, at the digit places its fill characters and then the digits, and the template's
// own characters behind the "n". A template without digit places is matched as it stands and
// shows 0.
std::optional<ShapedCount> ReadShapedCount(std::string_view text, std::string_view mask) {
  if (mask.empty() || text.size() < mask.size()) return std::nullopt;
  const size_t n_pos = mask.find('n');
  if (n_pos == std::string_view::npos || n_pos == 0) {
    if (!text.starts_with(mask)) return std::nullopt;
    return ShapedCount{0, mask.size()};
  }
  if (text[0] != mask[0]) return std::nullopt;
  size_t first = 1;
  while (first < n_pos && text[first] == mask[first]) ++first;  // fill in front of the count
  const std::string_view tail = mask.substr(n_pos + 1);
  const std::optional<size_t> end = ShapedDigitsEnd(text, tail, first, n_pos);
  if (!end) return std::nullopt;
  uint32_t count = 0;
  for (size_t i = first; i < *end; ++i) {
    if (!AppendDigit(text[i], &count)) return std::nullopt;
  }
  return ShapedCount{count, *end + tail.size()};
}

// The counter field that opens at the left bracket at `open`, if the text there holds a count.
// `close` is the first right bracket after `open`, or npos.
std::optional<CounterField> FieldAt(std::string_view line, size_t open, size_t close,
                                    const Settings& settings) {
  const std::string_view rest = line.substr(open);
  // What the program itself writes is known by its shape, whatever it holds between its
  // brackets: a label, blanks behind the digits, or text behind the right bracket.
  std::optional<CounterField> shaped;
  if (std::optional<ShapedCount> read = ReadShapedCount(rest, settings.dl_counter_mask)) {
    shaped = CounterField{open, open + read->size, read->count};
  }
  const std::string& cliche = settings.zero_cliche;
  const bool is_cliche = !cliche.empty() && rest.starts_with(cliche);
  if (is_cliche && (!shaped || cliche.size() > shaped->end - open)) {
    shaped = CounterField{open, open + cliche.size(), 0};
  }
  if (shaped) return shaped;
  const size_t end = close == std::string_view::npos ? line.size() : close;
  const std::string_view text = line.substr(open + 1, end - open - 1);
  // An empty field is a count of 0, waiting for its first delivery.
  const std::optional<uint32_t> count =
      text.empty() ? std::optional<uint32_t>(0) : ReadNumber(text);
  if (!count) return std::nullopt;
  return CounterField{open, std::min(end + 1, line.size()), *count};
}

// The first counter field behind the name, which ends at `name_end`; the name itself is not
// searched, so a bracket inside it never counts.
std::optional<CounterField> FieldAfterName(std::string_view line, size_t name_end,
                                           const Settings& settings) {
  size_t close = 0;
  bool close_searched = false;
  for (size_t open = line.find(settings.left_bracket, name_end); open != std::string_view::npos;
       open = line.find(settings.left_bracket, open + 1)) {
    // The first right bracket behind the left one; searched again only once the left bracket
    // has passed it, so that a line full of brackets is read once.
    if (!close_searched || (close != std::string_view::npos && close <= open)) {
      close = line.find(settings.right_bracket, open + 1);
      close_searched = true;
    }
    if (std::optional<CounterField> field = FieldAt(line, open, close, settings)) return field;
  }
  return std::nullopt;
}

// The field written for a delivered file holds the raised count; ForceFormat writes the zero
// cliche for a field that held nothing countable, so that empty fields look alike in the list.
std::string NewField(uint32_t old_count, const TallyEntry* match, const Settings& settings) {
  if (match != nullptr) {
    // Both are at most kMaxCount, so their sum fits; it stops at kMaxCount, never rolling over.
    const uint32_t raised = std::min(old_count + match->count, kMaxCount);
    return FormatCounter(raised, settings.dl_counter_mask);
  }
  if (old_count == 0) return settings.zero_cliche;
  return FormatCounter(old_count, settings.dl_counter_mask);
}

}  // namespace

std::string FormatCounter(uint32_t count, std::string_view dl_counter_mask) {
  std::string field(dl_counter_mask);
  const size_t n_pos = field.find('n');
  // The mask's first character opens the field, by which a later run finds it again: it is
  // never a digit place, so an "n" there leaves no room.
  if (n_pos == std::string::npos || n_pos == 0) return field;
  const std::string digits = std::to_string(count);
  // A count with more digits than places takes them all and as many characters more: a count
  // cut to its last digits would show another count than the one it is.
  const size_t places = std::min(digits.size(), n_pos);
  field.replace(n_pos + 1 - places, places, digits);
  return field;
}

uint32_t ReadOldCount(std::string_view field_text) { return ReadNumber(field_text).value_or(0); }

bool IsFileEntry(std::string_view line) {
  if (line.empty()) return false;
  // No file name begins with one of these; file-echo tools begin continuation lines with them.
  constexpr std::string_view kNoEntry = " \t>;+|";
  return kNoEntry.find(line[0]) == std::string_view::npos;
}

size_t EntryNameEnd(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && line[end] != kBlank && line[end] != kTab) ++end;
  return end;
}

std::optional<CounterField> FindCounterField(std::string_view line, const Settings& settings) {
  if (!IsFileEntry(line)) return std::nullopt;
  return FieldAfterName(line, EntryNameEnd(line), settings);
}

bool EditEntryLine(std::string_view line, const FreqTally& tally, const Settings& settings,
                   std::string* edited) {
  if (!IsFileEntry(line)) return false;
  const size_t name_end = EntryNameEnd(line);
  const TallyEntry* match = tally.Find(UpperCase(line.substr(0, name_end)));
  return EditEntryField(line, name_end, match, settings, edited);
}

bool EditEntryField(std::string_view line, size_t name_end, const TallyEntry* match,
                    const Settings& settings, std::string* edited) {
  if (match == nullptr && !settings.force_format) return false;
  // Counts live only in fields a line already has; none is ever added.
  const std::optional<CounterField> field = FieldAfterName(line, name_end, settings);
  if (!field) return false;
  const std::string counter = NewField(field->count, match, settings);
  const std::string_view old_counter = line.substr(field->begin, field->end - field->begin);
  if (counter == old_counter) return false;
  edited->assign(line.substr(0, field->begin));
  *edited += counter;
  *edited += line.substr(field->end);
  return true;
}

std::string UpdateEntryLine(std::string_view line, const FreqTally& tally,
                            const Settings& settings) {
  std::string edited;
  return EditEntryLine(line, tally, settings, &edited) ? edited : std::string(line);
}

}  // namespace frq
