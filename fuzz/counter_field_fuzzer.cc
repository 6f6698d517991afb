// Fuzz target: the counter field. The input is cut at the first three LF bytes into the
// settings bytes (left and right bracket, flags, a count of four bytes), the counter template,
// the zero cliche and one FILES.BBS line. FormatCounter must write the whole count into every
// template that has digit places, and UpdateEntryLine must change nothing outside the counter
// field. Under templates whose fields cannot be mistaken for other text (one of them chosen by
// the flags), the field found again in the rewritten line must hold the old count plus the
// delivered one, stopping at the highest count, and a field that ForceFormat rewrites must keep
// its count: a count never rolls over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filelist/counter_field.h"
#include "fuzz_node.h"

namespace frq::fuzz {
namespace {

std::string NameOf(std::string_view line) {
  std::string name(line.substr(0, EntryNameEnd(line)));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void CheckFrame(std::string_view line, const std::string& updated, const Settings& settings,
                bool may_change) {
  if (!may_change || !IsFileEntry(line)) {
    if (updated != line) Finding("a line that has nothing to change changed");
    return;
  }
  std::optional<CounterField> field = FindCounterField(line, settings);
  if (!field) {
    if (updated != line) Finding("a line without a counter field changed");
    return;
  }
  std::string_view before = line.substr(0, field->begin);
  std::string_view after = line.substr(field->end);
  if (updated.size() < before.size() + after.size() ||
      std::string_view(updated).substr(0, before.size()) != before ||
      std::string_view(updated).substr(updated.size() - after.size()) != after) {
    Finding("text outside the counter field changed");
  }
}

// The field keeps the template's first character and its text behind the "n", and the count's
// decimal digits, all of them, stand right before that text; a template without digit places
// comes back as it is.
void CheckFormat(uint32_t count, std::string_view mask) {
  const std::string field = FormatCounter(count, mask);
  const size_t n = mask.find('n');
  if (n == std::string_view::npos || n == 0) {
    if (field != mask) Finding("a template without digit places changed");
    return;
  }
  const std::string digits = std::to_string(count);
  const std::string_view tail = mask.substr(n + 1);
  const size_t places = std::max(n, digits.size());
  if (field.size() != 1 + places + tail.size() || field[0] != mask[0] ||
      !std::string_view(field).ends_with(tail) ||
      field.substr(1 + places - digits.size(), digits.size()) != digits) {
    Finding("the field does not show the whole count");
  }
  if (places == n && field.substr(1, n - digits.size()) != mask.substr(1, n - digits.size())) {
    Finding("a place in front of the count changed");
  }
}

// Templates whose fields end where their text behind the "n" begins, each with its right bracket.
struct PlainTemplate {
  const char* mask;
  char right_bracket;
};
constexpr PlainTemplate kPlainTemplates[] = {
    {"[0000n]", ']'},  {"[00n]", ']'},    {"[n]", ']'},   {"[  n]", ']'},
    {"[Dl:00n]", ']'}, {"[00n] ;c", ']'}, {"[n  ]", ']'}, {"[00n ", ' '},
};

// Under a plain template: the field found again in the rewritten line stands where the old one
// stood and holds the count it must.
void CheckCount(std::string_view line, const FreqTally& tally, bool force_format, unsigned choice) {
  const PlainTemplate& plain = kPlainTemplates[choice % std::size(kPlainTemplates)];
  Settings settings;
  settings.dl_counter_mask = plain.mask;
  settings.right_bracket = plain.right_bracket;
  settings.force_format = force_format;
  if (!IsFileEntry(line)) return;
  const std::optional<CounterField> field = FindCounterField(line, settings);
  const TallyEntry* match = tally.Find(NameOf(line));
  if (!field || (match == nullptr && !force_format)) return;
  const std::string updated = UpdateEntryLine(line, tally, settings);
  CheckFrame(line, updated, settings, true);
  const std::optional<CounterField> again = FindCounterField(updated, settings);
  const uint32_t expected =
      match == nullptr ? field->count : std::min(field->count + match->count, kMaxCount);
  if (!again || again->begin != field->begin) Finding("the rewritten field is not found again");
  if (again->count != expected) Finding("the rewritten field holds another count");
}

}  // namespace
}  // namespace frq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frq;
  using namespace frq::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts = Split(input, '\n', 4);
  if (parts.size() < 4) return 0;
  std::string_view head = parts[0];
  auto byte = [&](size_t i, char fallback) {
    return static_cast<unsigned char>(i < head.size() ? head[i] : fallback);
  };

  Settings settings;
  settings.left_bracket = static_cast<char>(byte(0, '['));
  settings.right_bracket = static_cast<char>(byte(1, ']'));
  const unsigned flags = byte(2, 0);
  settings.force_format = (flags & 1) != 0;
  const bool delivered = (flags & 2) != 0;
  const uint32_t count =
      (byte(3, 1) | byte(4, 0) << 8 | byte(5, 0) << 16 | static_cast<uint32_t>(byte(6, 0)) << 24) &
      kMaxCount;
  settings.dl_counter_mask = std::string(parts[1].substr(0, kTemplateMax));
  settings.zero_cliche = std::string(parts[2].substr(0, kTemplateMax));
  std::string_view line = parts[3];

  CheckFormat(count, settings.dl_counter_mask);
  ReadOldCount(line);

  FreqTally tally;
  if (delivered) tally.Put(NameOf(line), std::max(count, uint32_t{1}));
  std::string updated = UpdateEntryLine(line, tally, settings);
  CheckFrame(line, updated, settings, delivered || settings.force_format);
  CheckCount(line, tally, settings.force_format, flags >> 2);
  return 0;
}
