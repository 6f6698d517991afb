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

namespace frq {
namespace {

// Only code 32 separates words in a file list line; a tab is part of the word it stands in.
constexpr char kBlank = ' ';

// Where a counter field stands in a line: from its left bracket up to `end` (one past its right
// bracket, or the end of the line when it is not closed), and the text between the brackets.
struct CounterField {
  size_t begin;
  size_t end;
  std::string_view text;
};

// Empty lines and lines that begin with a blank, ">" or ";" are description continuations,
// headers and comments; every other line names a file.
bool IsFileEntry(std::string_view line) {
  return !line.empty() && line[0] != kBlank && line[0] != '>' && line[0] != ';';
}

// Tally names are upper case; only a to z are raised, so that the bytes of a DOS code page
// compare as they stand whatever the locale.
std::string UpperCased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The field opens at the first left bracket from the blank that ends the name on, so a bracket
// inside the name never counts. `name_end` is the line's size when the name fills the line.
std::optional<CounterField> FindCounterField(std::string_view line, size_t name_end,
                                             const Settings& settings) {
  const size_t open = line.find(settings.left_bracket, name_end);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = line.find(settings.right_bracket, open + 1);
  if (close == std::string_view::npos) {
    return CounterField{open, line.size(), line.substr(open + 1)};
  }
  return CounterField{open, close + 1, line.substr(open + 1, close - open - 1)};
}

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

// The field written for a delivered file holds the raised count; ForceFormat writes the zero
// cliche for a field that held nothing countable, so that empty fields look alike in the list.
std::string NewField(uint16_t old_count, const TallyEntry* match, const Settings& settings) {
  if (match != nullptr) {
    // The sum wraps modulo 65536, like every count.
    const auto raised = static_cast<uint16_t>(old_count + match->count);
    return FormatCounter(raised, settings.dl_counter_mask);
  }
  if (old_count == 0) return settings.zero_cliche;
  return FormatCounter(old_count, settings.dl_counter_mask);
}

}  // namespace

std::string FormatCounter(uint16_t count, std::string_view dl_counter_mask) {
  std::string field(dl_counter_mask);
  const size_t n_pos = field.find('n');
  // The mask's first character is never a digit place, so an "n" there leaves no room.
  if (n_pos == std::string::npos || n_pos == 0) return field;
  const std::string digits = std::to_string(count);
  // A count with more digits than places rolls over like a counter wheel: its last ones stay.
  const size_t used = std::min(digits.size(), n_pos);
  field.replace(n_pos + 1 - used, used, digits, digits.size() - used, used);
  return field;
}

uint16_t ReadOldCount(std::string_view field_text) {
  const size_t start = field_text.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return 0;
  std::string_view number = field_text.substr(start);
  const bool negative = number[0] == '-';
  if (negative || number[0] == '+') number.remove_prefix(1);
  const std::optional<uint64_t> magnitude = ReadMagnitude(number);
  constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
  if (!magnitude || *magnitude > kMaxPositive + (negative ? 1 : 0)) return 0;
  const int64_t value =
      negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude);
  // The conversion keeps the low 16 bits, which is the value modulo 65536 (-1 becomes 65535).
  return static_cast<uint16_t>(value);
}

std::optional<std::string_view> EntryName(std::string_view line) {
  if (!IsFileEntry(line)) return std::nullopt;
  return line.substr(0, line.find(kBlank));
}

std::optional<size_t> CounterFieldStart(std::string_view line, const Settings& settings) {
  const std::optional<std::string_view> name = EntryName(line);
  if (!name) return std::nullopt;
  const std::optional<CounterField> field = FindCounterField(line, name->size(), settings);
  if (!field) return std::nullopt;
  return field->begin;
}

std::string UpdateEntryLine(std::string_view line, const FreqTally& tally,
                            const Settings& settings) {
  if (!IsFileEntry(line)) return std::string(line);
  const size_t name_end = std::min(line.find(kBlank), line.size());
  const TallyEntry* match = tally.Find(UpperCased(line.substr(0, name_end)));
  if (match == nullptr && !settings.force_format) return std::string(line);
  // Counts live only in fields a line already has; none is ever added.
  const std::optional<CounterField> field = FindCounterField(line, name_end, settings);
  if (!field) return std::string(line);
  std::string updated(line.substr(0, field->begin));
  updated += NewField(ReadOldCount(field->text), match, settings);
  updated += line.substr(field->end);
  return updated;
}

}  // namespace frq
